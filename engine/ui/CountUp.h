#pragma once
// CountUp: shows another label's text with its last whole number counting up from 0 whenever that
// text changes, over `seconds` of real time (a paused or slowed game still counts), then the
// text exactly as it is. The counted label stays as it was (its text is the value others read);
// it is hidden from drawing while a CountUp shows it.
//
//   total.setEnabled(false) is done for you; put the CountUp on a label of its own:
//   shown.addComponent<CountUp>(CountUpDesc{.source = total, .seconds = 1});
#include "engine/core/Behaviour.h"
#include "engine/ui/Widgets.h"

namespace engine {

struct CountUpDesc {
    Ref<Label> source{};
    float seconds = 1; // above 0
};

class CountUp final : public Behaviour {
public:
    explicit CountUp(CountUpDesc desc = {});
    // The text as shown this frame.
    const std::string& shown() const { return m_shown; }
    bool counting() const { return m_elapsed < m_desc.seconds; }

    // The text with its last whole number replaced by round(number x t), t in 0..1; a text with
    // no number is returned as it is.
    static std::string partway(const std::string& text, float t);

protected:
    void awake() override;
    void update() override;

private:
    void show();
    CountUpDesc m_desc;
    std::string m_seen;  // the source's text the count started from
    std::string m_shown;
    float m_elapsed = 0;
};

} // namespace engine
