// The numeric key codes of scene data and settings, and the keys they stand for.
#include <gtest/gtest.h>

#include "engine/input/KeyCodes.h"

using namespace engine;

namespace {

// Each pair is checked both ways. Letters, digits and control keys use their ASCII values, with
// letters in lower case: D is 100, the code of 'd'.
TEST(KeyCodes, TheStepKeysOfASlideShowAndTheirNeighbours) {
    const std::pair<int, Key> cases[] = {
        {100, Key::D},    {97, Key::A},       {122, Key::Z},     {275, Key::Right},   {276, Key::Left},
        {273, Key::Up},   {274, Key::Down},   {32, Key::Space},  {27, Key::Escape},   {13, Key::Enter},
        {8, Key::Backspace}, {48, Key::Num0}, {57, Key::Num9},   {282, Key::F1},      {293, Key::F12},
        {304, Key::LeftShift}, {306, Key::LeftCtrl}, {127, Key::Delete}, {45, Key::Minus},
    };
    for (auto [code, key] : cases) {
        EXPECT_EQ(keyFromCode(code), key) << code;
        EXPECT_EQ(keyCode(key), code) << keyName(key);
    }
}

TEST(KeyCodes, CodesWithoutAnEngineKeyAreUnknownAndNeverDown) {
    // 65 and 90 are ASCII 'A' and 'Z', which map to no key because letters are known by their
    // lower-case codes alone.
    for (int code : {-1, 0, 65, 90, 256, 271, 323, 350, 1000}) EXPECT_EQ(keyFromCode(code), Key::Unknown) << code;
    EXPECT_EQ(keyCode(Key::Unknown), -1);
    Engine engine;
    Input& input = engine.subsystem<Input>();
    input.pushKey(Key::A, true);
    engine.step(1.0f / 60);
    EXPECT_TRUE(input.keyDown(keyFromCode(97)));
    EXPECT_FALSE(input.keyDown(keyFromCode(65))); // upper-case codes are not keys of their own
}

// Mapping back to the same key also rules out two keys sharing a code, since that code could
// return only one of them.
TEST(KeyCodes, EveryEngineKeyHasOneCodeThatMapsBack) {
    for (int k = 1; k < kKeyCount; ++k) {
        const Key key = static_cast<Key>(k);
        const int code = keyCode(key);
        ASSERT_GE(code, 0) << keyName(key);
        EXPECT_EQ(keyFromCode(code), key) << keyName(key);
    }
}

} // namespace
