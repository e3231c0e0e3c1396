/*
 * Fills the sprite store of the engine's RenderWorld, then registers the showcase.
 */
#include "content/art/Art.h"

#include "engine/render/RenderWorld.h"

namespace art {

void registerArt(engine::Engine& engine) {
    registerSprites(engine.subsystem<engine::RenderWorld>().sprites());
    registerShowcase(engine);
}

} // namespace art
