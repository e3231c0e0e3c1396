/*
 * Maps animal kinds to art species, hands out materials shared by name, and builds the names of
 * hit zone objects. The two material functions keep separate caches, which hold their materials
 * until the program ends.
 */
#include "content/scenes/Models.h"

#include <unordered_map>

namespace content {

art::Species speciesOf(AnimalKind kind, int environment) {
    switch (kind) {
    case AnimalKind::Deer:
        return art::Species::Deer;
    case AnimalKind::Herd:
    case AnimalKind::HerdRunner:
        // The desert's herds are horned plant eaters; elsewhere bison.
        return environment == 2 ? art::Species::Triceratops : art::Species::Bison;
    case AnimalKind::Raptor:
    case AnimalKind::RaptorWalker:
        return art::Species::Raptor;
    case AnimalKind::Rex:
        return art::Species::Rex;
    }
    // Reached only by a value outside the listed kinds, which then looks like a deer.
    return art::Species::Deer;
}

// The colour counts only on the first call for a name; later calls get that same material,
// whatever colour they pass.
engine::MaterialPtr litMaterial(const std::string& name, engine::Color color) {
    // Shared by name, so a scene of many objects draws with few materials.
    static std::unordered_map<std::string, engine::MaterialPtr> cache;
    auto& slot = cache[name];
    if (!slot) slot = std::make_shared<engine::Material>(engine::MaterialDesc{.name = name, .color = color});
    return slot;
}

// The same name may also exist as a lit material, since the caches don't mix.
engine::MaterialPtr unlitMaterial(const std::string& name, engine::Color color) {
    static std::unordered_map<std::string, engine::MaterialPtr> cache;
    auto& slot = cache[name];
    if (!slot)
        slot = std::make_shared<engine::Material>(
            engine::MaterialDesc{.name = name, .shader = engine::ShaderKind::Unlit, .color = color});
    return slot;
}

std::string zoneObjectName(const std::string& tag) { return (tag == "Target" ? std::string("Body") : tag) + "Zone"; }

} // namespace content
