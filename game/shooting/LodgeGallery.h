#pragma once
// The lodge gallery's rifle. Fire (the operation "Fire", a button's) plays the shot sound and casts
// one ray, up to 200 m on every layer, from the camera through the reticle (which moveGun moves). A
// target hit goes down through its own death: the first behaviour on the struck object with the
// operation "DeerDeath" runs it, or else a standing DieIDle falls (`Dead`). Each such hit counts
// one in `hits`. Anything else, a miss included, shows `missed` (which switches itself off again).
// Without a camera or a reticle a shot only sounds.
//
// Every frame `score` reads "HITS n   IN VIEW m", where m is the number of objects tagged
// "Opponent" whose first mesh shows in the camera's view.
#include "engine/core/Behaviour.h"
#include "engine/ui/Widgets.h"

namespace engine {
class Camera;
}

namespace game {

class LodgeGallery final : public engine::Behaviour {
public:
    LodgeGallery();

    // Scene-set.
    engine::Ref<engine::GameObject> reticle;
    engine::Ref<engine::Camera> camera;
    engine::Ref<engine::GameObject> missed; // carries ffSelf: switches itself off again
    engine::Ref<engine::Label> score;

    int hits = 0;

    static constexpr float kReach = 200; // metres

    // How many targets show in the gallery's view (for the "IN VIEW" read-out).
    int targetsInView() const;

protected:
    void update() override;

private:
    void fire();
};

} // namespace game
