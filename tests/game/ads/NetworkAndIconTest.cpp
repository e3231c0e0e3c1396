// The configuration request and the cross-promotion icon against a local server: the request's
// rules, the configuration hand-over, the icon cache, hostile names, bad pictures, the close
// button and the rotation.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/TestFolder.h"
#include "engine/core/Engine.h"
#include "engine/net/IconCache.h"
#include "engine/net/Web.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/RenderWorld.h"
#include "engine/services/HouseAds.h"
#include "engine/services/Services.h"
#include "engine/ui/Widgets.h"
#include "game/ads/AdServiceSetup.h"
#include "game/ads/MiniADdIcon_script.h"
#include "game/ads/NetworkHandler.h"
#include "game/state/GameReset.h"
#include "net/NetTestServer.h"
#include "support/LogCapture.h"

using namespace engine;

namespace {

// Each test builds a fresh engine with recording service fakes and an HTTP server on this machine,
// then steps frames by hand until a reply has worked its way back into the game code.
// Configuration replies end in a NetworkDelegate or in the ad service; icon addresses enter
// through the fake ad service's cross-promotion list and end as a sprite on an Image. The list has
// to be set before the icon component looks for it. Two counters, iconHits on the server and
// requestsSent on the client, together with the contents of the data folder, tell a download from
// a cache hit.
constexpr float kFrame = 1 / 60.0f;

// Every channel, alpha included, is 200, and the default side of 8 gives 8 * 8 * 4 = 256 bytes.
// The cache test reads that 8 back as the sprite's width.
std::string png(int side = 8) {
    DecodedImage image{.width = side, .height = side, .rgba = std::vector<uint8_t>(size_t(side * side * 4), 200)};
    const auto bytes = encodePng(image);
    return std::string(bytes.begin(), bytes.end());
}

// Folders are returned as well as files, and the result is sorted because directory iteration has
// no fixed order; without that, comparing with an expected list would be unreliable. The folder
// must exist, or the iterator throws.
std::vector<std::filesystem::path> listing(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> out;
    for (auto& e : std::filesystem::recursive_directory_iterator(folder)) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

// Appends each callback's text in arrival order, so a test that shares one receiver among several
// requests has to look at the newest entry or the size.
class Receiver : public game::NetworkDelegate {
public:
    void NetworkCallFailure(std::string message) override { failures.push_back(std::move(message)); }
    void NetworkCallSuccess(std::string data) override { successes.push_back(std::move(data)); }
    std::vector<std::string> failures, successes;
};

struct NetFixture : ::testing::Test {
    std::filesystem::path root, data;
    // Declared before the engine, which is given a raw pointer to it, so it also outlives the
    // engine when members are destroyed in reverse order.
    std::unique_ptr<PrefStore> prefs = makeMemoryPrefStore();
    std::unique_ptr<Engine> engine;
    RecordingServices* fakes = nullptr;
    // Filled in SetUp, since the fakes can only be installed once the engine exists; `fakes` is a
    // non-owning pointer to the same object.
    std::unique_ptr<RecordingServices> fakesOwner;
    net_test::TestServer server;
    // Atomic because the server's handlers raise it on their own threads while the test thread
    // reads it.
    std::atomic<int> iconHits{0};

    void SetUp() override {
        game::resetProcess();
        root = testing_support::testFolder("ws-ads-net");
        // Files left by an interrupted run would show up in the listings and could be taken for
        // cached icons, so the folder is emptied before use as well as after.
        testing_support::removeTestFolder(root);
        // The data folder sits two levels below root so that an escape stays visible: `../../x`
        // taken from root/inner/data ends at root/x, which a listing of root would show.
        data = root / "inner" / "data";
        std::filesystem::create_directories(data);
        engine = std::make_unique<Engine>(EngineDesc{.dataFolder = data, .prefs = prefs.get()});
        fakesOwner = std::make_unique<RecordingServices>(engine->subsystem<Services>().installRecordingFakes());
        fakes = fakesOwner.get();
        // The test server speaks plain HTTP on the loopback address, which has to be allowed here.
        // The 4 s limit is shorter than pump's default 10 s, so a stuck request can fail while the
        // test is still waiting.
        engine->subsystem<WebClient>().configure({.totalTimeoutMs = 4000, .allowLoopbackHttp = true});
        auto& s = server.server();
        s.Get("/config.json", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"version":1,"creatives":[{"package":"com.maker.reef","title":"Reef Angler"}]})",
                            "application/json");
        });
        // Answers with status 200, so the transfer itself succeeds and only the content shows that
        // this is not a configuration.
        s.Get("/parked", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><div class=\"site-info\">This domain is parked</div></html>", "text/html");
        });
        s.Get("/bad.json", [](const httplib::Request&, httplib::Response& res) { res.set_content("{oops", "application/json"); });
        // The hit is counted before the answer is chosen, so requests for the broken picture count
        // too.
        s.Get(R"(/icons/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
            ++iconHits;
            // The broken picture has a good status and an image content type; only decoding the
            // bytes can reveal it.
            if (req.matches[1] == "com.maker.broken.png") res.set_content("<html>not a picture</html>", "image/png");
            else res.set_content(png(), "image/png");
        });
        server.start();
    }
    void TearDown() override {
        // The server stops first so requests end before the rest goes, and the engine is released
        // before the folder it works in is deleted.
        server.stop();
        engine.reset();
        testing_support::removeTestFolder(root);
        game::resetProcess();
    }
    WebClient& web() { return engine->subsystem<WebClient>(); }
    // Steps frames until `done` holds; the waits for the worker are bounded.
    bool pump(const std::function<bool()>& done, float maxSeconds = 10) {
        // The limit is real time because a reply takes real time, whereas each step moves the
        // engine on by a fixed 1/60 s whatever the wall clock says.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(maxSeconds * 1000));
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            // Gives the worker up to 20 ms to finish, then steps a frame so the game code can act
            // on the result.
            web().waitUntilIdle(std::chrono::milliseconds(20));
            engine->step(kFrame);
        }
        // Asked once more so that a condition met by the very last step still counts. `done`
        // therefore runs many times and should have no side effects.
        return done();
    }
    // Runs whole frames, rounded because the float division can land just under an integer: 0.25 s
    // gives 15 frames. Unlike pump it does not wait for the worker, so it suits game-time waits,
    // not replies.
    void seconds(float s) { engine->run(static_cast<int>(std::lround(s / kFrame)), kFrame); }
    Receiver& receiver() {
        GameObject& o = engine->activeScene().createObject("Ads");
        return o.addComponent<Receiver>();
    }
    std::string entry(const std::string& file) { return server.url("/icons/" + file); }
    // An icon under a canvas, optionally with the child image that rotation needs.
    game::MiniADdIcon_script& icon(bool withChild = false, const char* name = "Icon") {
        GameObject& canvas = engine->activeScene().createObject(std::string(name) + "Canvas");
        canvas.addComponent<Canvas>();
        GameObject& o = engine->activeScene().createObject(name, &canvas.transform());
        o.addComponent<UiRect>(anchoredAt({0, 1}, {0, -24}, {112, 112}));
        o.addComponent<Image>();
        if (withChild) {
            GameObject& next = engine->activeScene().createObject("Next", &o.transform());
            next.addComponent<UiRect>(anchoredAt({0, 0.5f}, {112, 0}, {112, 112}));
            next.addComponent<Image>();
        }
        // Added last, so the rect, the Image and the optional child are already in place when the
        // script comes to life.
        auto& script = o.addComponent<game::MiniADdIcon_script>();
        // Rotation is switched on only together with the child that holds the next picture.
        script.switchadicon = withChild;
        return script;
    }
    void promote(std::vector<std::string> addresses) {
        std::vector<CrossPromotionEntry> list;
        // The package name comes from the game's own parser, so an address ending in
        // com.maker.reef.png is listed as com.maker.reef, the name its cache file also carries.
        for (auto& a : addresses)
            list.push_back({.packageName = game::MiniADdIcon_script::GetProductName(a), .iconAddress = a, .storeLink = {}});
        fakes->ads.setCrossPromotionList(std::move(list));
    }
    // Checks each way an icon can be out of sight: the object inactive after a close or a refusal,
    // the Image disabled while loading, or no sprite assigned yet.
    static bool showing(game::MiniADdIcon_script& s) {
        auto* image = s.gameObject().getComponent<Image>();
        return s.gameObject().activeInHierarchy() && image && image->enabled() && !image->sprite().empty();
    }
};

