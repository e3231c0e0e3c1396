// The signature moments of a hunt on the real "DemoScene", driven only through input (taps, drags,
// the zoom slider, the fire button): what the scope view draws, what is on screen during the bullet
// and kill cameras, when the messages come and go, the bullet read-out, and the bullet leaving the
// muzzle. Each case checks what is drawn (the render plan, the widget draw list) or active.
#include "HuntFixture.h"

#include <set>

#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Renderers.h"
#include "engine/ui/UiSystem.h"
#include "game/hunt/HuntHud.h"
#include "game/hunt/PlayScreenController.h"
#include "game/shooting/CreateBullet.h"

using namespace engine;

namespace {

class HuntMomentsTest : public e2e::HuntFixture {
protected:
    HuntMomentsTest() : HuntFixture({.folder = "ws-moments", .randomSeed = 3}) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(HuntFixture::SetUp());
        // Plan every frame as if a GPU drew it, so the test sees what each camera draws.
        eng->subsystem<RenderWorld>().setPlanWithoutBackend(true);
    }

    // Past the flight (and a preview) and the briefing.
    sim::HuntDriver& startLevel(int level) { return startHunt(level); }

    Camera* taggedCamera(std::string_view tag) {
        for (GameObject* o : eng->activeScene().allObjects())
            if (o->compareTag(tag)) return o->getComponent<Camera>();
        return nullptr;
    }
    game::PlayScreenController* playScreen() { return eng->findObjectOfType<game::PlayScreenController>(); }
    game::CreateBullet* launcher() { return eng->findObjectOfType<game::CreateBullet>(); }

    // The meshes of the hunter's rifles.
    std::set<const Mesh*> rifleMeshes() {
        std::set<const Mesh*> out;
        GameObject* rifles = named("Rifles");
        if (!rifles) return out;
        for (MeshRenderer* r : rifles->getComponentsInChildren<MeshRenderer>(true))
            if (r->mesh()) out.insert(r->mesh().get());
        return out;
    }
    // What the last frame's plan draws through a camera: its meshes, or nothing when it drew not.
    std::optional<std::vector<const Mesh*>> drawnBy(const Camera* camera) {
        for (const CameraView& v : eng->subsystem<RenderWorld>().lastPlan().cameras) {
            if (v.camera != camera) continue;
            std::vector<const Mesh*> meshes;
            for (const MeshDraw& d : v.opaque) meshes.push_back(d.mesh);
            for (const MeshDraw& d : v.transparent) meshes.push_back(d.mesh);
            return meshes;
        }
        return std::nullopt;
    }
    // Texts the widgets draw this frame.
    std::vector<std::string> drawnTexts() {
        std::vector<std::string> out;
        for (const DrawItem& item : eng->subsystem<UiSystem>().drawList())
            if (item.kind == DrawItem::Kind::Text) out.emplace_back(item.text);
        return out;
    }
    bool drawsText(std::string_view text) {
        for (const std::string& t : drawnTexts())
            if (t == text) return true;
        return false;
    }
    bool fire() { return driver->tapNamed("FireButton"); }
};

TEST_F(HuntMomentsTest, TheScopeNeverDrawsTheRifleAndAShotLeavesItOff) {
    sim::HuntDriver& d = startLevel(2);
    Camera* mainCam = taggedCamera("MainCamera");
    Camera* zoomCam = taggedCamera("ZoomCam");
    ASSERT_TRUE(mainCam && zoomCam);
    const auto rifle = rifleMeshes();
    ASSERT_FALSE(rifle.empty());

    // Unzoomed, the main view shows the rifle.
    d.frames(2);
    auto hip = drawnBy(mainCam);
    ASSERT_TRUE(hip.has_value());
    EXPECT_TRUE(std::any_of(hip->begin(), hip->end(), [&](const Mesh* m) { return rifle.count(m) > 0; }));

    ASSERT_TRUE(d.setZoom(3.5f));
    d.seconds(0.5f);
    ASSERT_TRUE(zoomCam->enabled());
    EXPECT_TRUE(active("ScopeOverlay"));
    auto scoped = drawnBy(zoomCam);
    ASSERT_TRUE(scoped.has_value());
    EXPECT_FALSE(scoped->empty());
    for (const Mesh* m : *scoped) EXPECT_EQ(rifle.count(m), 0u) << "the scope view draws the rifle";

    // A shot into the sky: the scope goes off and stays off through the reload.
    d.drag({0, -400}, 4);
    d.seconds(1);
    ASSERT_TRUE(fire());
    d.seconds(3);
    auto* slider = named("ZoomSlider")->getComponent<Slider>();
    EXPECT_EQ(slider->value(), slider->minValue());
    EXPECT_EQ(slider->minValue(), 1.0f) << "the slider's rest is no zoom";
    EXPECT_FALSE(zoomCam->enabled());
    EXPECT_TRUE(mainCam->enabled());
    EXPECT_FALSE(active("ScopeOverlay"));
    EXPECT_TRUE(active("Aim"));
    EXPECT_FALSE(drawnBy(zoomCam).has_value()) << "the zoom camera still draws";
}

