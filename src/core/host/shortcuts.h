// The front ends' own shortcuts: a small table of actions with keys that leave the machine its
// own. Every PC key may be a machine key (the full map takes nearly all), so the defaults are
// keys neither the machine's table nor the shipped maps use (Pause, Scroll Lock, the Menu key)
// and chords with the Super key. A key a shortcut takes never reaches the machine; a key the
// key map uses cannot be given to a shortcut without showing a conflict.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "key_map.h"
#include "physical_keys.h"

namespace zemtar {

enum class Action : uint8_t {
  kPause,
  kQuickSave,
  kQuickLoad,
  kSaveSlot1,  // .. kSaveSlot9
  kLoadSlot1 = kSaveSlot1 + 9,
  kRewind = kLoadSlot1 + 9,  // while held
  kFast,                     // while held
  kFullScreen,
  kScreenshot,
  kReset,
  kDebugger,
  kDebuggerStep,
  kDebuggerContinue,
  kCount
};
inline constexpr int kActionCount = static_cast<int>(Action::kCount);
inline constexpr int kSlotCount = 9;

constexpr Action save_slot_action(int slot) {
  return static_cast<Action>(static_cast<int>(Action::kSaveSlot1) + slot - 1);
}
constexpr Action load_slot_action(int slot) {
  return static_cast<Action>(static_cast<int>(Action::kLoadSlot1) + slot - 1);
}
// 1..9 for a slot action, else 0.
int slot_of(Action a);
// Whether the action lasts while its key is held (rewind, run fast) instead of acting once.
bool is_hold_action(Action a);
// Its name in the settings and the page's API: "pause", "save_slot_3", "rewind", ...
std::string_view action_name(Action a);
std::optional<Action> action_by_name(std::string_view name);

// Modifiers of a chord.
enum : uint8_t { kModShift = 1, kModCtrl = 2, kModAlt = 4, kModSuper = 8 };

struct Chord {
  int key = -1;  // index in kPhysicalKeys; -1: no key
  uint8_t mods = 0;
  bool empty() const { return key < 0; }
  bool operator==(const Chord&) const = default;
};

// "Super+Shift+Digit1": the modifiers and the browser's code name, as kept in the settings.
std::string chord_text(const Chord& c);
// Reads chord_text's form back; "" is no key. nullopt for anything else.
std::optional<Chord> parse_chord(std::string_view text);
// As the menus show it: "Super+Shift+1", "Scroll Lock".
std::string chord_label(const Chord& c);
// The chord of a key event: the key's index and the modifiers held besides the key itself.
Chord chord_of(const PhysicalKey* key, uint8_t mods);

// Whether this key reaches a machine place through the map, or through the machine's own table
// when the map does not name it. Keys the table does not list are not counted: they only share
// one place, which no program can tell from the grave accent's own key.
bool is_machine_key(const PhysicalKey& key, const KeyMap& map);

class Shortcuts {
 public:
  Shortcuts();  // the defaults
  static Chord default_chord(Action a);

  Chord chord(Action a) const { return chords_[static_cast<int>(a)]; }
  void set(Action a, Chord c) { chords_[static_cast<int>(a)] = c; }
  bool is_default(Action a) const { return chord(a) == default_chord(a); }

  // The action a press of this chord triggers, if any.
  std::optional<Action> action_for(const Chord& c) const;
  // Whether a press never reaches the machine: the chord of an action, or while a shortcut uses
  // Super, the Super key itself and a modifier pressed while it is held; never a key the map gives
  // a place (the conflict is shown, the key stays the machine's).
  bool takes(const Chord& c, const KeyMap& map) const;
  // The action a press triggers under map: action_for, unless the map's key wins.
  std::optional<Action> active_for(const Chord& c, const KeyMap& map) const;

  // What stands in the way of giving action a its chord: a key the map (or the machine's table)
  // uses, or another action with the same chord.
  struct Conflict {
    enum Kind { kNone, kMachineKey, kAction } kind = kNone;
    Action other = Action::kCount;
  };
  Conflict conflict(Action a, const KeyMap& map) const;
  // The same for a chord about to be given to a.
  Conflict conflict_of(Action a, const Chord& c, const KeyMap& map) const;

  bool operator==(const Shortcuts&) const = default;

 private:
  std::array<Chord, kActionCount> chords_;
};

}  // namespace zemtar
