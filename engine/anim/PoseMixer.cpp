/*
 * Blends weighted clip samples into local transforms. Binding gives each track path a part index
 * shared by the clips of one player, which lets tracks from different clips meet in the same
 * accumulator. Each apply first gathers the samples per part, finding its transform on first use,
 * and then writes the results in a second pass. A clip must be bound before it is applied.
 */
#include "engine/anim/PoseMixer.h"

#include "engine/core/Assert.h"
#include "engine/core/Log.h"

namespace engine::anim_detail {

// Writes one index per track, in track order, which apply() relies on. Parts are only appended, so
// indexes handed out earlier stay valid when another clip is bound.
void PoseMixer::bindClip(const AnimationClip& clip, std::vector<int>& out) {
    out.clear();
    for (const PartTrack& track : clip.tracks()) {
        int index = -1;
        for (size_t i = 0; i < m_parts.size(); ++i)
            if (m_parts[i].path == track.path) {
                index = static_cast<int>(i);
                break;
            }
        if (index < 0) {
            index = static_cast<int>(m_parts.size());
            m_parts.push_back(Part{.path = track.path});
        }
        out.push_back(index);
    }
}

Transform* PoseMixer::resolve(int index, GameObject& owner, const AnimationClip& clip, const AnimatedComponent& who) {
    Part& part = m_parts[static_cast<size_t>(index)];
    // No object was destroyed since the part was found: it is still there (the usual case, at the
    // cost of one comparison instead of a handle lookup per part per frame).
    const uint64_t epoch = GameObject::destructionEpoch();
    if (part.cached && part.cachedEpoch == epoch) return part.cached;
    // A part marked destroyed is already gone from lookups; find its successor by path, if any.
    if (GameObject* o = part.object.get(); o && !o->isDestroyed()) {
        // Something was destroyed, but not this part, so just the cache is renewed. The rest pose
        // is kept: by now the transform may hold an animated pose, and relative tracks would build
        // on that.
        part.cached = &o->transform();
        part.cachedEpoch = epoch;
        return part.cached;
    }
    part.cached = nullptr;
    // An empty path means the owner itself. A part that is not found is searched for again on the
    // next apply, so one added later is picked up, while the warning is logged once per loss.
    Transform* t = part.path.empty() ? &owner.transform() : owner.transform().find(part.path);
    if (!t) {
        if (!part.missingReported)
            logWarning("{}: part '{}' of clip '{}' is not below it; that part is not animated", who.describe(),
                       part.path, clip.name());
        part.missingReported = true;
        part.object.reset();
        return nullptr;
    }
    part.object = &t->gameObject();
    part.cached = t;
    part.cachedEpoch = epoch;
    // The rest pose is read before apply() writes to this object. It is the base of relative
    // tracks and the filler for weights below 1.
    part.restPosition = t->localPosition();
    part.restRotation = t->localRotation();
    part.restScale = t->localScale();
    part.missingReported = false;
    return t;
}

void PoseMixer::apply(std::span<const ClipSample> samples, GameObject& owner, const AnimatedComponent& who) {
    m_accum.assign(m_parts.size(), Accum{});
    for (const ClipSample& s : samples) {
        if (!(s.weight > 0)) continue;
        const std::vector<PartTrack>& tracks = s.clip->tracks();
        WS_ASSERT(s.bindings->size() == tracks.size() && "clip bindings are stale");
        for (size_t i = 0; i < tracks.size(); ++i) {
            const PartTrack& track = tracks[i];
            const int p = (*s.bindings)[i];
            Accum& a = m_accum[static_cast<size_t>(p)];
            // The flag is separate from the pointer so that a missing part is also looked up just
            // once per apply.
            if (!a.resolved) {
                a.transform = resolve(p, owner, *s.clip, who);
                a.resolved = true;
            }
            if (!a.transform) continue;
            const Part& part = m_parts[static_cast<size_t>(p)];
            const float w = s.weight;
            if (!track.position.empty()) {
                Vec3 v = AnimationClip::sample(track.position, s.localTime);
                if (track.relativeToRest) v += part.restPosition;
                a.position += v * w;
                a.positionWeight += w;
            }
            if (!track.rotation.empty()) {
                Quat q = AnimationClip::sample(track.rotation, s.localTime);
                // The offset goes on the right, so it turns the part about its own resting axes.
                if (track.relativeToRest) q = part.restRotation * q;
                // Running weighted slerp: each new rotation gets its share of the weight so far.
                a.rotation = a.rotationWeight > 0 ? glm::slerp(a.rotation, q, w / (a.rotationWeight + w)) : q;
                // Added after the slerp, which needs the earlier sum. With weights 0.6 and 0.4 the
                // first rotation is taken whole and the second is blended in by 0.4 / 1.0.
                a.rotationWeight += w;
            }
            if (!track.scale.empty()) {
                Vec3 v = AnimationClip::sample(track.scale, s.localTime);
                if (track.relativeToRest) v *= part.restScale;
                a.scale += v * w;
                a.scaleWeight += w;
            }
        }
    }

    for (size_t p = 0; p < m_accum.size(); ++p) {
        const Accum& a = m_accum[p];
        if (!a.transform) continue;
        const Part& part = m_parts[p];
        // A channel with weight 0 is not written below, so other code can drive it.
        Transform& t = *a.transform;
        // Setting an unchanged value would still bump the transform's change stamp; a held pose
        // (ClampForever, a paused clock) must leave the renderer's caches alone.
        if (a.positionWeight > 0) {
            // A total below 1 is topped up from the rest pose: at weight 0.25 the result is a
            // quarter clip and three quarters rest.
            const Vec3 v = a.positionWeight >= 1 ? a.position / a.positionWeight
                                                 : a.position + part.restPosition * (1 - a.positionWeight);
            if (v != t.localPosition()) t.setLocalPosition(v);
        }
        if (a.rotationWeight > 0) {
            const Quat q = glm::normalize(a.rotationWeight >= 1 ? a.rotation
                                                                : glm::slerp(part.restRotation, a.rotation, a.rotationWeight));
            if (q != t.localRotation()) t.setLocalRotation(q);
        }
        if (a.scaleWeight > 0) {
            const Vec3 v = a.scaleWeight >= 1 ? a.scale / a.scaleWeight
                                              : a.scale + part.restScale * (1 - a.scaleWeight);
            if (v != t.localScale()) t.setLocalScale(v);
        }
    }
}

} // namespace engine::anim_detail