TEST_F(HuntMomentsTest, TheWinningShotShowsOnlyTheCamerasAndMessagesAtTheirMoments) {
    sim::HuntDriver& d = startLevel(1);
    GameObject* deer = animal(1, 0);
    ASSERT_NE(deer, nullptr);
    ASSERT_TRUE(aimAtHead(deer));
    ASSERT_TRUE(fire());
    const char* endings[] = {"Clean kill!", "Target down!", "Great shot, hunter!"};
    auto endingDrawn = [&] {
        for (const char* e : endings)
            if (drawsText(e)) return true;
        return false;
    };
    // A handle, not a pointer: the animal (and its kill camera) may be gone before the interlude.
    Ref<GameObject> killCam(deer->child(2)->gameObject().getComponent<Camera>() ? &deer->child(2)->gameObject() : nullptr);
    ASSERT_TRUE(killCam);

    int bulletFrames = 0, afterLanding = 0, killFrames = 0, endingFramesAfterLanding = 0;
    bool interlude = false;
    for (int frame = 0; frame < 60 * 12 && !interlude; ++frame) {
        d.frames(1);
        const bool bulletCam = playScreen()->BulletCamActive;
        const bool inFlight = launcher()->State == 1 || launcher()->State == 2;
        const bool kill = killCam && killCam->activeInHierarchy();
        interlude = interludeShown();
        // Nothing of the play screen and no alert on a won level, at any moment.
        EXPECT_FALSE(active("PlayScreen")) << "frame " << frame;
        EXPECT_FALSE(drawsText("The animals heard the shot!")) << "frame " << frame;
        if (bulletCam) {
            EXPECT_FALSE(drawsText("FIRE"));
        }
        if (inFlight) {
            ++bulletFrames;
            EXPECT_FALSE(endingDrawn()) << "a closing message before the bullet landed, frame " << frame;
        } else if (!interlude) {
            ++afterLanding;
            endingFramesAfterLanding += endingDrawn();
        }
        if (kill) {
            ++killFrames;
            EXPECT_FALSE(active("ScopeOverlay"));
            EXPECT_FALSE(active("Aim"));
            EXPECT_FALSE(active("TimeText"));
            EXPECT_FALSE(active("ZoomSlider"));
        }
        if (interlude) {
            EXPECT_FALSE(endingDrawn()) << "the closing message outlives its moment";
        }
    }
    EXPECT_GT(bulletFrames, 60);
    EXPECT_GT(killFrames, 30);
    EXPECT_GT(endingFramesAfterLanding, afterLanding / 2) << "the closing message shows once the bullet has landed";
    ASSERT_TRUE(interlude);

    // The result panel replaces the interlude: no earlier panel's text behind it.
    ASSERT_TRUE(d.tapNamed("Continue"));
    d.frames(10);
    ASSERT_TRUE(active("LevelComplete"));
    EXPECT_FALSE(interludeShown());
    EXPECT_FALSE(drawsText("Mission accomplished") || drawsText("Well hunted!"));
}

