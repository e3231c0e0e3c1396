#pragma once
// What the procedural model builders share: the mesh builder and its placements, the vector
// types and the looks (Materials.h), under the art namespace.
#include "content/art/Materials.h"
#include "engine/render/MeshShapes.h"
#include "engine/render/Renderers.h"

namespace art {

using engine::MeshBuilder;
using engine::MeshPtr;
using engine::place;
using engine::Vec3;
using engine::Vec4;

} // namespace art
