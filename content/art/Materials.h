#pragma once
// The few shared materials of the game's art. Colour lives in the mesh vertices, so every model
// that shares a material draws in one instanced call per mesh.
#include "engine/render/Mesh.h"

namespace art {

enum class Look {
    Solid,    // lit, opaque: animals, rifles, rocks, trunks, the pickup
    Foliage,  // lit, both faces, sways in the wind: leaves, needles, grass
    Glass,    // lit, see-through: windows, scope lenses
    Glow,     // unlit and additive: lamps, muzzle flash
};

// One shared material per look (made on first use; valid for the life of the process).
const engine::MaterialPtr& material(Look look);

} // namespace art