// Level 13 holds two deer of its own and a third that a spawner places 12 s in; its target is 2.
// With one of its own down, the spawned deer's kill completes it, and that kill gets the moments
// of any other: its kill camera stays for its moment with the screen's flash as it comes on, and
// the HUD gives way to it.
TEST_F(HuntMomentsTest, ASpawnedAnimalsWinningKillHasTheKillCameraMoments) {
    sim::HuntDriver& d = startLevel(13);
    GameObject* own = animal(13, 0);
    ASSERT_NE(own, nullptr);
    ASSERT_TRUE(aimAtHead(own));
    ASSERT_TRUE(fire());
    game::GameManager& gm = game::GameManager::Instance();
    for (int i = 0; i < 60 * 10 && gm.KillTotal() < 1; ++i) d.frames(1);
    ASSERT_EQ(gm.KillTotal(), 1);
    d.seconds(3); // the bullet camera hands back, the rifle reloads

    auto spawned = [&]() -> GameObject* {
        GameObject* group = eng->activeScene().find("Levels/Level13");
        for (Transform* child : group->transform().children())
            if (child->gameObject().name().find("Spawned") != std::string::npos) return &child->gameObject();
        return nullptr;
    };
    for (int i = 0; i < 60 * 20 && !spawned(); ++i) d.frames(1);
    GameObject* arrival = spawned();
    ASSERT_NE(arrival, nullptr) << "no deer arrived";
    d.seconds(1);
    ASSERT_TRUE(aimAtHead(arrival));
    Ref<GameObject> killCam(&arrival->transform().find("KillCam")->gameObject());
    ASSERT_TRUE(fire());

    auto* hud = eng->findObjectOfType<game::HuntHud>();
    ASSERT_NE(hud, nullptr);
    int killFrames = 0;
    bool flashed = false, interlude = false;
    for (int frame = 0; frame < 60 * 12 && !interlude; ++frame) {
        d.frames(1);
        interlude = interludeShown();
        if (!(killCam && killCam->activeInHierarchy())) continue;
        if (killFrames++ == 0) flashed = active("KillFlash");
        EXPECT_TRUE(hud->killCameraOn()) << "the HUD does not know this kill camera, frame " << frame;
        EXPECT_FALSE(active("PlayScreen"));
        EXPECT_FALSE(active("ScopeOverlay"));
        EXPECT_FALSE(active("Aim"));
        EXPECT_FALSE(drawsText("The animals heard the shot!"));
    }
    EXPECT_EQ(gm.KillTotal(), 2);
    EXPECT_GT(killFrames, 30) << "the spawned deer's kill camera did not stay for its moment";
    EXPECT_TRUE(flashed) << "no flash as the spawned deer's kill camera came on";
    EXPECT_TRUE(interlude);
}

// The first-shot alert comes with a missed shot and goes 3 game seconds after it showed; a pause
// in between (Escape) holds it, as it holds the game clock.
TEST_F(HuntMomentsTest, TheAlertShowsAfterAMissForThreeGameSecondsAndAPauseHoldsIt) {
    sim::HuntDriver& d = startLevel(2);
    d.drag({0, -400}, 4);
    d.seconds(1);
    ASSERT_TRUE(fire());
    const char* alert = "The animals heard the shot!";
    int waited = 0;
    while (!drawsText(alert) && waited < 10) {
        d.frames(1);
        ++waited;
    }
    ASSERT_TRUE(drawsText(alert));
    EXPECT_LE(waited, 2) << "the alert comes with the shot";
    const double shownAt = eng->clock().time();
    const double shownAtReal = eng->clock().realTime();

    d.seconds(1);
    auto& input = eng->subsystem<Input>();
    auto press = [&](Key key) {
        input.pushKey(key, true);
        d.frames(1);
        input.pushKey(key, false);
        d.frames(1);
    };
    press(Key::Escape);
    ASSERT_TRUE(active("PausePanel"));
    d.seconds(4);
    EXPECT_TRUE(active("Alerted")) << "a pause holds the alert";
    press(Key::Escape);
    ASSERT_FALSE(active("PausePanel"));

    // It goes when its three game seconds are up, not sooner.
    double goneAt = -1;
    for (int frame = 0; frame < 60 * 4 && goneAt < 0; ++frame) {
        if (!drawsText(alert)) goneAt = eng->clock().time();
        else d.frames(1);
    }
    ASSERT_GE(goneAt, 0) << "the alert never went";
    EXPECT_NEAR(goneAt - shownAt, 3.0, 2.0 / 60 + 1e-3);
    EXPECT_GT(eng->clock().realTime() - shownAtReal, 6.9) << "the pause's seconds did not count";
    d.seconds(3);
    EXPECT_FALSE(drawsText(alert)) << "it does not come back";
}

