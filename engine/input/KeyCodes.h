#pragma once
// Numeric key codes of the classic desktop key enumeration (the numbers scene data and saved
// settings use: 8 Backspace, 13 Return, 27 Escape, 32 Space, 48-57 digits, 97-122 letters,
// 127 Delete, 273-276 Up/Down/Right/Left, 277-281 Insert/Home/End/PageUp/PageDown, 282-293
// F1-F12, 303-308 the shift, control and alt keys), and the engine's keys they stand for.
//
//   input.keyDown(engine::keyFromCode(275)); // Right Arrow
//
// Codes the engine has no key for (keypad, mouse buttons, joystick buttons) map to Key::Unknown,
// which is never down.
#include "engine/input/Input.h"

namespace engine {

constexpr Key keyFromCode(int code) {
    if (code >= 97 && code <= 122) return static_cast<Key>(static_cast<int>(Key::A) + (code - 97));
    if (code >= 48 && code <= 57) return static_cast<Key>(static_cast<int>(Key::Num0) + (code - 48));
    if (code >= 282 && code <= 293) return static_cast<Key>(static_cast<int>(Key::F1) + (code - 282));
    switch (code) {
    case 8: return Key::Backspace;
    case 9: return Key::Tab;
    case 13: return Key::Enter;
    case 27: return Key::Escape;
    case 32: return Key::Space;
    case 39: return Key::Apostrophe;
    case 44: return Key::Comma;
    case 45: return Key::Minus;
    case 46: return Key::Period;
    case 47: return Key::Slash;
    case 59: return Key::Semicolon;
    case 61: return Key::Equals;
    case 91: return Key::LeftBracket;
    case 92: return Key::Backslash;
    case 93: return Key::RightBracket;
    case 96: return Key::Grave;
    case 127: return Key::Delete;
    case 273: return Key::Up;
    case 274: return Key::Down;
    case 275: return Key::Right;
    case 276: return Key::Left;
    case 277: return Key::Insert;
    case 278: return Key::Home;
    case 279: return Key::End;
    case 280: return Key::PageUp;
    case 281: return Key::PageDown;
    case 303: return Key::RightShift;
    case 304: return Key::LeftShift;
    case 305: return Key::RightCtrl;
    case 306: return Key::LeftCtrl;
    case 307: return Key::RightAlt;
    case 308: return Key::LeftAlt;
    default: return Key::Unknown;
    }
}

// The code of a key; -1 for Key::Unknown and out-of-range values.
constexpr int keyCode(Key key) {
    for (int code = 0; code <= 308; ++code)
        if (keyFromCode(code) == key && key != Key::Unknown) return code;
    return -1;
}

} // namespace engine
