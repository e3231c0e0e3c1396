/*
 * Hands out one shared material per look; all are made together on the first call and kept in
 * function statics, so models with the same look hold the same object.
 */
#include "content/art/Materials.h"

namespace art {

const engine::MaterialPtr& material(Look look) {
    using engine::MaterialDesc;
    using engine::ShaderKind;
    static const engine::MaterialPtr solid =
        std::make_shared<engine::Material>(MaterialDesc{.name = "art/solid"});
    static const engine::MaterialPtr foliage = std::make_shared<engine::Material>(
        MaterialDesc{.name = "art/foliage", .doubleSided = true, .wind = 1});
    static const engine::MaterialPtr glass = std::make_shared<engine::Material>(
        MaterialDesc{.name = "art/glass", .shader = ShaderKind::Transparent, .color = {0.6f, 0.75f, 0.85f, 0.45f}});
    static const engine::MaterialPtr glow = std::make_shared<engine::Material>(
        MaterialDesc{.name = "art/glow", .shader = ShaderKind::Additive, .color = {1, 0.85f, 0.5f, 1}});
    switch (look) {
    case Look::Solid: return solid;
    case Look::Foliage: return foliage;
    case Look::Glass: return glass;
    case Look::Glow: return glow;
    }
    // Reached only by a value outside the enum, which then draws as solid.
    return solid;
}

} // namespace art
