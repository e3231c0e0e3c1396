#pragma once
// Plays the game through its real input path, as a player would: taps on widgets, drags on the
// screen to turn the rifle, the zoom slider, the fire button. It sees what a player sees: where
// things appear on the screen through the active camera, and the widgets on screen.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"

namespace sim {

struct DriverSettings {
    float frameSeconds = 1.0f / 60; // real seconds per frame
    engine::Vec2 screen{1280, 720};
};

class HuntDriver {
public:
    explicit HuntDriver(engine::Engine& engine, DriverSettings settings = {});

    engine::Engine& engine() { return m_engine; }
    void frames(int count);
    void seconds(float realSeconds);

    // Closes a full-screen ad that is up (waiting for its close button to work), as a player would.
    void dismissAds();
    // Taps a widget (press, then release on the next frame) and lets the click land, closing a
    // full-screen ad first. False when the widget is not on screen.
    bool tap(const engine::GameObject& widget);
    // Taps the first active widget with this name ("PlayButton", "Continue", ...).
    bool tapNamed(std::string_view name);
    // Taps open ground (no widget there), as a player taps to skip a cut-scene or go on.
    void tapScreen();
    // The way into a hunt: a tap skips the flight to the stand, a preview runs its time, the
    // briefing's play button starts the hunt (the tutorial starts it by itself). True once the
    // play screen shows, false after `maxSeconds` of game time.
    bool enterHunt(float maxSeconds = 60);
    // The same way in, up to the briefing: true once its play button shows (or the hunt runs).
    bool toBriefing(float maxSeconds = 60);
    // Drags one finger across the look zone by `pixels`, spread over `frames` frames.
    void drag(engine::Vec2 pixels, int frames = 6);
    // Presses the zoom slider where its value would be `value` (then lets go).
    bool setZoom(float value);

    // The camera the player looks through now (the first enabled camera of the highest depth).
    engine::Camera* viewCamera() const;
    // Where a world point shows on the screen, if in front of the camera.
    std::optional<engine::Vec2> onScreen(engine::Vec3 world) const;
    engine::Vec2 crosshair() const { return m_settings.screen * 0.5f; }

    // Turns the rifle until `target()` shows within `tolerancePixels` of the crosshair and stays
    // there; the target is asked again every frame (it may move). False after `maxSeconds`.
    bool aim(const std::function<std::optional<engine::Vec3>()>& target, float tolerancePixels, float maxSeconds);
    // The same for a moving target: each drag aims where it will be once the view has settled.
    void setLead(engine::Vec3 velocity) { m_lead = velocity; }
    // Frames the target must stay in the crosshair, and frames to let the view settle after a drag.
    void setAimPatience(int steadyFrames, int settleFrames) {
        m_steadyFrames = steadyFrames;
        m_settleFrames = settleFrames;
    }

private:
    engine::Engine& m_engine;
    DriverSettings m_settings;
    int64_t m_nextTouch = 1;
    float m_pitchSign = -1; // whether dragging down turns the view down (-1), checked on still targets
    int m_steadyFrames = 4;
    int m_settleFrames = 40;
    engine::Vec3 m_lead{0};
};

// What one bot run of a level came to.
struct LevelRun {
    int level = 0;
    bool won = false;
    bool failed = false;
    int shots = 0;
    float seconds = 0; // game seconds of play
    std::string note;
};

// Plays the running hunt level to its end: taps through the cut-scene, waits out a preview,
// presses play on the briefing (or follows the tutorial's prompts), aims at the animals it can see (their
// heads when in reach), fires, and follows the panels to the result. Wins are judged from what the
// screen shows: the result panel.
class HuntBot {
public:
    explicit HuntBot(HuntDriver& driver) : m_driver(driver) {}
    LevelRun play(float maxGameSeconds = 400);

private:
    HuntDriver& m_driver;
};

} // namespace sim
