#pragma once
// Web requests: GET over https on a worker thread, results handed to the game thread.
//
//   auto& web = engine.subsystem<engine::WebClient>();
//   std::shared_ptr<engine::WebRequest> request = web.get("https://ads.example.com/config.json");
//   co_await engine::until([request] { return request->isDone(); });   // in a routine
//   if (request->ok()) use(request->result().body);
//
// Rules every request follows, whatever the caller asks:
// - https only. Plain http is accepted only for loopback hosts (127.0.0.1, ::1, localhost) and
//   only when the client was configured with allowLoopbackHttp (test servers).
// - Redirects are followed (at most maxRedirects) only to https addresses; a redirect to
//   anything else fails the request with WebError::Refused.
// - Server certificates are checked against the system's CA store (or caFile when set).
// - A connect timeout and a total timeout; a reply body larger than the size cap is cut off
//   while it is received (the transfer is aborted at the cap) and fails with TooLarge.
// - An HTTP status of 400 or above fails with HttpStatus.
//
// Threads: one worker thread runs every transfer (libcurl's multi interface), so no frame ever
// waits on the network. Finished transfers are handed over in the Input phase of the next frame:
// isDone() and result() change only there, so behaviours and routines of one frame all see the
// same state, and routines waiting with until(isDone) resume in that frame's routine pass.
// Everything in this header is game-thread only except where noted.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Engine.h"

namespace engine {

enum class WebError {
    None,
    BadAddress, // not a well-formed address, or control characters, spaces, too long
    Refused,    // a scheme or host the rules forbid (http to the internet, file:, a redirect to http)
    Timeout,    // connect or total timeout
    TooLarge,   // the reply passed the size cap
    Network,    // name resolution, connection, TLS or transfer failure
    HttpStatus, // the server answered 400 or above
    Cancelled,  // cancel() or the client shut down
};
std::string_view toString(WebError error);

struct WebResult {
    WebError error = WebError::None;
    std::string errorText{};  // readable reason when error != None ("timed out after 500 ms")
    long status = 0;          // HTTP status of the last response, 0 when none came
    std::string body{};       // the whole reply body when ok; empty on failure
    size_t bytesReceived = 0; // body bytes taken in, never more than the size cap
    std::string finalAddress{}; // after redirects
};

// One request. Shared between the caller and the client; dropping the caller's copy does not
// cancel it (call cancel()).
class WebRequest {
public:
    const std::string& address() const { return m_address; }
    bool isDone() const { return m_done; }
    bool ok() const { return m_done && m_result.error == WebError::None; }
    // The outcome; meaningful once isDone(). Valid as long as the request lives.
    const WebResult& result() const { return m_result; }
    // Asks the worker to stop the transfer; the request then ends with Cancelled (at the next
    // hand-over) unless it had already finished. Safe from any thread.
    void cancel() { m_cancel.store(true); }

private:
    friend class WebClient;
    std::string m_address;
    size_t m_maxBytes = 0;
    std::atomic<bool> m_cancel{false};
    bool m_done = false;
    WebResult m_result;
};

struct WebClientDesc {
    long connectTimeoutMs = 5000;  // [100, 60000]
    long totalTimeoutMs = 15000;   // [100, 300000], whole transfer including redirects
    size_t maxBytes = 1u << 20;    // default reply size cap, bytes [1, 64 MiB]
    int maxRedirects = 3;          // [0, 10]
    bool allowLoopbackHttp = false; // test servers only
    std::string caFile{};          // PEM bundle to trust instead of the system store (tests)
    std::string userAgent = "Wildscope/1.0";
};

struct WebGetOptions {
    size_t maxBytes = 0; // 0: the client's cap; otherwise at most the client's cap
};

// Why an address may not be requested (WebError::None when it may).
WebError checkRequestAddress(std::string_view address, bool allowLoopbackHttp, std::string* why = nullptr);

class WebClient final : public Subsystem {
public:
    explicit WebClient(Engine& engine);
    ~WebClient() override; // cancels what is in flight and joins the worker
    WebClient(const WebClient&) = delete;
    WebClient& operator=(const WebClient&) = delete;

    // Applies to requests made after the call. Out-of-range values are logged and clamped.
    void configure(WebClientDesc desc);
    const WebClientDesc& desc() const { return m_desc; }

    // Starts a GET. Never blocks. An address the rules refuse is logged and ends at the next
    // hand-over with BadAddress or Refused, without touching the network.
    std::shared_ptr<WebRequest> get(std::string address, WebGetOptions options = {});

    // Requests handed to the worker so far (refused addresses do not count).
    int requestsSent() const { return m_sent; }
    // Requests not yet handed back to the game thread.
    int pendingCount() const { return m_pending; }

    // Blocks until the worker has finished every transfer given to it, or `timeout` passes; true
    // when it is idle. For tests and shutdown only: the game loop never calls it. Results are
    // still handed over at the next Input phase (or by deliverFinished()).
    bool waitUntilIdle(std::chrono::milliseconds timeout);
    // Hands finished transfers to their requests now (the Input phase does this every frame).
    void deliverFinished();

    void onPhase(FramePhase phase, float seconds) override;

private:
    struct Worker;
    WebClientDesc m_desc;
    std::unique_ptr<Worker> m_worker;
    int m_sent = 0;
    int m_pending = 0;
};

} // namespace engine
