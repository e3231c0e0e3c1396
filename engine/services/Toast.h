#pragma once
// The toast: a short overlay message ("No Internet Connection") shown for a few real seconds.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Clock;

enum class ToastLength { Short, Long };
constexpr float kToastShortSeconds = 2.0f; // real seconds
constexpr float kToastLongSeconds = 3.5f;

class ToastService {
public:
    ToastService() = default;
    ToastService(const ToastService&) = delete;
    ToastService& operator=(const ToastService&) = delete;
    virtual ~ToastService() = default;
    virtual std::string_view name() const = 0;
    // Shows `text` for `seconds` of real time. An empty text, or a duration that is not a positive
    // number, is refused with a log line (an empty text shows nothing; a bad duration uses Short).
    void show(std::string_view text, float seconds);
    void show(std::string_view text, ToastLength length = ToastLength::Short);
    // Advances by `realSeconds` of real time (the Services subsystem calls it once per frame).
    virtual void update(float realSeconds) = 0;

protected:
    virtual void present(std::string_view text, float seconds) = 0;
};

struct ToastMessage {
    std::string text{};
    float seconds = 0;   // how long it shows in all, real seconds
    float remaining = 0; // real seconds left, > 0 while shown
};

struct LocalToastDesc {
    // The engine's clock, not owned. With it, a message starts counting in the frame after the one
    // it was shown in, whether it was shown before or after that frame's update; without it
    // (standalone use), every update() counts.
    const Clock* clock = nullptr;
};

// Keeps the message on screen and its remaining time for a drawer to show. A new message replaces
// the one on screen at once (the latest news wins; nothing queues up behind it). The message is
// gone once its time has run out: after update() calls adding up to its duration.
class LocalToast final : public ToastService {
public:
    explicit LocalToast(LocalToastDesc desc = {}) : m_desc(desc) {}
    std::string_view name() const override { return "local"; }
    void update(float realSeconds) override;
    // The message on screen, or nullptr (valid until the next show() or update()).
    const ToastMessage* current() const { return m_current ? &*m_current : nullptr; }
    int shownCount() const { return m_shown; }

protected:
    void present(std::string_view text, float seconds) override;

private:
    LocalToastDesc m_desc;
    std::optional<ToastMessage> m_current;
    uint64_t m_shownFrame = 0;
    int m_shown = 0;
};

} // namespace engine
