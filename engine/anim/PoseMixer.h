#pragma once
// Internal to engine/anim: the part bindings of one player and the weighted mix of clip samples
// into their local poses. Not for game code.
#include <span>
#include <string>
#include <vector>

#include "engine/anim/Anim.h"

namespace engine::anim_detail {

// One clip at one clip time and weight, with the part index of each of its tracks.
struct ClipSample {
    const AnimationClip* clip;
    const std::vector<int>* bindings;
    float localTime;
    float weight;
};

class PoseMixer {
public:
    // Fills `out` with the part index of each track of `clip`, adding parts not yet known.
    void bindClip(const AnimationClip& clip, std::vector<int>& out);
    int partCount() const { return static_cast<int>(m_parts.size()); }

    // Mixes the samples (weights > 0) and writes the driven channels of the parts below `owner`.
    // `who` names the player in warnings.
    void apply(std::span<const ClipSample> samples, GameObject& owner, const AnimatedComponent& who);
    // Reusable storage for a player's samples of one frame.
    std::vector<ClipSample>& scratch() { return m_scratch; }
    // The samples of the latest frame whose pose was held back off screen.
    std::vector<ClipSample>& held() { return m_held; }

private:
    struct Part {
        std::string path{};
        Ref<GameObject> object{};
        Transform* cached = nullptr; // the part's transform as of cachedEpoch
        uint64_t cachedEpoch = 0;     // GameObject::destructionEpoch() when it was resolved
        Vec3 restPosition{0};
        Quat restRotation{1, 0, 0, 0};
        Vec3 restScale{1};
        bool missingReported = false;
    };
    struct Accum {
        Vec3 position{0};
        float positionWeight = 0;
        Quat rotation{1, 0, 0, 0};
        float rotationWeight = 0;
        Vec3 scale{0};
        float scaleWeight = 0;
        Transform* transform = nullptr;
        bool resolved = false;
    };
    Transform* resolve(int index, GameObject& owner, const AnimationClip& clip, const AnimatedComponent& who);

    std::vector<Part> m_parts{};
    std::vector<Accum> m_accum{}; // per part, reused each frame
    std::vector<ClipSample> m_scratch{};
    std::vector<ClipSample> m_held{};
};

} // namespace engine::anim_detail
