/*
 * Moves a camera toward one of a set of viewpoints that the derived rig supplies. The step methods
 * only pick the index and set the progress back to 0; update does the moving on the following
 * frames, starting each blend from the camera's current pose.
 */
#include "game/driving/GlideRig.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace game {

void GlideRig::update() {
    const float dt = engine().clock().deltaTime();
    // With time2reach 5 a frame of 0.02 s adds 0.004; zero or less skips the division and goes
    // straight to 1.
    if (time2reach > 0) t += dt / time2reach;
    else t = 1;
    engine::Transform* target = viewpoint(num);
    if (!target) {
        if (!m_reported || m_reportedIndex != num)
            engine::logWarning("{} on '{}': no viewpoint {} ({} viewpoints); the camera stays where it is", typeName(),
                               gameObject().path(), num, viewpointCount());
        m_reported = true;
        m_reportedIndex = num;
        return;
    }
    engine::Transform& self = transform();
    self.setPositionAndRotation(engine::slerpPosition(self.position(), target->position(), t),
                                engine::slerpRotation(self.rotation(), target->rotation(), t));
}

void GlideRig::stepNext() {
    t = 0;
    // With 3 viewpoints index 2 stays 2; with none the upper limit is -1, so the outer max brings
    // it back to 0.
    num = std::max(0, std::min(num + 1, viewpointCount() - 1));
}

void GlideRig::stepPrevious() {
    t = 0;
    num = std::max(num - 1, 0);
}

engine::Transform* GlideRig::nextPosition() {
    t = 0;
    if (num >= viewpointCount() - 1) num = 0;
    return viewpoint(num);
}

engine::Transform* GlideRig::childViewpoint(const engine::Ref<engine::GameObject>& parent, int n) {
    if (!parent || n < 0 || n >= parent->transform().childCount()) return nullptr;
    return parent->child(n);
}

int GlideRig::childCount(const engine::Ref<engine::GameObject>& parent) { return parent ? parent->transform().childCount() : 0; }

} // namespace game