TEST_F(HuntMomentsTest, TheBulletIconsDepleteWithTheCountBesideThem) {
    sim::HuntDriver& d = startLevel(2);
    game::GameManager& gm = game::GameManager::Instance();
    const int allowance = gm.TotalBullets;
    ASSERT_GE(allowance, 2);
    auto litIcons = [&] {
        int lit = 0;
        for (int i = 0; i < 5; ++i) {
            GameObject* icon = named("Bullet" + std::to_string(i));
            if (icon && icon->activeInHierarchy() && icon->getComponent<Image>()->color().a > 0.9f) ++lit;
        }
        return lit;
    };
    GameObject* count = named("BulletsLeft");
    ASSERT_NE(count, nullptr);
    auto countText = [&] { return count->getComponent<Label>()->text(); };
    d.frames(2);
    EXPECT_EQ(countText(), std::to_string(allowance + 1));
    const int before = litIcons();
    EXPECT_EQ(before, std::min(5, allowance + 1));

    d.drag({0, -400}, 4);
    d.seconds(1);
    for (int shot = 1; shot <= allowance + 1; ++shot) {
        ASSERT_TRUE(fire());
        d.seconds(2.1f);
        EXPECT_EQ(countText(), std::to_string(allowance + 1 - shot)) << shot;
        EXPECT_EQ(litIcons(), std::min(5, allowance + 1 - shot)) << shot;
    }

    // The count never covers an icon.
    const auto countRect = layoutOf(*count);
    ASSERT_TRUE(countRect.has_value());
    for (int i = 0; i < 5; ++i) {
        const auto icon = layoutOf(*named("Bullet" + std::to_string(i)));
        ASSERT_TRUE(icon.has_value());
        const Rect a = countRect->rect, b = icon->rect;
        const bool overlap = a.min.x < b.max().x && b.min.x < a.max().x && a.min.y < b.max().y && b.min.y < a.max().y;
        EXPECT_FALSE(overlap) << "the count overlaps bullet icon " << i;
    }
}

TEST_F(HuntMomentsTest, TheBulletIsSeenLeavingTheMuzzleAtOnce) {
    sim::HuntDriver& d = startLevel(1);
    GameObject* deer = animal(1, 0);
    ASSERT_NE(deer, nullptr);
    ASSERT_TRUE(aimAtHead(deer));
    GameObject* muzzle = nullptr;
    for (GameObject* o : eng->activeScene().allObjects())
        if (o->activeInHierarchy() && o->compareTag("WeaponMuzzle")) muzzle = o;
    ASSERT_NE(muzzle, nullptr);
    const Vec3 muzzleAt = muzzle->transform().position();
    const Vec3 forward = muzzle->transform().forward();
    ASSERT_TRUE(fire());
    game::CreateBullet* bullet = launcher();
    ASSERT_NE(bullet, nullptr);
    ASSERT_EQ(bullet->State, 1);
    Camera* bulletCam = taggedCamera("BulletCam");
    ASSERT_NE(bulletCam, nullptr);

    // A tenth of a second in, the visible bullet is out of the muzzle and in the bullet camera's
    // picture; it keeps moving away from the muzzle through the barrel phase.
    const double start = eng->clock().realTime();
    float lastOut = 0;
    while (eng->clock().realTime() - start < 1.9) {
        d.frames(1);
        ASSERT_EQ(bullet->State, 1);
        GameObject* model = bullet->Model.get();
        ASSERT_NE(model, nullptr);
        const float out = glm::dot(model->transform().position() - muzzleAt, forward);
        const Vec3 view = bulletCam->worldToViewportPoint(model->transform().position());
        EXPECT_GT(view.z, 0);
        EXPECT_TRUE(view.x > 0.15f && view.x < 0.85f && view.y > 0.15f && view.y < 0.85f)
            << view.x << "," << view.y << "," << view.z << " at " << eng->clock().realTime() - start;
        if (eng->clock().realTime() - start >= 0.1) {
            EXPECT_GT(out, 0.2f) << "still in the barrel";
        }
        EXPECT_GE(out, lastOut);
        lastOut = out;
    }
    // The barrel phase still lasts 2 real seconds and the game clock stands still.
    EXPECT_EQ(eng->clock().timeScale(), 0.0f);
    while (bullet->State == 1) d.frames(1);
    EXPECT_NEAR(eng->clock().realTime() - start, 2.0, 2.0 / 60 + 1e-3);
}

} // namespace
