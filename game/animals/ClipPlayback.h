#pragma once
// Playing a scene-set clip by its name on a legacy animation component. The clip field is what the
// scene sets; a clip not yet on the component is added under its own name first, so the two cannot
// drift apart.
#include "engine/anim/Anim.h"
#include "engine/core/Log.h"

namespace game::animals {

enum class ClipStart { CrossFade, Play };

// False, with a log line on the first failure of `reported`, when there is no component or clip.
inline bool playClip(engine::Animation* anim, const engine::ClipPtr& clip, ClipStart how, float fadeSeconds,
                     bool& reported, const engine::Component& owner, const char* field) {
    if (!anim || !clip) {
        if (!reported)
            engine::logWarning("{} on '{}': {} cannot play ({})", owner.typeName(), owner.gameObject().path(),
                               field, anim ? "no clip set" : "no animation component");
        reported = true;
        return false;
    }
    if (!anim->hasClip(clip->name())) anim->addClip(clip);
    return how == ClipStart::Play ? anim->play(clip->name()) : anim->crossFade(clip->name(), fadeSeconds);
}

} // namespace game::animals
