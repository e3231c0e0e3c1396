#pragma once
// The preview of the second forest series (levels 5 to 9 in the scene that carries it): it sets
// the series' kill target, shows the level's preview environment for `maxtime` seconds of game
// time, then the level's play objects; and it runs a countdown of its own with a "target / kills"
// line, failing the level (once) when the countdown runs out.
//
// The arrays hold one element per level of the series, from level 5 up. A level with no element
// (below 5, or past the arrays) is not this component's: it then leaves everything as the scene
// has it and runs no countdown.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/ui/Widgets.h"

namespace game {

class LevelPreviewM2 : public engine::Behaviour {
public:
    using ObjectRef = engine::Ref<engine::GameObject>;

    static constexpr int kFirstLevel = 5;

    engine::Ref<engine::Label> m_text;        // the countdown, "MM:SS"
    engine::Ref<engine::Label> LevelInfoText; // "target / kills"
    float Totalime = 0;                       // seconds of its countdown (game clock)
    int Minutes = 0;
    int Seconds = 0;
    std::vector<ObjectRef> levelPreviewEnv; // one per level of the series
    std::vector<ObjectRef> LevelGame;       // one play group per level of the series
    std::vector<ObjectRef> OtherObjects;    // shown once the preview ends
    int levelnumber = 0;                    // index within the series once started
    float time = 0.1f;                      // preview clock
    float maxtime = 10;                     // preview length
    bool isComleted = false;                // the preview has ended (one-way)

    // The target this component writes for levels 5 to 9; 0 for any other level (left alone).
    static int SeriesTarget(int level);
    // Whether the running level is one of this component's (known from start on).
    bool runsThisLevel() const { return m_running; }

    void checkReferences(engine::ReferenceCheck& check) const override;

protected:
    void start() override;
    void update() override;

private:
    bool m_running = false;
    bool m_expired = false;
};

} // namespace game
