#pragma once
// What the screen tests share: an engine with the whole game registered, its window size set and a
// scene loaded, in a folder of its own; pictures read back from the renderer or a PNG; and the
// contrast measure of WCAG (relative luminance of linearised sRGB, (L1 + 0.05) / (L2 + 0.05)).
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/TestFolder.h"

#include "content/Scenes.h"
#include "content/art/Art.h"
#include "content/sound/Sounds.h"
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/RenderWorld.h"
#include "game/state/GameManager.h"
#include "game/state/GameReset.h"
#include "game/state/SavedKeys.h"

namespace screen_capture {

inline float linear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
inline float luminanceOf(const uint8_t* p) {
    return 0.2126f * linear(p[0] / 255.0f) + 0.7152f * linear(p[1] / 255.0f) + 0.0722f * linear(p[2] / 255.0f);
}
inline float contrast(float a, float b) { return (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f); }

// RGBA8 pixels, rows from the top; reads outside clamp to the edge.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* at(int x, int y) const {
        return &rgba[(size_t(std::clamp(y, 0, height - 1)) * width + std::clamp(x, 0, width - 1)) * 4];
    }
    static float median(std::vector<float> v) {
        std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
        return v[v.size() / 2];
    }
    // An empty picture when the file cannot be read as an image.
    static Picture load(const std::filesystem::path& png) {
        Picture p;
        int n = 0;
        unsigned char* data = stbi_load(png.string().c_str(), &p.width, &p.height, &n, 4);
        if (!data) return {};
        p.rgba.assign(data, data + size_t(p.width) * size_t(p.height) * 4);
        stbi_image_free(data);
        return p;
    }
};

// The game as a player starts it again (first start and name done), on `level`.
struct GameAtScreen {
    std::unique_ptr<engine::PrefStore> prefs = engine::makeMemoryPrefStore();
    std::unique_ptr<engine::Engine> engine;

    GameAtScreen(const std::filesystem::path& folder, int level) {
        prefs->setInt(game::SavedKeys::FirstTime, 1);
        prefs->setInt(game::SavedKeys::Privacy, 1);
        prefs->setString(game::SavedKeys::UserName, "Ana");
        prefs->setInt(game::SavedKeys::LevelUnlock, std::max(level, 1));
        game::GameManager::Instance().CurrentLevelNumber = level;
        engine = std::make_unique<engine::Engine>(engine::EngineDesc{.dataFolder = folder / "data", .randomSeed = 1, .prefs = prefs.get()});
    }
    // Registers the game, its art and sounds, sets the window size and loads `scene`.
    bool load(const std::string& scene, engine::Vec2 size) {
        if (!content::registerGame(*engine)) return false;
        art::registerArt(*engine);
        sound::registerSounds(engine->subsystem<engine::AudioSystem>().clips());
        engine->subsystem<engine::RenderWorld>().setScreenSize(int(size.x), int(size.y));
        engine->subsystem<engine::Input>().setScreenSize(size);
        return engine->loadScene(scene, true);
    }
};

// A parameterised screen test: offscreen video and silent audio, a folder of its own, the game's
// process-wide state reset before and after.
template <class Param> class ScreenTest : public ::testing::TestWithParam<Param> {
protected:
    explicit ScreenTest(std::string folderName) : m_folderName(std::move(folderName)) {}
    void SetUp() override {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
        ::setenv("ALSOFT_DRIVERS", "null", 0);
        folder = testing_support::testFolder(m_folderName);
        std::filesystem::create_directories(folder);
        game::resetProcess();
    }
    void TearDown() override {
        testing_support::removeTestFolder(folder);
        game::resetProcess();
    }
    std::filesystem::path folder;

private:
    std::string m_folderName;
};

} // namespace screen_capture
