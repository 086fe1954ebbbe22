// Qt key events to the Windows virtual-key codes that the machine's key table is written in.
#pragma once

#include <QKeyEvent>
#include <cstdint>

namespace zemtar {

// The code Windows gives a key it has no virtual-key code for; the key table does not list it.
constexpr uint16_t kVkNone = 0xFF;

// The US-layout virtual-key code of the physical key with this xkb key code (evdev code + 8).
// qt_key tells the keypad's digits from its navigation keys, which follow Num Lock.
// Returns 0 for a key code the table does not know.
uint16_t vk_from_xkb_keycode(uint32_t keycode, int qt_key);

// The virtual-key code from Qt's key code alone, for platforms that give no physical key.
// Cyrillic letters map to the US keys that carry them in the standard Russian layout.
uint16_t vk_from_qt_key(int key, Qt::KeyboardModifiers modifiers);

// Whether this platform's native scan codes are xkb key codes (X11 and Wayland).
bool platform_has_xkb_keycodes();

// The virtual-key code of a key event, independent of the active layout where the platform
// tells the physical key.
uint16_t virtual_key(const QKeyEvent& event);

struct PhysicalKey;
// The physical key of an event in the shared table: by its scan code where the platform gives
// xkb key codes, else the first key that sends its virtual-key code; nullptr when unknown.
const PhysicalKey* physical_key(const QKeyEvent& event);

// What identifies the physical key of an event, so that a release finds its press.
uint32_t physical_key_id(const QKeyEvent& event);

}  // namespace zemtar
