#pragma once
// Builders of common clips for procedural models made of named parts: a rifle's fire and reload,
// and a four-legged animal's walk, run, idle, eat, death and attack.
//
// Every builder takes the part names (paths below the animated object, "Body/Neck/Head" works) so
// content keeps its own. Tracks are relative to each part's rest pose (its pose when the player
// first finds it), so one clip fits any size of model: rotations turn a part about its own axes,
// positions move it in its parent's space. Axes are the engine's: +z forward, +y up, +x right; a
// positive turn about +x pitches a part's front down. Parts left empty ("") are not animated.
// No builder drives the animated object itself: its pose belongs to whatever moves the animal.
// Bad numbers (a length that is not > 0, a non-finite amount) are logged and replaced by the
// default.
#include <memory>
#include <string>

#include "engine/anim/Anim.h"

namespace engine {

// ---- rifles -----------------------------------------------------------------------------------

struct RifleFireClipDesc {
    std::string name = "Fire";
    std::string body = "Body";  // kicks back and climbs
    std::string bolt = "Bolt";  // cycles back and forward
    float length = 0.35f;       // seconds
    float kickBack = 0.05f;     // metres along -z at the peak (0.04 s in)
    float climbDegrees = 6;     // muzzle rise at the peak
    float boltTravel = 0.04f;   // metres along -z
};
// WrapMode::Once: ends at rest.
std::shared_ptr<AnimationClip> makeRifleFireClip(const RifleFireClipDesc& desc = {});

struct RifleReloadClipDesc {
    std::string name = "Reload";
    std::string body = "Body";         // tilts and dips while the magazine is changed
    std::string magazine = "Magazine"; // drops out and comes back
    std::string bolt = "Bolt";         // racked near the end
    float length = 1.4f;               // seconds
    float tiltDegrees = 25;            // roll about the rifle's forward axis
    float dip = 0.04f;                 // metres the body drops along -y
    float magazineDrop = 0.12f;        // metres along -y
    float boltTravel = 0.06f;          // metres along -z
};
// WrapMode::Once: ends at rest.
std::shared_ptr<AnimationClip> makeRifleReloadClip(const RifleReloadClipDesc& desc = {});

// ---- four-legged animals ----------------------------------------------------------------------

struct QuadrupedParts {
    std::string body = "Body";
    std::string neck = "Neck";
    std::string head = "Head";
    std::string legFL = "LegFL"; // front left
    std::string legFR = "LegFR";
    std::string legBL = "LegBL"; // back left
    std::string legBR = "LegBR";
};

enum class Gait : uint8_t {
    Walk,   // one leg after another: back left, front left, back right, front right
    Trot,   // diagonal pairs together
    Gallop, // front pair, then back pair
};

struct GaitClipDesc {
    std::string name = "Walk";
    QuadrupedParts parts{};
    Gait gait = Gait::Walk;
    float cycleSeconds = 1.0f; // one full stride; the clip's length
    float swingDegrees = 20;   // each leg swings this far either side of rest, about its x axis
    float bobHeight = 0.03f;   // body rise and fall, metres
    float pitchDegrees = 2;    // body rocking fore and aft
    float nodDegrees = 4;      // neck nod
    int keysPerCycle = 12;     // samples of each curve per stride, 4..64
};
// WrapMode::Loop.
std::shared_ptr<AnimationClip> makeGaitClip(const GaitClipDesc& desc);
// A calm walk, and a gallop of twice the pace with longer strides.
std::shared_ptr<AnimationClip> makeWalkClip(const QuadrupedParts& parts = {}, std::string name = "Walk");
std::shared_ptr<AnimationClip> makeRunClip(const QuadrupedParts& parts = {}, std::string name = "Run");

struct IdleClipDesc {
    std::string name = "Idle";
    QuadrupedParts parts{};
    float length = 4;          // seconds
    float breathe = 0.015f;    // body swell, fraction of its size
    float lookDegrees = 12;    // head turn to one side and the other, about y
    float nodDegrees = 3;      // neck nod
};
// WrapMode::Loop; holds the legs at rest.
std::shared_ptr<AnimationClip> makeIdleClip(const IdleClipDesc& desc = {});

struct EatClipDesc {
    std::string name = "Eat";
    QuadrupedParts parts{};
    float length = 2;            // seconds: head down, graze, head up
    float neckDownDegrees = 60;  // about the neck's x axis
    float nibbleDegrees = 8;     // head bobs while grazing
};
// WrapMode::Loop; holds the legs at rest.
std::shared_ptr<AnimationClip> makeEatClip(const EatClipDesc& desc = {});

struct DeathClipDesc {
    std::string name = "Death";
    QuadrupedParts parts{};
    std::string rollPart = "Body"; // the part that rolls over (a pivot that carries the model)
    float length = 1.2f;           // seconds
    float rollDegrees = 90;        // about the roll part's forward axis, onto its side
    float sink = 0;                // metres the roll part drops along its parent's -y
    float legFoldDegrees = 25;     // front legs forward, back legs back
    float neckDropDegrees = 30;    // head falls
};
// WrapMode::ClampForever: holds the fallen pose.
std::shared_ptr<AnimationClip> makeDeathClip(const DeathClipDesc& desc = {});

struct AttackClipDesc {
    std::string name = "Attack";
    QuadrupedParts parts{};
    float length = 0.8f;         // seconds
    float lunge = 0.25f;         // metres the neck strikes forward along +z
    float rearDegrees = 12;      // head lifts before the strike
    float biteDegrees = 20;      // head snaps down at the strike
    float leanDegrees = 6;       // body leans into it
};
// WrapMode::Once: wind-up, strike at 45 %, back to rest.
std::shared_ptr<AnimationClip> makeAttackClip(const AttackClipDesc& desc = {});

} // namespace engine