// ---- the request object ---------------------------------------------------------------------------

TEST_F(NetFixture, RequestDeliversTheReplyOrTheFailure) {
    testing_support::LogCapture log;
    fakes->ads.setDebugMode(true);
    Receiver& r = receiver();
    const CrossPromotionConfig settings{.source = CrossPromotionSource::Global,
                                        .globalAddress = server.url("/config.json"),
                                        .alternativeAddress = server.url("/parked")};
    game::NetworkHandler ok(r, game::XML::Global, settings);
    // seturl has to come before setPackage, because setPackage is what starts the request: nothing
    // else is called before the reply is awaited.
    ok.seturl();
    EXPECT_EQ(ok.url, server.url("/config.json"));
    ok.setPackage("com.wildscope.hunt");
    ASSERT_TRUE(pump([&] { return !r.successes.empty(); }));
    EXPECT_NE(r.successes[0].find("Reef Angler"), std::string::npos);
    EXPECT_TRUE(log.contains("URL is: " + server.url("/config.json")));
    EXPECT_TRUE(log.contains("WWW Ok!: "));
    // One request per object.
    ok.SendRequest();
    EXPECT_EQ(web().requestsSent(), 1);

    // A hosting page instead of the file.
    game::NetworkHandler parked(r, game::XML::AGlobal, settings);
    parked.seturl();
    EXPECT_EQ(parked.url, server.url("/parked"));
    parked.setPackage("com.wildscope.hunt");
    // The reply arrived with status 200, so this failure comes from reading its text, not from the
    // transfer.
    ASSERT_TRUE(pump([&] { return !r.failures.empty(); }));
    EXPECT_EQ(r.failures.back(), "No Ad File Found");

    // A transfer error.
    game::NetworkHandler missing(r, game::XML::Global, {.source = {}, .globalAddress = server.url("/nothing"), .alternativeAddress = {}});
    missing.seturl();
    missing.setPackage("x");
    // Waits for two failures because the receiver is shared and already holds the one from the
    // parked page. The server has no route for /nothing, hence the 404.
    ASSERT_TRUE(pump([&] { return r.failures.size() == 2; }));
    EXPECT_EQ(r.failures.back(), "HTTP 404");
    EXPECT_TRUE(log.contains("WWW Error: HTTP 404"));

    // Local leaves the address as it was.
    game::NetworkHandler local(r, game::XML::Local, settings);
    local.url = "kept";
    local.seturl();
    EXPECT_EQ(local.url, "kept");
}

