/*
 * Builds ready-made clips for rifles and four-legged animals from a few amounts. Each maker
 * replaces unusable amounts with defaults, creates a clip and places keys through a Builder, which
 * takes times as fractions of the length and values as offsets from the part's rest pose. The same
 * motion therefore fits models with different rest poses, and changing the length stretches most
 * timings with it. Parts with an empty name get no keys.
 */
#include "engine/anim/ProceduralClips.h"

#include <cmath>
#include <numbers>

#include "engine/core/Log.h"

namespace engine {

namespace {

constexpr float kTau = 2 * std::numbers::pi_v<float>;

// A clip amount: finite (and, for lengths, above 0), else the default with a log line.
float checked(std::string_view clip, std::string_view field, float value, float fallback, bool positive) {
    // A length must be above 0, while other amounts may be 0 or negative, which flattens or
    // reverses the motion. A length of -1 for the rifle fire clip, for example, is logged and
    // becomes 0.35.
    if (std::isfinite(value) && (!positive || value > 0)) return value;
    logError("procedural clip '{}': {} = {} is not usable; using {}", clip, field, value, fallback);
    return fallback;
}

Quat turn(Vec3 axis, float degrees) { return glm::angleAxis(glm::radians(degrees), axis); }

// Keys on a relative track. Part names left empty are skipped.
struct Builder {
    // Borrowed, so the Builder must not outlive the clip.
    AnimationClip& clip;
    // Must equal the clip's own length, or the key at fraction 1 would miss the clip's end.
    float length;

