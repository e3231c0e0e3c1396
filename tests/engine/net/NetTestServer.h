#pragma once
// A cpp-httplib server on 127.0.0.1 for the network tests, running on its own thread for the life
// of the object, and a helper that waits for a request through the client's hand-over.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/net/Web.h"

namespace net_test {

class TestServer {
public:
    TestServer() = default;
    ~TestServer() { stop(); }
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    httplib::Server& server() { return m_server; }
    // Binds to a free loopback port and starts serving; call after adding the handlers.
    void start() {
        m_port = m_server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(m_port, 0);
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running()) std::this_thread::yield();
    }
    void stop() {
        m_stopping = true;
        if (m_thread.joinable()) {
            m_server.stop();
            m_thread.join();
        }
    }
    int port() const { return m_port; }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    // Set when the test ends, so slow handlers can give up early.
    const std::atomic<bool>& stopping() const { return m_stopping; }
    std::atomic<int> hits{0};

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
};

// Steps frames until the request is handed over; the wait for the worker is bounded.
inline bool finish(engine::Engine& engine, engine::WebClient& web, const engine::WebRequest& request,
                   std::chrono::milliseconds bound = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!request.isDone() && std::chrono::steady_clock::now() < deadline) {
        web.waitUntilIdle(std::chrono::milliseconds(200));
        engine.step(1 / 60.0f);
    }
    return request.isDone();
}

} // namespace net_test
