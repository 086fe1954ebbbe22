#include "shortcuts.h"

#include "../machine.h"

namespace zemtar {

namespace {

int key_index(std::string_view code) {
  const PhysicalKey* k = physical_key_by_code(code);
  return k ? static_cast<int>(k - kPhysicalKeys) : -1;
}

constexpr struct {
  uint8_t bit;
  const char* name;
} kMods[] = {{kModCtrl, "Ctrl"}, {kModAlt, "Alt"}, {kModSuper, "Super"}, {kModShift, "Shift"}};

const char* const kNames[] = {"pause",    "quick_save",    "quick_load",       "rewind",
                              "fast",     "full_screen",   "screenshot",       "reset",
                              "debugger", "debugger_step", "debugger_continue"};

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

int slot_of(Action a) {
  const int i = static_cast<int>(a);
  const int save = static_cast<int>(Action::kSaveSlot1);
  if (i >= save && i < save + 2 * kSlotCount) return (i - save) % kSlotCount + 1;
  return 0;
}

bool is_hold_action(Action a) {
  return a == Action::kRewind || a == Action::kFast;
}

std::string action_name(Action a) {
  const int i = static_cast<int>(a);
  if (a == Action::kPause) return kNames[0];
  if (a == Action::kQuickSave) return kNames[1];
  if (a == Action::kQuickLoad) return kNames[2];
  if (const int slot = slot_of(a))
    return (i < static_cast<int>(Action::kLoadSlot1) ? "save_slot_" : "load_slot_") +
           std::to_string(slot);
  return kNames[3 + i - static_cast<int>(Action::kRewind)];
}

std::optional<Action> action_by_name(std::string_view name) {
  for (int i = 0; i < kActionCount; ++i)
    if (action_name(static_cast<Action>(i)) == name) return static_cast<Action>(i);
  return std::nullopt;
}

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
    if (!bit || (c.mods & bit)) return std::nullopt;
    c.mods |= bit;
    text.remove_prefix(plus + 1);
  }
  c.key = key_index(text);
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
  for (std::string_view prefix : {"Key", "Digit"})
    if (code.starts_with(prefix) && code.size() == prefix.size() + 1)
      code.remove_prefix(prefix.size());
  return out + std::string(code);
}

Chord chord_of(const PhysicalKey* key, uint8_t mods) {
  Chord c;
  if (!key) return c;
  c.key = static_cast<int>(key - kPhysicalKeys);
  // A modifier's own press comes with its bit set on some platforms and not on others.
  c.mods = mods & ~modifier_bit(c.key);
  return c;
}

bool is_machine_key(const PhysicalKey& key, const KeyMap& map) {
  if (const auto& entry = map.entry(key)) return !entry->empty();
  const auto listed = [](uint16_t v) {
    return v != 0 && (Machine::readmask(v) != 0x72FF || v == vk::kVkOem3);
  };
  return listed(key.vk) || listed(key.vk_num_lock_off);
}

Chord Shortcuts::default_chord(Action a) {
  const auto key = [](const char* code, uint8_t mods = 0) { return Chord{key_index(code), mods}; };
  if (const int slot = slot_of(a)) {
    const std::string digit = "Digit" + std::to_string(slot);
    // Super and a digit loads; with Shift too it saves.
    return key(digit.c_str(),
               a < Action::kLoadSlot1 ? uint8_t(kModSuper | kModShift) : uint8_t(kModSuper));
  }
  switch (a) {
    case Action::kPause: return key("Pause");
    case Action::kQuickSave: return key("F2", kModSuper);
    case Action::kQuickLoad: return key("F3", kModSuper);
    case Action::kRewind: return key("ScrollLock");
    case Action::kFast: return key("ContextMenu");
    case Action::kFullScreen: return key("F11", kModSuper);
    case Action::kScreenshot: return key("F12", kModSuper);
    case Action::kReset: return key("KeyR", kModSuper);
    case Action::kDebugger: return key("KeyD", kModSuper);
    case Action::kDebuggerStep: return key("F7", kModSuper);
    case Action::kDebuggerContinue: return key("F9", kModSuper);
    default: return {};
  }
}

Shortcuts::Shortcuts() {
  for (int i = 0; i < kActionCount; ++i) chords_[i] = default_chord(static_cast<Action>(i));
}

std::optional<Action> Shortcuts::action_for(const Chord& c) const {
  if (c.empty()) return std::nullopt;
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
  for (const PhysicalKey& k : kPhysicalKeys)
    if (is_super_key(static_cast<int>(&k - kPhysicalKeys)) && is_machine_key(k, map)) return false;
  for (const Chord& s : chords_)
    if (!s.empty() && (s.mods & kModSuper)) return true;
  return false;
}

Shortcuts::Conflict Shortcuts::conflict(Action a, const KeyMap& map) const {
  return conflict_of(a, chord(a), map);
}

Shortcuts::Conflict Shortcuts::conflict_of(Action a, const Chord& c, const KeyMap& map) const {
  if (c.empty()) return {};
  for (int i = 0; i < kActionCount; ++i)
    if (i != static_cast<int>(a) && chords_[i] == c) return {Conflict::kAction, Action(i)};
  // With Super held the key goes to the shortcut; the Super key itself must then be free.
  bool taken = false;
  if (c.mods & kModSuper) {
    for (const PhysicalKey& k : kPhysicalKeys)
      if (is_super_key(static_cast<int>(&k - kPhysicalKeys)) && is_machine_key(k, map))
        taken = true;
  } else {
    taken = is_machine_key(kPhysicalKeys[c.key], map);
  }
  if (taken) return {Conflict::kMachineKey};
  return {};
}

}  // namespace zemtar
