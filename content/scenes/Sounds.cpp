/*
 * Hands out sound clips by name, building each on first request and keeping it in a function-level
 * cache for the rest of the run.
 */
#include "content/scenes/Sounds.h"

#include <map>
#include <string>

#include "content/sound/Sounds.h"
#include "engine/core/Log.h"

namespace content {

std::shared_ptr<const engine::AudioClip> soundEffect(std::string_view name) {
    static std::map<std::string, std::shared_ptr<const engine::AudioClip>, std::less<>> cache;
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    auto clip = sound::makeClip(name);
    // Failures aren't cached, so an unknown name is retried and logged on every call.
    if (!clip) {
        engine::logError("no sound effect named \"{}\"", name);
        return nullptr;
    }
    cache.emplace(std::string(name), clip);
    return clip;
}

} // namespace content
