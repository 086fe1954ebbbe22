// The physical keys of a PC keyboard, by place, with the names the desktop and the browser give
// them and the Windows virtual-key code a US layout sends for each. Both front ends read this
// one table, so a key types the same machine key in the window and in the page, whatever the
// active layout.
#pragma once

#include <cstdint>
#include <iterator>
#include <string_view>

namespace zemtar {

// Windows virtual-key codes, under their Windows names.
namespace vk {
enum : uint16_t {
  kVkBack = 0x08,
  kVkTab = 0x09,
  kVkClear = 0x0C,
  kVkReturn = 0x0D,
  kVkShift = 0x10,
  kVkControl = 0x11,
  kVkMenu = 0x12,
  kVkPause = 0x13,
  kVkCapital = 0x14,
  kVkEscape = 0x1B,
  kVkSpace = 0x20,
  kVkPrior = 0x21,
  kVkNext = 0x22,
  kVkEnd = 0x23,
  kVkHome = 0x24,
  kVkLeft = 0x25,
  kVkUp = 0x26,
  kVkRight = 0x27,
  kVkDown = 0x28,
  kVkSnapshot = 0x2C,
  kVkInsert = 0x2D,
  kVkDelete = 0x2E,
  kVkLWin = 0x5B,
  kVkRWin = 0x5C,
  kVkApps = 0x5D,
  kVkNumpad0 = 0x60,
  kVkMultiply = 0x6A,
  kVkAdd = 0x6B,
  kVkSubtract = 0x6D,
  kVkDecimal = 0x6E,
  kVkDivide = 0x6F,
  kVkF1 = 0x70,
  kVkNumLock = 0x90,
  kVkScroll = 0x91,
  kVkOem1 = 0xBA,       // ;:
  kVkOemPlus = 0xBB,    // =+
  kVkOemComma = 0xBC,   // ,<
  kVkOemMinus = 0xBD,   // -_
  kVkOemPeriod = 0xBE,  // .>
  kVkOem2 = 0xBF,       // /?
  kVkOem3 = 0xC0,       // `~
  kVkOem4 = 0xDB,       // [{
  kVkOem5 = 0xDC,       // \|
  kVkOem6 = 0xDD,       // ]}
  kVkOem7 = 0xDE,       // '"
  kVkOem102 = 0xE2,     // the extra key beside left Shift
};
}  // namespace vk

struct PhysicalKey {
  // X11 and Wayland's key code: the Linux input code plus 8.
  uint16_t xkb_keycode;
  // The browser's KeyboardEvent.code.
  const char* code;
  // What the key sends on a US layout.
  uint16_t vk;
  // The keypad's digit and dot keys type with Num Lock on and move the cursor with it off,
  // and Windows names them accordingly: this is the moving one (0 for every other key).
  uint16_t vk_num_lock_off;
};

inline constexpr PhysicalKey kPhysicalKeys[] = {
    // clang-format off
    {9, "Escape", vk::kVkEscape, 0},
    {10, "Digit1", '1', 0}, {11, "Digit2", '2', 0}, {12, "Digit3", '3', 0},
    {13, "Digit4", '4', 0}, {14, "Digit5", '5', 0}, {15, "Digit6", '6', 0},
    {16, "Digit7", '7', 0}, {17, "Digit8", '8', 0}, {18, "Digit9", '9', 0},
    {19, "Digit0", '0', 0},
    {20, "Minus", vk::kVkOemMinus, 0},
    {21, "Equal", vk::kVkOemPlus, 0},
    {22, "Backspace", vk::kVkBack, 0},
    {23, "Tab", vk::kVkTab, 0},
    {24, "KeyQ", 'Q', 0}, {25, "KeyW", 'W', 0}, {26, "KeyE", 'E', 0}, {27, "KeyR", 'R', 0},
    {28, "KeyT", 'T', 0}, {29, "KeyY", 'Y', 0}, {30, "KeyU", 'U', 0}, {31, "KeyI", 'I', 0},
    {32, "KeyO", 'O', 0}, {33, "KeyP", 'P', 0},
    {34, "BracketLeft", vk::kVkOem4, 0},
    {35, "BracketRight", vk::kVkOem6, 0},
    {36, "Enter", vk::kVkReturn, 0},
    {37, "ControlLeft", vk::kVkControl, 0},
    {38, "KeyA", 'A', 0}, {39, "KeyS", 'S', 0}, {40, "KeyD", 'D', 0}, {41, "KeyF", 'F', 0},
    {42, "KeyG", 'G', 0}, {43, "KeyH", 'H', 0}, {44, "KeyJ", 'J', 0}, {45, "KeyK", 'K', 0},
    {46, "KeyL", 'L', 0},
    {47, "Semicolon", vk::kVkOem1, 0},
    {48, "Quote", vk::kVkOem7, 0},
    {49, "Backquote", vk::kVkOem3, 0},
    {50, "ShiftLeft", vk::kVkShift, 0},
    {51, "Backslash", vk::kVkOem5, 0},
    {52, "KeyZ", 'Z', 0}, {53, "KeyX", 'X', 0}, {54, "KeyC", 'C', 0}, {55, "KeyV", 'V', 0},
    {56, "KeyB", 'B', 0}, {57, "KeyN", 'N', 0}, {58, "KeyM", 'M', 0},
    {59, "Comma", vk::kVkOemComma, 0},
    {60, "Period", vk::kVkOemPeriod, 0},
    {61, "Slash", vk::kVkOem2, 0},
    {62, "ShiftRight", vk::kVkShift, 0},
    {63, "NumpadMultiply", vk::kVkMultiply, 0},
    {64, "AltLeft", vk::kVkMenu, 0},
    {65, "Space", vk::kVkSpace, 0},
    {66, "CapsLock", vk::kVkCapital, 0},
    {67, "F1", vk::kVkF1, 0}, {68, "F2", vk::kVkF1 + 1, 0}, {69, "F3", vk::kVkF1 + 2, 0},
    {70, "F4", vk::kVkF1 + 3, 0}, {71, "F5", vk::kVkF1 + 4, 0}, {72, "F6", vk::kVkF1 + 5, 0},
    {73, "F7", vk::kVkF1 + 6, 0}, {74, "F8", vk::kVkF1 + 7, 0}, {75, "F9", vk::kVkF1 + 8, 0},
    {76, "F10", vk::kVkF1 + 9, 0},
    {77, "NumLock", vk::kVkNumLock, 0},
    {78, "ScrollLock", vk::kVkScroll, 0},
    {79, "Numpad7", vk::kVkNumpad0 + 7, vk::kVkHome},
    {80, "Numpad8", vk::kVkNumpad0 + 8, vk::kVkUp},
    {81, "Numpad9", vk::kVkNumpad0 + 9, vk::kVkPrior},
    {82, "NumpadSubtract", vk::kVkSubtract, 0},
    {83, "Numpad4", vk::kVkNumpad0 + 4, vk::kVkLeft},
    {84, "Numpad5", vk::kVkNumpad0 + 5, vk::kVkClear},
    {85, "Numpad6", vk::kVkNumpad0 + 6, vk::kVkRight},
    {86, "NumpadAdd", vk::kVkAdd, 0},
    {87, "Numpad1", vk::kVkNumpad0 + 1, vk::kVkEnd},
    {88, "Numpad2", vk::kVkNumpad0 + 2, vk::kVkDown},
    {89, "Numpad3", vk::kVkNumpad0 + 3, vk::kVkNext},
    {90, "Numpad0", vk::kVkNumpad0, vk::kVkInsert},
    {91, "NumpadDecimal", vk::kVkDecimal, vk::kVkDelete},
    {94, "IntlBackslash", vk::kVkOem102, 0},
    {95, "F11", vk::kVkF1 + 10, 0},
    {96, "F12", vk::kVkF1 + 11, 0},
    {104, "NumpadEnter", vk::kVkReturn, 0},
    {105, "ControlRight", vk::kVkControl, 0},
    {106, "NumpadDivide", vk::kVkDivide, 0},
    {107, "PrintScreen", vk::kVkSnapshot, 0},
    {108, "AltRight", vk::kVkMenu, 0},
    {110, "Home", vk::kVkHome, 0},
    {111, "ArrowUp", vk::kVkUp, 0},
    {112, "PageUp", vk::kVkPrior, 0},
    {113, "ArrowLeft", vk::kVkLeft, 0},
    {114, "ArrowRight", vk::kVkRight, 0},
    {115, "End", vk::kVkEnd, 0},
    {116, "ArrowDown", vk::kVkDown, 0},
    {117, "PageDown", vk::kVkNext, 0},
    {118, "Insert", vk::kVkInsert, 0},
    {119, "Delete", vk::kVkDelete, 0},
    {127, "Pause", vk::kVkPause, 0},
    {133, "MetaLeft", vk::kVkLWin, 0},
    {134, "MetaRight", vk::kVkRWin, 0},
    {135, "ContextMenu", vk::kVkApps, 0},
    // clang-format on
};

inline constexpr int kPhysicalKeyCount = static_cast<int>(std::size(kPhysicalKeys));

// A key listed twice would make the two front ends disagree about which row wins.
constexpr bool physical_keys_are_unique() {
  for (int i = 0; i < kPhysicalKeyCount; ++i)
    for (int j = i + 1; j < kPhysicalKeyCount; ++j)
      if (kPhysicalKeys[i].xkb_keycode == kPhysicalKeys[j].xkb_keycode ||
          std::string_view(kPhysicalKeys[i].code) == kPhysicalKeys[j].code)
        return false;
  return true;
}
static_assert(physical_keys_are_unique());

// The key at this X key code, or nullptr.
constexpr const PhysicalKey* physical_key_by_xkb(uint32_t keycode) {
  for (const PhysicalKey& k : kPhysicalKeys)
    if (k.xkb_keycode == keycode) return &k;
  return nullptr;
}

// The key with this browser code name, or nullptr.
constexpr const PhysicalKey* physical_key_by_code(std::string_view code) {
  for (const PhysicalKey& k : kPhysicalKeys)
    if (code == k.code) return &k;
  return nullptr;
}

// The first key that sends vk on a US layout (the left one of a pair), or nullptr.
constexpr const PhysicalKey* physical_key_by_vk(uint16_t vk) {
  for (const PhysicalKey& k : kPhysicalKeys)
    if (k.vk == vk) return &k;
  return nullptr;
}

// What the key sends: typing tells, for the keypad's digits and dot, whether Num Lock made them
// type a character or move the cursor.
constexpr uint16_t physical_key_vk(const PhysicalKey& key, bool typing) {
  return key.vk_num_lock_off != 0 && !typing ? key.vk_num_lock_off : key.vk;
}

}  // namespace zemtar
