#pragma once
// The render model of the engine, usable headless: cameras, mesh renderers and instances,
// materials, the sun, sky and fog, particle systems, the outline highlight, quality levels, and
// bounds and frustums. The GPU renderer (engine/render/gl) draws what the RenderWorld plans.
#include "engine/render/Bounds.h"
#include "engine/render/Camera.h"
#include "engine/render/Lighting.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshShapes.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Renderers.h"
#include "engine/render/Sprites.h"
