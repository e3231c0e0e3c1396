#pragma once
// What the three glide rigs (CamLerp, CamLerp1, CamLerpArray) share: each frame the camera moves
// from where it is toward the target viewpoint by the factor `t`, which grows by frame time /
// `time2reach` (game clock): positions along the great arc about the world origin with the length
// changing linearly, orientations along the shorter arc. Starting from where the camera is, it
// eases in slowly and sits exactly on the viewpoint once `t` reaches 1.
//
// A target index outside the viewpoints holds the camera where it is (logged once per index).
#include "engine/core/Behaviour.h"

namespace game {

// A base only (abstract, its constructor protected): scenes place CamLerp, CamLerp1 or CamLerpArray.
class GlideRig : public engine::Behaviour {
public:
    float t = 0;
    float time2reach = 5;
    int num = 0;

    virtual int viewpointCount() const = 0;
    // The viewpoint at `n`, or nullptr when there is none there.
    virtual engine::Transform* viewpoint(int n) const = 0;

protected:
    GlideRig() = default;
    void update() override;

    // The next and previous buttons and GetNextPosition of the rigs with viewpoint children.
    void stepNext();
    void stepPrevious();
    engine::Transform* nextPosition();
    // Child `n` of `parent`, or nullptr.
    static engine::Transform* childViewpoint(const engine::Ref<engine::GameObject>& parent, int n);
    static int childCount(const engine::Ref<engine::GameObject>& parent);

private:
    int m_reportedIndex = -1;
    bool m_reported = false;
};

} // namespace game
