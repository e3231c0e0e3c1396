// The web client against a local server: delivery on the game thread, the address rules, the
// timeout, the size cap and redirects.
#include <gtest/gtest.h>

#include "engine/net/Web.h"
#include "net/NetTestServer.h"
#include "support/LogCapture.h"

namespace {

using engine::WebError;
using net_test::TestServer;

// The server is not started here: a test first adds its handlers and then calls start(). Members
// are destroyed in reverse order, so the server stops and joins its thread before the engine and
// its web client go.
struct WebClientTest : ::testing::Test {
    engine::Engine engine;
    engine::WebClient& web = engine.subsystem<engine::WebClient>();
    TestServer server;
    void SetUp() override {
        engine::WebClientDesc desc;
        desc.allowLoopbackHttp = true;
        desc.totalTimeoutMs = 4000;
        desc.maxBytes = 64 * 1024;
        web.configure(desc);
    }
};

TEST_F(WebClientTest, ReplyIsHandedOverInTheInputPhaseOfAFrame) {
    server.server().Get("/config.json", [&](const httplib::Request&, httplib::Response& res) {
        // Handlers run on the server's side, not on the test's thread, which is why the counter is
        // atomic.
        ++server.hits;
        res.set_content(R"({"version":1})", "application/json");
    });
    server.start();
    auto request = web.get(server.url("/config.json"));
    // Waits for the worker without stepping a frame. That makes the state between a finished
    // transfer and its hand-over visible.
    ASSERT_TRUE(web.waitUntilIdle(std::chrono::seconds(10)));
    // The worker is done, but the game thread has not taken the result yet.
    EXPECT_FALSE(request->isDone());
    // A request counts as pending until it is handed over, not just until its transfer ends.
    EXPECT_EQ(web.pendingCount(), 1);
    // One step is enough to deliver a result that is already waiting.
    engine.step(1 / 60.0f);
    ASSERT_TRUE(request->isDone());
    EXPECT_TRUE(request->ok()) << request->result().errorText;
    EXPECT_EQ(request->result().status, 200);
    EXPECT_EQ(request->result().body, R"({"version":1})");
    EXPECT_EQ(server.hits.load(), 1);
    EXPECT_EQ(web.pendingCount(), 0);
    EXPECT_EQ(web.requestsSent(), 1);
}

TEST_F(WebClientTest, ServerErrorStatusIsAFailure) {
    server.server().Get("/missing", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    server.start();
    auto request = web.get(server.url("/missing"));
    ASSERT_TRUE(net_test::finish(engine, web, *request));
    // The transfer itself worked, but a 404 still counts as an error, and the body is withheld.
    EXPECT_EQ(request->result().error, WebError::HttpStatus);
    EXPECT_EQ(request->result().errorText, "HTTP 404");
    EXPECT_TRUE(request->result().body.empty());
}

TEST_F(WebClientTest, SlowServerTimesOutWithoutHoldingAFrame) {
    server.server().Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
        // Up to 100 waits of 50 ms make about 5 s, well past the 1 s timeout set below. Checking
        // stopping() lets the server shut down without sitting out the rest.
        for (int i = 0; i < 100 && !server.stopping(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        res.set_content("late", "text/plain");
    });
    server.start();
    engine::WebClientDesc desc = web.desc();
    // Changed on a copy of the current description, so the permission for loopback http stays.
    desc.totalTimeoutMs = 1000;
    web.configure(desc);
    auto request = web.get(server.url("/slow"));
    // Frames run on while the request waits: a step never blocks on the network.
    for (int i = 0; i < 5; ++i) engine.step(1 / 60.0f);
    // The five steps take far less real time than the 1000 ms timeout, so the request must still
    // be open.
    EXPECT_FALSE(request->isDone());
    ASSERT_TRUE(net_test::finish(engine, web, *request));
    EXPECT_EQ(request->result().error, WebError::Timeout) << request->result().errorText;
}

TEST_F(WebClientTest, OversizedReplyIsCutAtTheCap) {
    // Without a length up front: the cap must hold while the body streams in.
    server.server().Get("/stream", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("application/octet-stream", [](size_t offset, httplib::DataSink& sink) {
            // The provider is called again and again, with offset counting the bytes sent so far.
            // Each call sends 16 KiB, and the stream ends once past 8 MiB, 128 times the client's
            // cap, so it stays finite even if the client kept reading.
            const std::string chunk(16 * 1024, 'x');
            sink.write(chunk.data(), chunk.size());
            if (offset > 8u * 1024 * 1024) sink.done();
            return true;
        });
    });
    // With a length up front: refused before the body comes.
    server.server().Get("/sized", [](const httplib::Request&, httplib::Response& res) {
        // 200 KiB is more than three times the 64 KiB cap.
        res.set_content(std::string(200 * 1024, 'y'), "application/octet-stream");
    });
    server.start();
    for (const char* path : {"/stream", "/sized"}) {
        SCOPED_TRACE(path);
        auto request = web.get(server.url(path));
        ASSERT_TRUE(net_test::finish(engine, web, *request));
        EXPECT_EQ(request->result().error, WebError::TooLarge) << request->result().errorText;
        // An upper bound and not an exact count, because the reply with a known length can be
        // refused before any of its body is read.
        EXPECT_LE(request->result().bytesReceived, 64u * 1024);
        EXPECT_TRUE(request->result().body.empty());
    }
    // A smaller cap for one request.
    auto small = web.get(server.url("/stream"), {.maxBytes = 1000});
    ASSERT_TRUE(net_test::finish(engine, web, *small));
    EXPECT_EQ(small->result().error, WebError::TooLarge);
    // The first chunk alone holds 16 KiB, yet exactly 1000 bytes are counted: the count ends at
    // the cap, not at a chunk boundary.
    EXPECT_EQ(small->result().bytesReceived, 1000u);
}

TEST_F(WebClientTest, RedirectToPlainHttpIsRefused) {
    server.server().Get("/config.json", [&](const httplib::Request&, httplib::Response& res) {
        // Stays at zero as long as the client does not follow the redirect to this handler.
        ++server.hits;
        res.set_content("{}", "application/json");
    });
    server.server().Get("/moved", [&](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(server.url("/config.json"));
    });
    server.start();
    auto request = web.get(server.url("/moved"));
    ASSERT_TRUE(net_test::finish(engine, web, *request));
    // The first address is plain http on loopback, which the fixture allows, and the target is of
    // the same kind. The refusal therefore comes from the redirect and not from the address rules
    // for a first request.
    EXPECT_EQ(request->result().error, WebError::Refused) << request->result().errorText;
    EXPECT_EQ(server.hits.load(), 0);
}

TEST_F(WebClientTest, AddressRules) {
    struct Case {
        const char* address;
        bool loopbackHttp;
        WebError expected;
    };
    const Case cases[] = {
        {"https://ads.example.com/config.json", false, WebError::None},
        {"HTTPS://ads.example.com/x", false, WebError::None},
        {"http://ads.example.com/config.json", true, WebError::Refused},
        {"http://127.0.0.1:8080/x", false, WebError::Refused},
        {"http://127.0.0.1:8080/x", true, WebError::None},
        {"http://localhost/x", true, WebError::None},
        {"http://127.0.0.1.evil.example/x", true, WebError::Refused},
        {"file:///etc/passwd", true, WebError::Refused},
        {"ftp://ads.example.com/x", false, WebError::Refused},
        {"javascript:alert(1)", false, WebError::BadAddress},
        {"", false, WebError::BadAddress},
        {"https://ads.example.com/a b", false, WebError::BadAddress},
        {"https://ads.example.com/\n", false, WebError::BadAddress},
        {"https://", false, WebError::BadAddress},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(engine::checkRequestAddress(c.address, c.loopbackHttp), c.expected);
    }
    // Too long an address counts as malformed, even with an allowed scheme and host.
    EXPECT_EQ(engine::checkRequestAddress("https://x.example/" + std::string(5000, 'a'), false), WebError::BadAddress);
}

TEST_F(WebClientTest, RefusedAddressNeverReachesTheNetwork) {
    testing_support::LogCapture log;
    engine::WebClientDesc desc = web.desc();
    // Takes back the permission the fixture gave, so the server's own address is now against the
    // rules.
    desc.allowLoopbackHttp = false;
    web.configure(desc);
    server.server().Get("/x", [&](const httplib::Request&, httplib::Response& res) {
        ++server.hits;
        res.set_content("x", "text/plain");
    });
    server.start();
    auto request = web.get(server.url("/x"));
    // Even an immediate refusal is not reported from within get(). It arrives with the next step,
    // like any other result, so callers have one path to handle.
    EXPECT_FALSE(request->isDone());
    engine.step(1 / 60.0f);
    ASSERT_TRUE(request->isDone());
    EXPECT_EQ(request->result().error, WebError::Refused);
    // Counts requests that went out, so a refused one leaves it at zero.
    EXPECT_EQ(web.requestsSent(), 0);
    EXPECT_EQ(server.hits.load(), 0);
    EXPECT_TRUE(log.contains("plain http is not allowed"));
}

TEST_F(WebClientTest, CancelledRequestEndsCancelled) {
    server.server().Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
        // At most 100 waits of 20 ms, about 2 s. That is under the fixture's 4 s timeout, so a
        // timeout cannot be what ends this request.
        for (int i = 0; i < 100 && !server.stopping(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        res.set_content("late", "text/plain");
    });
    server.start();
    auto request = web.get(server.url("/slow"));
    request->cancel();
    // cancel() does not replace the hand-over: the result is still collected by stepping frames.
    ASSERT_TRUE(net_test::finish(engine, web, *request));
    EXPECT_EQ(request->result().error, WebError::Cancelled);
}

TEST(WebClientShutdown, InFlightRequestsEndWhenTheEngineGoes) {
    // Declared outside the block below, so the server is still up and holding its reply back while
    // the engine is destroyed.
    TestServer server;
    server.server().Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
        for (int i = 0; i < 100 && !server.stopping(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        res.set_content("late", "text/plain");
    });
    server.start();
    // Shared ownership lets the test look at the request after the engine and its web client are
    // gone.
    std::shared_ptr<engine::WebRequest> request;
    {
        engine::Engine engine;
        auto& web = engine.subsystem<engine::WebClient>();
        web.configure({.allowLoopbackHttp = true});
        request = web.get(server.url("/slow"));
        engine.step(1 / 60.0f);
    }
    // The worker was joined without waiting for the server; the request never became a success.
    EXPECT_FALSE(request->ok());
}

} // namespace