TEST_F(NetFixture, WithoutANetworkNothingIsSent) {
    testing_support::LogCapture log;
    fakes->network.setReachability(NetworkReachability::NotReachable);
    Receiver& r = receiver();
    game::NetworkHandler handler(r, game::XML::Global, {.source = {}, .globalAddress = server.url("/config.json"), .alternativeAddress = {}});
    handler.seturl();
    handler.setPackage("com.wildscope.hunt");
    // There is no event to wait for, so a fixed 60 frames give a wrongly sent request time to
    // appear. Neither callback runs when offline; only the log reports it, so a caller must not
    // wait for an answer.
    seconds(1);
    EXPECT_TRUE(log.contains("Internet Not Available..."));
    EXPECT_EQ(web().requestsSent(), 0);
    EXPECT_TRUE(r.failures.empty());
    EXPECT_TRUE(r.successes.empty());
}

TEST_F(NetFixture, TheFetchedConfigurationReplacesTheShippedOneOnlyWhenItIsGood) {
    AdConfig shipped;
    shipped.server = {.source = CrossPromotionSource::Global, .globalAddress = server.url("/config.json"), .alternativeAddress = {}};
    shipped.creatives = {{.packageName = "com.wildscope.pinepeak", .title = "Pine Peak Camp"}};
    auto house = std::make_unique<HouseAds>(HouseAdsDesc{.config = shipped, .openAddress = {}, .clock = &engine->clock()});
    // The reference is taken before ownership moves to Services. Moving a unique_ptr leaves the
    // object where it is, so `ads` stays valid while Services holds it.
    HouseAds& ads = *house;
    engine->subsystem<Services>().setAds(std::move(house));

    // The good file must come last: all three passes share one HouseAds, and once com.maker.reef
    // has replaced the shipped creative, the checks for pinepeak would fail.
    for (const char* path : {"/bad.json", "/parked", "/config.json"}) {
        SCOPED_TRACE(path);
        GameObject& o = engine->activeScene().createObject(std::string("Setup") + path);
        auto& setup = o.addComponent<game::AdServiceSetup>();
        // Source and Settings are filled in after the component is added but before any frame
        // runs, so the setup must not read them while it is being added.
        setup.Source = game::XML::Global;
        setup.Settings = {.source = CrossPromotionSource::Global, .globalAddress = server.url(path), .alternativeAddress = {}};
        ASSERT_TRUE(pump([&] { return !setup.outcome().empty(); }));
        if (std::string_view(path) == "/config.json") {
            EXPECT_EQ(setup.outcome(), "fetched");
            ASSERT_EQ(ads.configuration().creatives.size(), 1u);
            EXPECT_EQ(ads.configuration().creatives[0].packageName, "com.maker.reef");
            EXPECT_EQ(ads.configuration().server, shipped.server); // the file does not move the server
        } else {
            EXPECT_EQ(ads.configuration().creatives[0].packageName, "com.wildscope.pinepeak");
        }
    }
}

