/*
 * Plays a hunt by feeding touches and clicks to the engine and stepping it frame by frame, so the
 * game sees each press, move and release on frames of its own. HuntDriver supplies the gestures
 * and the aiming; HuntBot reads widgets by name and decides which gesture comes next. A shot runs
 * through a scan for animals, the zoom, a velocity measurement, then lead and patience, which the
 * driver keeps as state and aim() reads, and last the tap on the fire button. Pointers found in a
 * scene are looked up anew after frames have run, because stepping can change what exists.
 */
#include "tools/sim/HuntDriver.h"

#include "tools/sim/DriveBot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/services/AdScreens.h"
#include "engine/services/Services.h"
#include "engine/render/CameraPath.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Widgets.h"
#include "game/state/GameManager.h"

namespace sim {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

HuntDriver::HuntDriver(engine::Engine& engine, DriverSettings settings) : m_engine(engine), m_settings(settings) {
    m_engine.subsystem<engine::Input>().setScreenSize(settings.screen);
    m_engine.subsystem<engine::UiSystem>();
}

void HuntDriver::frames(int count) {
    for (int i = 0; i < count; ++i) m_engine.step(m_settings.frameSeconds);
}

// Rounds up, so the wait is not cut short by a part frame: 0.51 s at 1/60 s per frame is 30.6,
// hence 31 frames.
void HuntDriver::seconds(float realSeconds) { frames(static_cast<int>(std::ceil(realSeconds / m_settings.frameSeconds))); }

void HuntDriver::dismissAds() {
    // As a player would: wait for the full-screen ad's close button to work, then press it.
    auto& screens = m_engine.subsystem<engine::Services>().screens();
    // Handles up to four ads in a row. Each gets at most 600 frames (10 s at the default frame
    // length) for its button to wake, and is then clicked whatever the button's state, so the wait
    // cannot hang.
    for (int tries = 0; tries < 4; ++tries) {
        GameObject* close = screens.closeButton();
        if (!close) return;
        for (int i = 0; i < 600; ++i) {
            auto* button = close->getComponent<engine::Button>();
            if (button && button->interactable()) break;
            frames(1);
        }
        m_engine.subsystem<engine::UiSystem>().clickWidget(*close);
        frames(3);
    }
}

// The widget has to outlive the frames that dismissAds() may step before the click.
bool HuntDriver::tap(const GameObject& widget) {
    dismissAds();
    if (!m_engine.subsystem<engine::UiSystem>().clickWidget(widget)) return false;
    frames(3);
    return true;
}

namespace {
// The active scene is searched before the persistent one and the first match wins, so a duplicate
// name in the persistent scene is found only when the active scene has no live one. Inactive or
// destroyed objects count as absent.
GameObject* findActive(engine::Engine& e, std::string_view name) {
    for (engine::Scene* s : {&e.activeScene(), &e.persistentScene()})
        for (GameObject* o : s->allObjects())
            if (!o->isDestroyed() && o->activeInHierarchy() && o->name() == name) return o;
    return nullptr;
}
} // namespace

bool HuntDriver::tapNamed(std::string_view name) {
    GameObject* o = findActive(m_engine, name);
    if (!o) return false;
    return tap(*o);
}

void HuntDriver::tapScreen() {
    auto& input = m_engine.subsystem<engine::Input>();
    const Vec2 at{m_settings.screen.x * 0.5f, m_settings.screen.y * 0.42f};
    const int64_t id = m_nextTouch++;
    // Press and release are split by a frame so that the game sees the finger down; the fresh id
    // keeps this touch apart from earlier ones. On a 1280 x 720 screen it lands at (640, 302.4).
    input.pushTouchDown(id, at);
    frames(1);
    input.pushTouchUp(id, at);
    frames(2);
}

bool HuntDriver::toBriefing(float maxSeconds) {
    const double arrived = m_engine.clock().time();
    while (!findActive(m_engine, "PlayButton") && !findActive(m_engine, "PlayScreen")) {
        if (m_engine.clock().time() - arrived > maxSeconds) return false;
        bool flying = false;
        for (engine::CameraFlight* flight : m_engine.findObjectsOfType<engine::CameraFlight>())
            flying = flying || (flight->gameObject().name().rfind("Cutscene", 0) == 0 && !flight->finished());
        // Only an unfinished flight whose object's name starts with "Cutscene" is tapped away;
        // with anything else on screen the loop just lets time pass and looks again.
        if (flying)
            tapScreen();
        else
            frames(5);
    }
    return true;
}

bool HuntDriver::enterHunt(float maxSeconds) {
    const double arrived = m_engine.clock().time();
    while (!findActive(m_engine, "PlayScreen")) {
        if (m_engine.clock().time() - arrived > maxSeconds) return false;
        bool flying = false;
        for (engine::CameraFlight* flight : m_engine.findObjectsOfType<engine::CameraFlight>())
            flying = flying || (flight->gameObject().name().rfind("Cutscene", 0) == 0 && !flight->finished());
        // A running cut-scene is dealt with before the button is tried. When the button is absent,
        // tapNamed() returns false and ten frames pass; after a successful tap the loop still
        // waits for the play screen itself.
        if (flying)
            tapScreen();
        else if (!tapNamed("PlayButton"))
            frames(10);
    }
    return true;
}

void HuntDriver::drag(Vec2 pixels, int frameCount) {
    auto& input = m_engine.subsystem<engine::Input>();
    // A point of open ground: clear of the zoom strip on the left and the buttons on the right.
    const Vec2 start{m_settings.screen.x * 0.5f, m_settings.screen.y * 0.42f};
    const int64_t id = m_nextTouch++;
    input.pushTouchDown(id, start);
    frames(1);
    // At least one move, which also keeps the division below from being by zero. With four frames
    // a drag of 100 pixels goes to 25, 50, 75 and 100, and the release repeats the last point.
    frameCount = std::max(1, frameCount);
    for (int i = 1; i <= frameCount; ++i) {
        input.pushTouchMove(id, start + pixels * (static_cast<float>(i) / frameCount));
        frames(1);
    }
    input.pushTouchUp(id, start + pixels);
    frames(1);
}

bool HuntDriver::setZoom(float value) {
    GameObject* sliderObject = findActive(m_engine, "ZoomSlider");
    if (!sliderObject) return false;
    auto* slider = sliderObject->getComponent<engine::Slider>();
    auto& ui = m_engine.subsystem<engine::UiSystem>();
    const auto rect = engine::layoutOf(*sliderObject);
    if (!slider || !rect) return false;
    // Bottom to top: the value's place along the slider's height.
    const float t = std::clamp((value - slider->minValue()) / std::max(1e-3f, slider->maxValue() - slider->minValue()), 0.0f, 1.0f);
    // Screen y grows downwards, so the value is measured up from the rectangle's lower edge. On a
    // slider from 1 to 5, value 2 gives t = 0.25, a quarter of the way up. Values outside the
    // range are clamped to an end.
    const Vec2 at{rect->rect.centre().x, rect->rect.max().y - t * rect->rect.size.y};
    (void)ui;
    auto& input = m_engine.subsystem<engine::Input>();
    const int64_t id = m_nextTouch++;
    input.pushTouchDown(id, at);
    frames(1);
    input.pushTouchUp(id, at);
    frames(2);
    return true;
}

engine::Camera* HuntDriver::viewCamera() const {
    engine::Camera* best = nullptr;
    // The strict comparison keeps the first camera found when depths are equal; with none enabled
    // the result is null.
    for (engine::Camera* c : m_engine.findObjectsOfType<engine::Camera>())
        if (c->isActiveAndEnabled() && (!best || c->depth() > best->depth())) best = c;
    return best;
}

std::optional<Vec2> HuntDriver::onScreen(Vec3 world) const {
    engine::Camera* cam = viewCamera();
    if (!cam) return std::nullopt;
    const Vec3 p = cam->worldToScreenPoint(world);
    // A point behind the camera has no meaningful place on the screen, so its x and y are dropped.
    if (p.z <= 0) return std::nullopt;
    return Vec2{p.x, p.y};
}

// Works as a closed loop: measure the error in pixels, turn it into a drag, let the view swing,
// measure again. It also returns false as soon as the target function yields nothing at the start
// of a pass or no camera is enabled. Time is counted in stepped frames, not read from the game
// clock.
bool HuntDriver::aim(const std::function<std::optional<Vec3>()>& target, float tolerancePixels, float maxSeconds) {
    const float dt = m_settings.frameSeconds;
    float spent = 0;
    int steady = 0;
    float lastErrorY = 0;
    bool haveLast = false;
    while (spent < maxSeconds) {
        const auto world = target();
        engine::Camera* cam = viewCamera();
        if (!world || !cam) return false;
        const Vec3 local = cam->transform().inverseTransformDirection(*world - cam->transform().position());
        const float fovY = glm::radians(cam->fieldOfView());
        // Focal length in pixels, which links a screen offset to an angle. A 720 pixel high screen
        // with a 60 degree field of view gives 360 / tan(30) = about 623.5.
        const float focal = (m_settings.screen.y * 0.5f) / std::tan(fovY * 0.5f);
        Vec2 error;
        if (local.z > 0.1f) {
            const auto p = onScreen(*world);
            error = *p - crosshair();
        } else {
            // No usable pixel error exists here, so a full screen width stands in for it. With a
            // focal length of 623.5 and a width of 1280 that asks for a turn of about 64 degrees,
            // and further passes finish the job.
            error = {local.x >= 0 ? m_settings.screen.x : -m_settings.screen.x, 0}; // behind: turn round
        }
        if (std::abs(error.x) <= tolerancePixels && std::abs(error.y) <= tolerancePixels) {
            if (++steady >= m_steadyFrames) return true;
            frames(1);
            spent += dt;
            continue;
        }
        // The sign test that follows runs only without a lead, since a moving target can widen the
        // error by itself. At a tolerance of 6, going from 20 to 27 pixels flips the sign: 27 is
        // above both 26 and 12.
        steady = 0;
        // A wrong guess of which way a vertical drag turns shows as a growing vertical error.
        if (glm::length(m_lead) == 0 && haveLast && std::abs(error.y) > std::abs(lastErrorY) * 1.3f &&
            std::abs(error.y) > tolerancePixels * 2)
            m_pitchSign = -m_pitchSign;
        lastErrorY = error.y;
        haveLast = true;

        // Without a slider the factor stays 1. The floor of 0.1 keeps a tiny slider value from
        // shrinking the drag to nothing.
        float zoom = 1;
        if (GameObject* s = findActive(m_engine, "ZoomSlider"))
            if (auto* slider = s->getComponent<engine::Slider>()) zoom = std::max(0.1f, slider->value());
        // Drag for where a moving target will be when the view has swung round.
        Vec2 aimError = error;
        if (glm::length(m_lead) > 0 && local.z > 0.1f) {
            // The lead covers the drag's six frames and the settling. With 50 settle frames at
            // 1/60 s that is 56 / 60 = 0.93 s, so an animal walking at 2 m/s is aimed at about
            // 1.87 m ahead.
            const float settle = static_cast<float>(m_settleFrames + 6) * dt;
            if (const auto ahead = onScreen(*world + m_lead * settle)) aimError = *ahead - crosshair();
        }
        // At a focal length of 623.5 an error of 110 pixels is about 10 degrees. At zoom 1 and
        // 1/60 s per frame that becomes a drag of 10 / 0.5 = 20 pixels, and at zoom 4 one of 80.
        const float yaw = glm::degrees(std::atan(aimError.x / focal));
        const float pitch = glm::degrees(std::atan(aimError.y / focal));
        // The rifle turns by the drag x 30 x frame seconds / zoom degrees per pixel.
        const Vec2 pixels{yaw * zoom / (30 * dt), -m_pitchSign * pitch * zoom / (30 * dt)};
        drag(pixels, 4);
        // drag() with four moves steps six frames: one for the press, four for the moves, one for
        // the release.
        spent += dt * 6;
        // Let the rig swing round, watching for the moment the target sits in the crosshair.
        for (int i = 0; i < m_settleFrames; ++i) {
            frames(1);
            spent += dt;
            const auto now = target();
            const auto seen = now ? onScreen(*now) : std::nullopt;
            // Leaves the settling early; the next pass then either turns round for a target behind
            // the camera or gives up on one that is gone.
            if (!seen) break;
            const Vec2 e = *seen - crosshair();
            if (std::abs(e.x) <= tolerancePixels && std::abs(e.y) <= tolerancePixels) {
                // With a patience of one frame this returns on the first crossing, which is how a
                // moving animal gets shot at while the view is still swinging.
                if (++steady >= m_steadyFrames) return true;
            } else {
                steady = 0;
            }
        }
    }
    return false;
}

// ---- the bot -----------------------------------------------------------------------------------

namespace {
bool shown(engine::Engine& e, std::string_view name) { return findActive(e, name) != nullptr; }

// A snapshot from one scan: the positions go stale once frames are stepped, and the animal is not
// owned.
struct Quarry {
    GameObject* animal;
    Vec3 head, body;
    float distance;
    bool moving;
};

// Lists the living animals under "Levels/Level<number>" of the active scene, best target first. A
// missing or inactive group gives an empty list, as does one whose animals are all dead, fallen or
// without the expected body parts.
std::vector<Quarry> quarries(engine::Engine& e, Vec3 eye) {
    std::vector<Quarry> out;
    const int level = game::GameManager::Instance().CurrentLevelNumber;
    GameObject* group = nullptr;
    for (GameObject* o : e.activeScene().allObjects())
        if (o->name() == "Level" + std::to_string(level) && o->transform().parent() &&
            o->transform().parent()->gameObject().name() == "Levels")
            group = o;
    if (!group || !group->activeInHierarchy()) return out;
    for (engine::Transform* child : group->transform().children()) {
        GameObject& a = child->gameObject();
        if (!a.activeInHierarchy() || a.isDestroyed() || a.compareTag("Dead")) continue;
        engine::Transform* head = a.transform().find("Model/Body/Neck/Head");
        engine::Transform* body = a.transform().find("Model/Body");
        if (!head || !body) continue;
        // An up vector with y below 0.6 means a tilt of more than about 53 degrees.
        if (body->up().y < 0.6f) continue; // lying on its side: already down
        Quarry q{&a, head->position(), body->position(), glm::length(body->position() - eye), false};
        out.push_back(q);
    }
    // A predator coming for the stand goes first; then the nearest.
    auto danger = [](const Quarry& q) { return q.animal->name().rfind("rex", 0) == 0 ? 0 : 1; };
    // Danger outranks distance: an animal whose name starts with "rex" at 90 m comes before any
    // other at 20 m.
    std::sort(out.begin(), out.end(), [&](const Quarry& x, const Quarry& y) {
        return danger(x) != danger(y) ? danger(x) < danger(y) : x.distance < y.distance;
    });
    return out;
}
} // namespace

// Each pass of the loop looks at the screen afresh, handles the first thing that applies and
// starts over, so panels are dealt with before prompts, and prompts before shooting. An early
// return leaves both won and failed false, with the reason in the note.
LevelRun HuntBot::play(float maxGameSeconds) {
    engine::Engine& e = m_driver.engine();
    LevelRun run;
    run.level = game::GameManager::Instance().CurrentLevelNumber;
    m_driver.frames(5);
    // A hunt already under way (its play button pressed) is played on from where it stands.
    if (!m_driver.enterHunt()) {
        run.note = "the hunt never started";
        return run;
    }
    // Where the hunter sets out beside the pickup, he drives to his stand first.
    if (DriveBot drive(m_driver); drive.hasDrive() && !drive.driveToStand()) {
        run.note = "drive: " + drive.note();
        return run;
    }
    // The clock starts once the hunt is entered and the drive is over, so neither counts towards
    // the time limit or the reported seconds.
    const double started = e.clock().time();
    std::string lastTarget;
    while (e.clock().time() - started < maxGameSeconds) {
        if (shown(e, "LevelComplete") || shown(e, "TutorialDone")) {
            run.won = true;
            break;
        }
        if (shown(e, "LevelFail")) {
            run.failed = true;
            if (GameObject* text = findActive(e, "FailText"))
                if (auto* l = text->getComponent<engine::Label>()) run.note = l->text();
            break;
        }
        if (shown(e, "UnlockPannel0") || shown(e, "UnlockPannel1")) {
            // One press, then wait for the result panel (due 0.1 s later): a second press before it
            // comes would pay the level twice.
            m_driver.tapNamed("Continue");
            // Twelve frames are 0.2 s at the default frame length, twice the panel's delay.
            m_driver.frames(12);
            continue;
        }
        // The tutorial's prompts go on with a tap; the zoom prompt with a touch of the zoom.
        if (shown(e, "TapToAim")) {
            m_driver.tapScreen();
            continue;
        }
        if (shown(e, "ZoomPrompt")) {
            m_driver.setZoom(1.0f);
            continue;
        }
        GameObject* fire = findActive(e, "FireButton");
        auto* fireButton = fire ? fire->getComponent<engine::Button>() : nullptr;
        engine::Camera* view = m_driver.viewCamera();
        const bool bulletFlying = view && view->gameObject().compareTag("BulletCam");
        // No shot can be prepared while the button is missing or disabled, the bullet's camera is
        // in view or the game is stopped, so ten frames pass before the next look.
        if (!fireButton || !fireButton->interactable() || bulletFlying || game::GameManager::Instance().GAMESTOPED) {
            m_driver.frames(10);
            continue;
        }
        const Vec3 eye = view ? view->transform().position() : Vec3(0);
        auto targets = quarries(e, eye);
        if (targets.empty()) {
            m_driver.frames(10);
            continue;
        }
        const Quarry q = targets.front();
        // Far game is taken through the scope.
        const float wantZoom = q.distance > 70 ? 4.0f : q.distance > 28 ? 3.5f : 1.0f;
        GameObject* sliderObject = findActive(e, "ZoomSlider");
        auto* slider = sliderObject ? sliderObject->getComponent<engine::Slider>() : nullptr;
        // The 0.2 margin saves a new press on the slider when it already sits close enough.
        if (slider && std::abs(slider->value() - wantZoom) > 0.2f) m_driver.setZoom(wantZoom);
        // The frames stepped below may remove the animal, so it is held by a reference that can be
        // tested again afterwards.
        engine::Ref<GameObject> animal(q.animal);
        // Still animals take a head shot; walking ones the surer body shot.
        const Vec3 before = q.body;
        m_driver.frames(10);
        if (!animal) continue;
        // Ten frames of 1/60 s are 0.167 s, so a body that moved 0.5 m is walking at 3 m/s. The
        // divisor matches the driver's default frame length.
        const Vec3 velocity = (animal->transform().find("Model/Body")->position() - before) / (10 * (1.0f / 60));
        const bool still = glm::length(velocity) < 0.1f;
        const char* part = still ? "Model/Body/Neck/Head" : "Model/Body";
        // Yields nothing once the animal is dead, gone or tilted over, which makes aim() give up
        // so that the loop can choose another.
        auto target = [animal, part]() -> std::optional<Vec3> {
            if (!animal || animal->compareTag("Dead")) return std::nullopt;
            engine::Transform* t = animal->transform().find(part);
            if (!t || t->up().y < 0.6f) return std::nullopt;
            return t->position();
        };
        // The driver keeps its lead between calls, so a still animal has to reset it to zero.
        m_driver.setLead(still ? Vec3(0) : velocity);
        // A moving animal is fired at as soon as it crosses the crosshair; a still one once the
        // view has settled on it.
        m_driver.setAimPatience(still ? 4 : 1, still ? 40 : 50);
        // The zone's size on screen decides how close is close enough.
        float tolerance = 6;
        // Projects a point 0.18 m (head) or 0.35 m (body) to the side and takes 60% of its
        // distance on screen: 20 pixels allow an error of 12. The clamp keeps distant targets
        // reachable and near ones from being shot at too loosely.
        if (auto centre = m_driver.onScreen(*target())) {
            const Vec3 side = *target() + view->transform().right() * (still ? 0.18f : 0.35f);
            if (auto edge = m_driver.onScreen(side)) tolerance = std::clamp(glm::length(*edge - *centre) * 0.6f, 1.5f, 40.0f);
        }
        if (!m_driver.aim(target, tolerance, 12)) {
            m_driver.frames(10);
            continue;
        }
        if (!m_driver.tap(*fire)) continue;
        // Counted only after the tap went through, so a fire button that could not be clicked adds
        // no shot.
        ++run.shots;
        m_driver.frames(20);
    }
    run.seconds = static_cast<float>(e.clock().time() - started);
    // A win or a loss leaves the loop by a break, so neither being set means the time limit ended
    // it.
    if (!run.won && !run.failed) run.note = "ran out of time";
    return run;
}

} // namespace sim
