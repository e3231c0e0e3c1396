/*
 * Keeps images by name and checks each one before storing it, so a stored image has sides within
 * the limit and exactly four bytes per pixel. Lookups copy the name into a string for the map.
 */
#include "engine/render/Sprites.h"

#include "engine/core/Log.h"

namespace engine {

bool SpriteRegistry::add(std::string name, SpriteImage image) {
    if (name.empty()) {
        logError("sprites: refused a sprite without a name");
        return false;
    }
    if (image.width < 1 || image.height < 1 || image.width > kMaxSide || image.height > kMaxSide) {
        logError("sprites: \"{}\" is {} x {} pixels; sides must be 1..{}", name, image.width, image.height, kMaxSide);
        return false;
    }
    // A 2 x 3 image needs 24 bytes.
    const size_t expected = size_t(image.width) * size_t(image.height) * 4;
    if (image.rgba.size() != expected) {
        logError("sprites: \"{}\" has {} bytes of pixels, {} x {} needs {}", name, image.rgba.size(), image.width,
                 image.height, expected);
        return false;
    }
    Entry& e = m_entries[name];
    e.image = std::move(image);
    // One counter serves all names and is raised before use, so a replacement gets a new, higher
    // number and 0 stays free for unknown names.
    e.revision = ++m_counter;
    return true;
}

bool SpriteRegistry::contains(std::string_view name) const { return m_entries.count(std::string(name)) != 0; }

const SpriteImage* SpriteRegistry::find(std::string_view name) const {
    auto it = m_entries.find(std::string(name));
    if (it != m_entries.end()) return &it->second.image;
    // The insert succeeds once per name, which limits the warning to the first miss.
    if (m_warned.insert(std::string(name)).second) logWarning("sprites: no sprite named \"{}\"", name);
    return nullptr;
}

uint64_t SpriteRegistry::revision(std::string_view name) const {
    auto it = m_entries.find(std::string(name));
    return it == m_entries.end() ? 0 : it->second.revision;
}

} // namespace engine