// ---- the icon ---------------------------------------------------------------------------------------

TEST(GetProductName, PackageFromTheEntry) {
    using game::MiniADdIcon_script;
    // Together the cases fix the rule: take what follows the last slash and drop a closing .png.
    // Other endings stay, so com.maker.reef keeps its last part, and %2F is not decoded, so an
    // encoded path remains one name.
    EXPECT_EQ(MiniADdIcon_script::GetProductName("https://ads.example.com/icons/com.maker.reef.png"), "com.maker.reef");
    EXPECT_EQ(MiniADdIcon_script::GetProductName("com.maker.reef"), "com.maker.reef");
    EXPECT_EQ(MiniADdIcon_script::GetProductName("https://ads.example.com/icons/reef"), "reef");
    EXPECT_EQ(MiniADdIcon_script::GetProductName("https://h/..%2F..%2Fx.png"), "..%2F..%2Fx");
    EXPECT_EQ("market://details?id=" + MiniADdIcon_script::GetProductName("https://h/a/com.maker.rally.png"),
              "market://details?id=com.maker.rally");
}

TEST_F(NetFixture, IconIsDownloadedOnceThenServedFromTheCache) {
    promote({entry("com.maker.reef.png")});
    auto& first = icon();
    engine->step(kFrame);
    EXPECT_FALSE(first.gameObject().getComponent<Image>()->enabled()); // hidden until the picture is in
    ASSERT_TRUE(pump([&] { return showing(first); }));
    EXPECT_EQ(iconHits.load(), 1);
    EXPECT_EQ(first.miniicon_url, "market://details?id=com.maker.reef");
    EXPECT_TRUE(std::filesystem::is_regular_file(data / "com.maker.reef.png"));
    // tempaddsprite is the key under which the downloaded picture was registered with the
    // renderer.
    const auto* sprite = engine->subsystem<RenderWorld>().sprites().find(first.tempaddsprite);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->width, 8);

    // Another icon of the same app: no request at all.
    const int sent = web().requestsSent();
    auto& second = icon(false, "Icon2");
    ASSERT_TRUE(pump([&] { return showing(second); }));
    EXPECT_EQ(web().requestsSent(), sent);
    EXPECT_EQ(iconHits.load(), 1);

    // Without the file the next showing downloads it again.
    std::filesystem::remove(data / "com.maker.reef.png");
    // A new icon is needed to trigger a lookup, since the earlier ones already have their picture.
    // With the cached file gone, the server count rises from 1 to 2.
    auto& third = icon(false, "Icon3");
    ASSERT_TRUE(pump([&] { return showing(third); }));
    EXPECT_EQ(iconHits.load(), 2);

    // A tap opens the store page.
    first.OnMiniaddicon();
    EXPECT_EQ(fakes->web.opened(), std::vector<std::string>{"market://details?id=com.maker.reef"});
}

TEST_F(NetFixture, ACorruptPictureIsRefusedAndNothingIsWritten) {
    testing_support::LogCapture log;
    promote({entry("com.maker.broken.png")});
    auto& script = icon();
    ASSERT_TRUE(pump([&] { return !script.gameObject().activeSelf(); })); // the icon goes
    // One hit proves the picture was fetched and turned down afterwards; the empty folder then
    // shows that not even a partial file remains.
    EXPECT_EQ(iconHits.load(), 1);
    EXPECT_TRUE(listing(data).empty());
    EXPECT_TRUE(log.contains("nothing written"));
}

