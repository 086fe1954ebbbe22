/*
 * Turns key presses into the front ends' own actions and decides which presses are kept from the
 * machine. A chord is an index into kPhysicalKeys plus modifier bits: chord_of makes one from a
 * press, parse_chord from text. Shortcuts holds one chord per action, starting from a table built
 * at compile time; action_for searches it, and active_for drops a match that conflict_of reports
 * as a machine key. The key map is passed in with each query, not stored.
 */
#include "shortcuts.h"

#include "../machine.h"

namespace zemtar {

namespace {

// Constexpr so that the default chords can be resolved at compile time; -1, for a name not in the
// table, is also the key of an empty chord.
constexpr int key_index(std::string_view code) {
  for (int i = 0; i < kPhysicalKeyCount; ++i)
    if (code == kPhysicalKeys[i].code) return i;
  return -1;
}

// The order here is the order modifiers are written in: mods 9 (kModSuper | kModShift) gives
// "Super+Shift+".
constexpr struct {
  uint8_t bit;
  const char* name;
} kMods[] = {{kModCtrl, "Ctrl"}, {kModAlt, "Alt"}, {kModSuper, "Super"}, {kModShift, "Shift"}};

// By action, in the enum's order.
constexpr std::string_view kNames[kActionCount] = {
    "pause",       "quick_save",  "quick_load",    "save_slot_1",      "save_slot_2",
    "save_slot_3", "save_slot_4", "save_slot_5",   "save_slot_6",      "save_slot_7",
    "save_slot_8", "save_slot_9", "load_slot_1",   "load_slot_2",      "load_slot_3",
    "load_slot_4", "load_slot_5", "load_slot_6",   "load_slot_7",      "load_slot_8",
    "load_slot_9", "rewind",      "fast",          "full_screen",      "screenshot",
    "reset",       "debugger",    "debugger_step", "debugger_continue"};

// The default chords, in the same order: a code name and the modifiers.
constexpr struct {
  const char* code;
  uint8_t mods;
} kDefaults[kActionCount] = {
    {"Pause", 0},
    {"F2", kModSuper},
    {"F3", kModSuper},
    // Super and Shift with a digit saves; Super with a digit loads.
    {"Digit1", kModSuper | kModShift},
    {"Digit2", kModSuper | kModShift},
    {"Digit3", kModSuper | kModShift},
    {"Digit4", kModSuper | kModShift},
    {"Digit5", kModSuper | kModShift},
    {"Digit6", kModSuper | kModShift},
    {"Digit7", kModSuper | kModShift},
    {"Digit8", kModSuper | kModShift},
    {"Digit9", kModSuper | kModShift},
    {"Digit1", kModSuper},
    {"Digit2", kModSuper},
    {"Digit3", kModSuper},
    {"Digit4", kModSuper},
    {"Digit5", kModSuper},
    {"Digit6", kModSuper},
    {"Digit7", kModSuper},
    {"Digit8", kModSuper},
    {"Digit9", kModSuper},
    {"ScrollLock", 0},
    {"ContextMenu", 0},
    {"F11", kModSuper},
    {"F12", kModSuper},
    {"KeyR", kModSuper},
    {"KeyD", kModSuper},
    {"F7", kModSuper},
    {"F9", kModSuper},
};

bool is_super_key(int key) {
  if (key < 0) return false;
  const uint16_t v = kPhysicalKeys[key].vk;
  return v == vk::kVkLWin || v == vk::kVkRWin;
}

// Modifier keys stand in a chord by their bit, never as its key.
uint8_t modifier_bit(int key) {
  if (key < 0) return 0;
  switch (kPhysicalKeys[key].vk) {
    case vk::kVkShift: return kModShift;
    case vk::kVkControl: return kModCtrl;
    case vk::kVkMenu: return kModAlt;
    case vk::kVkLWin:
    case vk::kVkRWin: return kModSuper;
    default: return 0;
  }
}

}  // namespace

// Relies on the load actions following the save actions directly, nine of each: load_slot_3 is
// action 14, save_slot_1 is 3, and (14 - 3) % 9 + 1 gives 3.
int slot_of(Action a) {
  const int i = static_cast<int>(a);
  const int save = static_cast<int>(Action::kSaveSlot1);
  if (i >= save && i < save + 2 * kSlotCount) return (i - save) % kSlotCount + 1;
  return 0;
}

bool is_hold_action(Action a) {
  return a == Action::kRewind || a == Action::kFast;
}

std::string_view action_name(Action a) {
  const int i = static_cast<int>(a);
  return i >= 0 && i < kActionCount ? kNames[i] : std::string_view();
}

std::optional<Action> action_by_name(std::string_view name) {
  for (int i = 0; i < kActionCount; ++i)
    if (action_name(static_cast<Action>(i)) == name) return static_cast<Action>(i);
  return std::nullopt;
}

// Writes the key's code name rather than its index, so saved text stays valid when rows of
// kPhysicalKeys move.
std::string chord_text(const Chord& c) {
  if (c.empty()) return {};
  std::string out;
  for (const auto& m : kMods)
    if (c.mods & m.bit) out += std::string(m.name) + "+";
  return out + kPhysicalKeys[c.key].code;
}

std::optional<Chord> parse_chord(std::string_view text) {
  Chord c;
  if (text.empty()) return c;
  while (true) {
    const size_t plus = text.find('+');
    if (plus == std::string_view::npos) break;
    const std::string_view word = text.substr(0, plus);
    uint8_t bit = 0;
    for (const auto& m : kMods)
      if (word == m.name) bit = m.bit;
    // An unknown or empty word, or a modifier given twice, refuses the text; the order is free, so
    // "Shift+Super+KeyR" reads the same as "Super+Shift+KeyR".
    if (!bit || (c.mods & bit)) return std::nullopt;
    c.mods |= bit;
    text.remove_prefix(plus + 1);
  }
  c.key = key_index(text);
  // A modifier such as "ShiftLeft" is refused as the key, and so is the empty rest of "Super+".
  if (c.key < 0 || modifier_bit(c.key)) return std::nullopt;
  return c;
}

std::string chord_label(const Chord& c) {
  if (c.empty()) return {};
  std::string out;
  for (const auto& m : kMods)
    if (c.mods & m.bit) out += std::string(m.name) + "+";
  std::string_view code = kPhysicalKeys[c.key].code;
  static constexpr struct {
    const char* code;
    const char* label;
  } kLabels[] = {{"ScrollLock", "Scroll Lock"},
                 {"ContextMenu", "Menu"},
                 {"PrintScreen", "Print"},
                 {"Enter", "Enter"},
                 {"Backquote", "`"},
                 {"Minus", "-"},
                 {"Equal", "="},
                 {"Comma", ","},
                 {"Period", "."},
                 {"Slash", "/"}};
  for (const auto& l : kLabels)
    if (code == l.code) return out + l.label;
  // Shortens a name only when exactly one character follows the prefix: KeyR becomes R and Digit1
  // becomes 1, while F11 stays whole.
  for (std::string_view prefix : {"Key", "Digit"})
    if (code.starts_with(prefix) && code.size() == prefix.size() + 1)
      code.remove_prefix(prefix.size());
  return out + std::string(code);
}

Chord chord_of(const PhysicalKey* key, uint8_t mods) {
  Chord c;
  if (!key) return c;
  // key must point into kPhysicalKeys itself, since the index is its distance from the start of
  // the array; a pointer to a copied row would not do.
  c.key = static_cast<int>(key - kPhysicalKeys);
  // A modifier's own press comes with its bit set on some platforms and not on others.
  c.mods = mods & ~modifier_bit(c.key);
  return c;
}

bool is_machine_key(const PhysicalKey& key, const KeyMap& map) {
  // A key the map names is settled here: an entry with an empty list frees the key even if the
  // machine's table lists it.
  if (const auto& entry = map.entry(key)) return !entry->empty();
  const auto listed = [](uint16_t v) {
    // 0x72FF is main column 7, row 2, the place unlisted keys share with the grave accent, so it
    // counts for kVkOem3 alone. Zero means the key has no second Num Lock code.
    return v != 0 && (Machine::readmask(v) != 0x72FF || v == vk::kVkOem3);
  };
  return listed(key.vk) || listed(key.vk_num_lock_off);
}

// Worked out by the compiler: the table a new Shortcuts copies.
constexpr std::array<Chord, kActionCount> kDefaultChords = [] {
  std::array<Chord, kActionCount> out{};
  for (int i = 0; i < kActionCount; ++i) out[i] = {key_index(kDefaults[i].code), kDefaults[i].mods};
  return out;
}();
static_assert(kDefaultChords[static_cast<int>(Action::kDebuggerContinue)].key >= 0);

Chord Shortcuts::default_chord(Action a) {
  const int i = static_cast<int>(a);
  return i >= 0 && i < kActionCount ? kDefaultChords[i] : Chord{};
}

Shortcuts::Shortcuts() : chords_(kDefaultChords) {}

std::optional<Action> Shortcuts::action_for(const Chord& c) const {
  if (c.empty()) return std::nullopt;
  // If two actions hold the same chord, the one earlier in the enum wins.
  for (int i = 0; i < kActionCount; ++i)
    if (chords_[i] == c) return static_cast<Action>(i);
  return std::nullopt;
}

std::optional<Action> Shortcuts::active_for(const Chord& c, const KeyMap& map) const {
  const auto a = action_for(c);
  if (a && conflict(*a, map).kind == Conflict::kMachineKey) return std::nullopt;
  return a;
}

bool Shortcuts::takes(const Chord& c, const KeyMap& map) const {
  if (active_for(c, map)) return true;
  // Super itself, and Shift, Ctrl or Alt pressed while it is held (the middle of a chord).
  if (c.empty() || !(is_super_key(c.key) || (modifier_bit(c.key) && (c.mods & kModSuper))))
    return false;
  // kModSuper does not tell the left Super key from the right, so one of them in use by the
  // machine is enough to let both through here.
  for (const PhysicalKey& k : kPhysicalKeys)
    if (is_super_key(static_cast<int>(&k - kPhysicalKeys)) && is_machine_key(k, map)) return false;
  // Super is held back here only while some action's chord uses it.
  for (const Chord& s : chords_)
    if (!s.empty() && (s.mods & kModSuper)) return true;
  return false;
}

Shortcuts::Conflict Shortcuts::conflict(Action a, const KeyMap& map) const {
  return conflict_of(a, chord(a), map);
}

Shortcuts::Conflict Shortcuts::conflict_of(Action a, const Chord& c, const KeyMap& map) const {
  if (c.empty()) return {};
  // Action a is left out of the search, so the chord it already has does not clash with itself.
  for (int i = 0; i < kActionCount; ++i)
    if (i != static_cast<int>(a) && chords_[i] == c) return {Conflict::kAction, Action(i)};
  // With Super held the key goes to the shortcut; the Super key itself must then be free.
  bool taken = false;
  if (c.mods & kModSuper) {
    for (const PhysicalKey& k : kPhysicalKeys)
      if (is_super_key(static_cast<int>(&k - kPhysicalKeys)) && is_machine_key(k, map))
        taken = true;
  } else {
    // Ctrl, Alt and Shift do not free a key: Ctrl+KeyA conflicts whenever the machine uses KeyA.
    taken = is_machine_key(kPhysicalKeys[c.key], map);
  }
  if (taken) return {Conflict::kMachineKey};
  return {};
}

}  // namespace zemtar