    // Fractions run from 0 to 1: 0.25 in a 2 s clip puts the key at 0.5 s. The part is marked
    // relative with each key, so callers cannot forget it and the value reads as an offset.
    void position(const std::string& part, float fraction, Vec3 offset, Interpolation i = Interpolation::Smooth) {
        if (part.empty()) return;
        clip.positionKey(part, fraction * length, offset, i).setRelative(part);
    }
    void rotation(const std::string& part, float fraction, Quat offset, Interpolation i = Interpolation::Smooth) {
        if (part.empty()) return;
        clip.rotationKey(part, fraction * length, offset, i).setRelative(part);
    }
    // Here the value is a factor on the rest scale, so 1 leaves the part as it is.
    void scale(const std::string& part, float fraction, Vec3 factor, Interpolation i = Interpolation::Smooth) {
        if (part.empty()) return;
        clip.scaleKey(part, fraction * length, factor, i).setRelative(part);
    }
    void pitch(const std::string& part, float fraction, float degrees, Interpolation i = Interpolation::Smooth) {
        rotation(part, fraction, turn(kRight, degrees), i);
    }
    // A constant rest pose, so cross-fades into this clip settle the part exactly.
    void rest(const std::string& part) { rotation(part, 0, Quat(1, 0, 0, 0), Interpolation::Step); }
};

std::shared_ptr<AnimationClip> newClip(const std::string& name, float length, WrapMode mode) {
    return AnimationClip::create({.name = name, .length = length, .wrapMode = mode});
}

} // namespace

// ---- rifles -----------------------------------------------------------------------------------

std::shared_ptr<AnimationClip> makeRifleFireClip(const RifleFireClipDesc& d) {
    const float len = checked(d.name, "length", d.length, 0.35f, true);
    auto clip = newClip(d.name, len, WrapMode::Once);
    Builder b{*clip, len};
    const float kick = checked(d.name, "kickBack", d.kickBack, 0.05f, false);
    const float climb = checked(d.name, "climbDegrees", d.climbDegrees, 6, false);
    const float bolt = checked(d.name, "boltTravel", d.boltTravel, 0.04f, false);
    // Aims at 0.04 s but no later than 30 % of the clip: 0.35 s gives about 0.11, while 0.1 s
    // would give 0.4 and is held to 0.3. That keeps this key ahead of the one at 1.
    const float peak = std::min(0.04f / len, 0.3f); // the kick is sharp whatever the clip's length

    b.position(d.body, 0, Vec3(0), Interpolation::Linear);
    b.position(d.body, peak, Vec3(0, 0, -kick));
    b.position(d.body, 1, Vec3(0));
    b.pitch(d.body, 0, 0, Interpolation::Linear);
    b.pitch(d.body, peak, -climb);
    b.pitch(d.body, 1, 0);

    // The bolt is fully back at 30 % and home at 70 %. The equal keys at 0.7 and 1 keep it still
    // while the body finishes its recovery.
    b.position(d.bolt, 0, Vec3(0), Interpolation::Linear);
    b.position(d.bolt, 0.3f, Vec3(0, 0, -bolt), Interpolation::Linear);
    b.position(d.bolt, 0.7f, Vec3(0));
    b.position(d.bolt, 1, Vec3(0));
    return clip;
}

std::shared_ptr<AnimationClip> makeRifleReloadClip(const RifleReloadClipDesc& d) {
    const float len = checked(d.name, "length", d.length, 1.4f, true);
    auto clip = newClip(d.name, len, WrapMode::Once);
    Builder b{*clip, len};
    const float tilt = checked(d.name, "tiltDegrees", d.tiltDegrees, 25, false);
    const float dip = checked(d.name, "dip", d.dip, 0.04f, false);
    const float drop = checked(d.name, "magazineDrop", d.magazineDrop, 0.12f, false);
    const float bolt = checked(d.name, "boltTravel", d.boltTravel, 0.06f, false);

    // Tilt in, hold while the magazine is changed and the bolt racked, tilt back.
    const Quat tilted = turn(kForward, tilt);
    // Two equal keys make a hold. At 1.4 s the rifle is tilted from 0.28 s to 1.12 s, and the
    // magazine and bolt moves below have to fit between these times.
    b.rotation(d.body, 0, Quat(1, 0, 0, 0));
    b.rotation(d.body, 0.2f, tilted);
    b.rotation(d.body, 0.8f, tilted);
    b.rotation(d.body, 1, Quat(1, 0, 0, 0));
    b.position(d.body, 0, Vec3(0));
    b.position(d.body, 0.2f, Vec3(0, -dip, 0));
    b.position(d.body, 0.8f, Vec3(0, -dip, 0));
    b.position(d.body, 1, Vec3(0));

    // The magazine stays put until the tilt is complete, is fully down from 0.35 to 0.45 and is
    // seated again at 0.6.
    b.position(d.magazine, 0, Vec3(0));
    b.position(d.magazine, 0.2f, Vec3(0));
    b.position(d.magazine, 0.35f, Vec3(0, -drop, 0));
    b.position(d.magazine, 0.45f, Vec3(0, -drop, 0));
    b.position(d.magazine, 0.6f, Vec3(0));
    b.position(d.magazine, 1, Vec3(0));

    // Racking starts at 0.62, just after the magazine is seated, and ends at 0.76, before the
    // rifle tilts back at 0.8.
    b.position(d.bolt, 0, Vec3(0));
    b.position(d.bolt, 0.62f, Vec3(0));
    b.position(d.bolt, 0.7f, Vec3(0, 0, -bolt), Interpolation::Linear);
    b.position(d.bolt, 0.76f, Vec3(0));
    b.position(d.bolt, 1, Vec3(0));
    return clip;
}

// ---- four-legged animals ----------------------------------------------------------------------

std::shared_ptr<AnimationClip> makeGaitClip(const GaitClipDesc& d) {
    const float len = checked(d.name, "cycleSeconds", d.cycleSeconds, 1, true);
    auto clip = newClip(d.name, len, WrapMode::Loop);
    Builder b{*clip, len};
    const float swing = checked(d.name, "swingDegrees", d.swingDegrees, 20, false);
    const float bob = checked(d.name, "bobHeight", d.bobHeight, 0.03f, false);
    const float rock = checked(d.name, "pitchDegrees", d.pitchDegrees, 2, false);
    const float nod = checked(d.name, "nodDegrees", d.nodDegrees, 4, false);
    int keys = d.keysPerCycle;
    // The count is replaced, not clamped: 100 becomes 12, not 64.
    if (keys < 4 || keys > 64) {
        logError("procedural clip '{}': keysPerCycle = {} is outside 4..64; using 12", d.name, keys);
        keys = 12;
    }

    // Phase of each leg in the stride (fractions of a cycle), and body beats per stride.
    float fl = 0, fr = 0, bl = 0, br = 0;
    // Must stay a whole number, or the body and neck would not return to their starting pose at
    // the end of the loop.
    int beats = 2;
    switch (d.gait) {
    // A phase is added to the angle, so a larger one puts the leg further ahead. In the walk the
    // legs are a quarter cycle apart; the trot pairs diagonal legs; the gallop pairs front and
    // back legs with a small lag and one body beat per stride.
    case Gait::Walk: bl = 0, fl = 0.25f, br = 0.5f, fr = 0.75f; break;
    case Gait::Trot: fl = 0, br = 0, fr = 0.5f, bl = 0.5f; break;
    case Gait::Gallop: fl = 0, fr = 0.1f, bl = 0.5f, br = 0.6f, beats = 1; break;
    }
    const QuadrupedParts& p = d.parts;
    // The last key repeats the first, so the loop closes without a jump.
    for (int i = 0; i <= keys; ++i) {
        // With 12 keys the loop places 13, at 0, 1/12 and so on up to exactly 1.
        const float f = static_cast<float>(i) / static_cast<float>(keys);
        const float a = kTau * f;
        auto leg = [&](const std::string& part, float phase) {
            b.pitch(part, f, swing * std::sin(a + kTau * phase), Interpolation::Linear);
        };
        leg(p.legFL, fl);
        leg(p.legFR, fr);
        leg(p.legBL, bl);
        leg(p.legBR, br);
        const float beat = static_cast<float>(beats) * a;
        // 1 - cos runs from 0 to 2, so half of it lifts the body between 0 and the bob height and
        // not below rest. With two beats and 0.03 the body is 0.03 up at a quarter of the stride.
        b.position(p.body, f, Vec3(0, bob * 0.5f * (1 - std::cos(beat)), 0), Interpolation::Linear);
        b.pitch(p.body, f, rock * std::sin(beat), Interpolation::Linear);
        // Adding half of pi puts the neck a quarter beat ahead of the body pitch, so it is at full
        // nod when the body passes level.
        b.pitch(p.neck, f, nod * std::sin(beat + 0.5f * std::numbers::pi_v<float>), Interpolation::Linear);
    }
    return clip;
}

std::shared_ptr<AnimationClip> makeWalkClip(const QuadrupedParts& parts, std::string name) {
    return makeGaitClip({.name = std::move(name), .parts = parts, .gait = Gait::Walk});
}

std::shared_ptr<AnimationClip> makeRunClip(const QuadrupedParts& parts, std::string name) {
    // Fields left out keep the defaults of the description. The names must follow the order in
    // which the struct declares them.
    return makeGaitClip({.name = std::move(name),
                         .parts = parts,
                         .gait = Gait::Gallop,
                         .cycleSeconds = 0.5f,
                         .swingDegrees = 38,
                         .bobHeight = 0.08f,
                         .pitchDegrees = 6,
                         .nodDegrees = 8});
}

std::shared_ptr<AnimationClip> makeIdleClip(const IdleClipDesc& d) {
    const float len = checked(d.name, "length", d.length, 4, true);
    auto clip = newClip(d.name, len, WrapMode::Loop);
    Builder b{*clip, len};
    const float breathe = checked(d.name, "breathe", d.breathe, 0.015f, false);
    const float look = checked(d.name, "lookDegrees", d.lookDegrees, 12, false);
    const float nod = checked(d.name, "nodDegrees", d.nodDegrees, 3, false);
    const QuadrupedParts& p = d.parts;

    // Breathing swells the body in y and z and leaves x alone: 0.015 gives a factor of 1.015.
    const Vec3 in(1), out(1, 1 + breathe, 1 + breathe);
    // Two breaths per loop, at rest at 0, 0.5 and 1 and full at 0.25 and 0.75. The keys go in out
    // of time order, so this depends on scaleKey() accepting that.
    for (float f : {0.0f, 0.5f, 1.0f}) b.scale(p.body, f, in);
    for (float f : {0.25f, 0.75f}) b.scale(p.body, f, out);

    // With 12 degrees the head turns to 12, holds from 0.25 to 0.4, swings to -6 at 0.7 and
    // returns to 0, so the loop closes.
    b.rotation(p.head, 0, Quat(1, 0, 0, 0));
    b.rotation(p.head, 0.25f, turn(kUp, look));
    b.rotation(p.head, 0.4f, turn(kUp, look));
    b.rotation(p.head, 0.7f, turn(kUp, -0.5f * look));
    b.rotation(p.head, 1, Quat(1, 0, 0, 0));

    b.pitch(p.neck, 0, 0);
    b.pitch(p.neck, 0.5f, nod);
    b.pitch(p.neck, 1, 0);

    // A cross-fade drops its old clip on the last frame. Legs without a track here would keep
    // their last blended angle from a walk, so they get a constant rest pose.
    for (const std::string* leg : {&p.legFL, &p.legFR, &p.legBL, &p.legBR}) b.rest(*leg);
    return clip;
}

std::shared_ptr<AnimationClip> makeEatClip(const EatClipDesc& d) {
    const float len = checked(d.name, "length", d.length, 2, true);
    auto clip = newClip(d.name, len, WrapMode::Loop);
    Builder b{*clip, len};
    const float down = checked(d.name, "neckDownDegrees", d.neckDownDegrees, 60, false);
    const float nibble = checked(d.name, "nibbleDegrees", d.nibbleDegrees, 8, false);
    const QuadrupedParts& p = d.parts;

    // The neck is down from 0.25 to 0.75, and the nibbles below are placed inside that span.
    b.pitch(p.neck, 0, 0);
    b.pitch(p.neck, 0.25f, down);
    b.pitch(p.neck, 0.75f, down);
    b.pitch(p.neck, 1, 0);

    b.pitch(p.head, 0, 0);
    b.pitch(p.head, 0.25f, 0);
    for (int i = 0; i < 3; ++i) {
        // Splits the half clip with the neck down into three equal slots and bites in the middle
        // of each: 0.333, 0.5 and 0.667. The head is level again at the end of each slot, the last
        // at 0.75, just as the neck starts to rise.
        const float f = 0.25f + 0.5f * (static_cast<float>(i) + 0.5f) / 3;
        b.pitch(p.head, f, nibble);
        b.pitch(p.head, f + 0.5f / 6, 0);
    }
    b.pitch(p.head, 1, 0);

    for (const std::string* leg : {&p.legFL, &p.legFR, &p.legBL, &p.legBR}) b.rest(*leg);
    return clip;
}

std::shared_ptr<AnimationClip> makeDeathClip(const DeathClipDesc& d) {
    const float len = checked(d.name, "length", d.length, 1.2f, true);
    // Holds the last frame, so the body stays down after the clip has ended.
    auto clip = newClip(d.name, len, WrapMode::ClampForever);
    Builder b{*clip, len};
    const float roll = checked(d.name, "rollDegrees", d.rollDegrees, 90, false);
    const float sink = checked(d.name, "sink", d.sink, 0, false);
    const float fold = checked(d.name, "legFoldDegrees", d.legFoldDegrees, 25, false);
    const float drop = checked(d.name, "neckDropDegrees", d.neckDropDegrees, 30, false);
    const QuadrupedParts& p = d.parts;

    // Legs buckle first, then the body goes over and settles.
    b.rotation(d.rollPart, 0, Quat(1, 0, 0, 0));
    // By 20 % of the clip just a tenth of the roll is done, 9 of 90 degrees, which leaves time for
    // the legs to give way. The rest follows by 75 %.
    b.rotation(d.rollPart, 0.2f, turn(kForward, 0.1f * roll));
    b.rotation(d.rollPart, 0.75f, turn(kForward, roll));
    b.rotation(d.rollPart, 1, turn(kForward, roll));
    b.position(d.rollPart, 0, Vec3(0));
    b.position(d.rollPart, 0.75f, Vec3(0, -sink, 0));
    b.position(d.rollPart, 1, Vec3(0, -sink, 0));

    // Front legs fold by the negative angle and back legs by the positive one, so the two pairs
    // swing in opposite directions. Both are done at 0.4, well before the roll.
    for (const std::string* leg : {&p.legFL, &p.legFR}) {
        b.pitch(*leg, 0, 0);
        b.pitch(*leg, 0.4f, -fold);
        b.pitch(*leg, 1, -fold);
    }
    for (const std::string* leg : {&p.legBL, &p.legBR}) {
        b.pitch(*leg, 0, 0);
        b.pitch(*leg, 0.4f, fold);
        b.pitch(*leg, 1, fold);
    }
    b.pitch(p.neck, 0, 0);
    b.pitch(p.neck, 0.6f, drop);
    b.pitch(p.neck, 1, drop);
    return clip;
}

std::shared_ptr<AnimationClip> makeAttackClip(const AttackClipDesc& d) {
    const float len = checked(d.name, "length", d.length, 0.8f, true);
    auto clip = newClip(d.name, len, WrapMode::Once);
    Builder b{*clip, len};
    const float lunge = checked(d.name, "lunge", d.lunge, 0.25f, false);
    const float rear = checked(d.name, "rearDegrees", d.rearDegrees, 12, false);
    const float bite = checked(d.name, "biteDegrees", d.biteDegrees, 20, false);
    const float lean = checked(d.name, "leanDegrees", d.leanDegrees, 6, false);
    const QuadrupedParts& p = d.parts;

    // Wind up (neck draws back, head lifts), strike at 45 %, recover.
    b.position(p.neck, 0, Vec3(0));
    b.position(p.neck, 0.3f, Vec3(0, 0, -0.3f * lunge));
    b.position(p.neck, 0.45f, Vec3(0, 0, lunge), Interpolation::Linear);
    b.position(p.neck, 0.6f, Vec3(0, 0, lunge));
    b.position(p.neck, 1, Vec3(0));

    // Uses the same times as the neck so that the bite lands with the lunge; moving one strike key
    // means moving the others.
    b.pitch(p.head, 0, 0);
    b.pitch(p.head, 0.3f, -rear);
    b.pitch(p.head, 0.45f, bite, Interpolation::Linear);
    b.pitch(p.head, 0.6f, bite);
    b.pitch(p.head, 1, 0);

    // The body leans back by half the amount, then fully forward at the strike. It has no hold, so
    // it begins to recover while the neck is still extended.
    b.pitch(p.body, 0, 0);
    b.pitch(p.body, 0.3f, -0.5f * lean);
    b.pitch(p.body, 0.45f, lean);
    b.pitch(p.body, 1, 0);
    return clip;
}

} // namespace engine