TEST_F(NetFixture, HostileNamesLeaveTheDataFolderUntouched) {
    testing_support::LogCapture log;
    // The names cover a relative climb, the same climb percent-encoded, an absolute path, a name
    // of 10000 characters, a leading dot and an encoded zero byte.
    const std::string hostile[] = {"../../x", server.url("/icons/..%2F..%2Fx.png"), (root / "abs.png").string(),
                                   server.url("/icons/" + std::string(10000, 'p') + ".png"),
                                   server.url("/icons/.hidden.png"), server.url("/icons/a%00b.png")};
    for (const std::string& address : hostile) {
        SCOPED_TRACE(address.substr(0, 60));
        promote({address});
        auto& script = icon(false, ("Icon" + std::to_string(address.size())).c_str());
        ASSERT_TRUE(pump([&] { return !script.gameObject().activeSelf(); }));
        EXPECT_FALSE(showing(script));
    }
    EXPECT_TRUE(listing(data).empty());
    // Nothing beside or above the data folder either.
    EXPECT_EQ(listing(root), (std::vector<std::filesystem::path>{root / "inner", data}));
    EXPECT_TRUE(log.contains("refused"));
}

TEST_F(NetFixture, TheCloseButtonHidesTheIconForElevenSecondsOfGameTime) {
    promote({entry("com.maker.reef.png")});
    auto& script = icon();
    ASSERT_TRUE(pump([&] { return showing(script); }));
    script.OnCrossbtn();
    EXPECT_FALSE(script.gameObject().activeSelf());
    engine->clock().setTimeScale(0);
    // Frames keep running for longer than the eleven seconds, but at time scale 0 none of it
    // counts towards the wait.
    seconds(15);
    EXPECT_FALSE(script.gameObject().activeSelf()); // game time: paused, it waits
    engine->clock().setTimeScale(1);
    // 10.9 s is 654 frames and the next 0.2 s adds 12, so the checks sit at about 10.9 and 11.1 s,
    // on either side of the limit and clear of rounding at frame 660.
    seconds(10.9f);
    EXPECT_FALSE(script.gameObject().activeSelf());
    seconds(0.2f);
    EXPECT_TRUE(script.gameObject().activeSelf());
    ASSERT_TRUE(pump([&] { return showing(script); }));
}

TEST_F(NetFixture, RotationWithOneAppTakesItOnTheThirteenthDrawAndSlides) {
    promote({entry("com.maker.reef.png")});
    auto& script = icon(/*withChild=*/true);
    ASSERT_TRUE(pump([&] { return showing(script); }));
    // One icon width to the left, matching the 112 units by which the child is offset to the
    // right.
    EXPECT_FLOAT_EQ(script.endMarker.x, -112);
    // After 2 s the next app is drawn: the only one, accepted on the 13th draw, from the cache.
    ASSERT_TRUE(pump([&] { return script.isNicon || script.checktransition; }));
    EXPECT_EQ(script.switchtempaddpackage, "com.maker.reef");
    EXPECT_EQ(script.recursivecalls, 0);
    EXPECT_EQ(iconHits.load(), 1);
    // The slide: out to the left at 200 units a second, then back at rest with the new picture.
    ASSERT_TRUE(pump([&] { return script.checktransition; }));
    // At 200 units a second, 0.25 s moves the icon about 50 units, well inside the bounds of -20
    // and -112.
    seconds(0.25f);
    const auto* rect = script.gameObject().getComponent<UiRect>();
    EXPECT_LT(rect->desc().anchoredPosition.x, -20);
    EXPECT_GT(rect->desc().anchoredPosition.x, -112);
    // The whole 112 units take 0.56 s. With the earlier 0.25 s this makes 0.65 s, so the slide has
    // ended and the rect is back at 0.
    seconds(0.4f);
    EXPECT_FALSE(script.checktransition);
    EXPECT_FLOAT_EQ(rect->desc().anchoredPosition.x, 0);
    EXPECT_EQ(script.miniicon_url, "market://details?id=com.maker.reef");
}

TEST_F(NetFixture, AFailedNextPictureWaitsBeforeTheNextTry) {
    promote({entry("com.maker.reef.png"), entry("com.maker.broken.png")});
    auto& script = icon(/*withChild=*/true);
    // Twelve seconds of frames follow, which leave room for at most three tries five seconds
    // apart, for example at 2, 7 and 12 s. Trying again each frame would go far beyond that.
    script.RetrySeconds = 5;
    ASSERT_TRUE(pump([&] { return showing(script); }));
    // The broken one fails as the next picture; the reef picture is cached, so every request from
    // here on is a try at the broken one.
    const int before = iconHits.load();
    // Each second of frames starts only once the worker is idle, so every try made has been answered.
    for (int i = 0; i < 12; ++i) {
        web().waitUntilIdle(std::chrono::milliseconds(2000));
        seconds(1);
    }
    const int tries = iconHits.load() - before;
    EXPECT_GE(tries, 1);
    EXPECT_LE(tries, 3) << "a failed download must not be retried every frame";
}

} // namespace
