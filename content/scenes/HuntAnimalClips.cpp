/*
 * Keeps two function-local maps that live until the process ends; each call builds a key, looks it
 * up and makes the object only on a miss, so equal keys get the same object.
 */
#include "content/scenes/HuntAnimalClips.h"

#include <map>
#include <tuple>

namespace content {

engine::ClipPtr sharedAnimalClip(art::Species species, std::string_view name, const std::string& prefix) {
    // Scene builds run on the game thread only.
    static std::map<std::tuple<art::Species, std::string, std::string>, engine::ClipPtr> clips;
    auto key = std::make_tuple(species, std::string(name), prefix);
    auto it = clips.find(key);
    if (it == clips.end()) it = clips.emplace(std::move(key), art::animalClip(species, name, prefix)).first;
    return it->second;
}

std::shared_ptr<const engine::AnimatorController> sharedAnimalController(
    AnimalKind kind, art::Species species, const std::string& prefix,
    const std::function<std::shared_ptr<engine::AnimatorController>()>& make) {
    static std::map<std::tuple<AnimalKind, art::Species, std::string>, std::shared_ptr<const engine::AnimatorController>>
        controllers;
    auto key = std::make_tuple(kind, species, prefix);
    auto it = controllers.find(key);
    // `make` runs on a miss only. A later call with the same key gets the first controller even if
    // its `make` differs, so whatever changes the result must be in the key.
    if (it == controllers.end()) it = controllers.emplace(std::move(key), make()).first;
    return it->second;
}

} // namespace content
