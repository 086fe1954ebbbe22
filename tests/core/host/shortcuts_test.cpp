/*
 * Checks the keyboard shortcuts that a default Shortcuts holds against key maps, which say what
 * places of the machine's keyboard a host key presses. Chords are mostly written as text and
 * parsed, then asked about in two ways: whether a chord would clash with the machine or another
 * action, and whether a key press is kept from the machine. The same chord can get different
 * answers under different maps, so each question is given the map to judge by.
 */
#include "core/host/shortcuts.h"

#include <gtest/gtest.h>

namespace zemtar {
namespace {

KeyMap full_map() {
  // The path is joined from string literals at compile time, so the test finds the map from any
  // working directory.
  return load_key_map(ZEMTAR_SOURCE_DIR "/firmware/full.keymap", "");
}

Chord chord(const char* text) {
  const auto c = parse_chord(text);
  EXPECT_TRUE(c) << text;
  // EXPECT_TRUE does not stop the test, so a text that fails to parse goes on as the empty chord
  // instead of reading an empty optional.
  return c.value_or(Chord{});
}

TEST(Shortcuts, DefaultsLeaveEveryMachineKeyToTheMachine) {
  const Shortcuts s;
  for (const KeyMap& map : {KeyMap{}, full_map()}) {
    for (int i = 0; i < kActionCount; ++i) {
      const Action a = static_cast<Action>(i);
      EXPECT_FALSE(s.chord(a).empty()) << action_name(a);
      EXPECT_EQ(s.conflict(a, map).kind, Shortcuts::Conflict::kNone) << action_name(a);
      // Looking the chord up again must give the same action, which fails if two actions share a
      // default chord.
      EXPECT_EQ(s.action_for(s.chord(a)), a) << action_name(a);
    }
  }
}

TEST(Shortcuts, Cases) {
  const KeyMap full = full_map();
  KeyMap meta;
  meta.set(*physical_key_by_code("MetaLeft"), {3});
  KeyMap pause_none;
  // An empty list of places is still an entry: KeyA presses nothing, where an unnamed key would
  // keep the machine's table.
  pause_none.set(*physical_key_by_code("KeyA"), {});
  struct Row {
    const char* chord;
    const KeyMap* map;
    Shortcuts::Conflict::Kind kind;
  } rows[] = {
      {"NumLock", &full, Shortcuts::Conflict::kNone},
      {"ScrollLock", nullptr, Shortcuts::Conflict::kAction},
      // A letter of the machine's own table, a key only the full map uses, an arrow
      // through the keypad's other meaning.
      {"KeyQ", &full, Shortcuts::Conflict::kMachineKey},
      {"F12", &full, Shortcuts::Conflict::kMachineKey},
      {"F12", nullptr, Shortcuts::Conflict::kNone},
      {"Numpad8", nullptr, Shortcuts::Conflict::kMachineKey},
      {"Backquote", nullptr, Shortcuts::Conflict::kMachineKey},
      // A key the map sets to "none" presses nothing.
      {"KeyA", &pause_none, Shortcuts::Conflict::kNone},
      // With Super the key is the shortcut's, unless the map gives Super a place.
      {"Super+KeyQ", &full, Shortcuts::Conflict::kNone},
      {"Super+KeyQ", &meta, Shortcuts::Conflict::kMachineKey},
      // Another action's chord.
      {"Super+Digit5", nullptr, Shortcuts::Conflict::kAction},
  };
  const Shortcuts s;
  const KeyMap none;
  for (const Row& r : rows) {
    const auto c = s.conflict_of(Action::kScreenshot, chord(r.chord), r.map ? *r.map : none);
    EXPECT_EQ(c.kind, r.kind) << r.chord;
    if (r.kind == Shortcuts::Conflict::kAction) {
      // ScrollLock is the default chord of rewind, and Super+Digit5 that of loading slot 5.
      EXPECT_TRUE(c.other == load_slot_action(5) || c.other == Action::kRewind) << r.chord;
    }
  }
}

TEST(Shortcuts, SuperIsTakenOnlyWhileAShortcutUsesIt) {
  Shortcuts s;
  const KeyMap m;
  const Chord super = chord_of(physical_key_by_code("MetaLeft"), kModSuper);
  // The modifier that the key itself stands for is dropped, so Super pressed alone is a chord
  // without modifiers.
  EXPECT_EQ(super.mods, 0);
  EXPECT_TRUE(s.takes(super, m));
  EXPECT_TRUE(s.takes(chord("Super+Shift+Digit3"), m));
  EXPECT_FALSE(s.takes(chord("Super+KeyQ"), m));
  // Shift on its way to Super+Shift+digit; Shift alone is the machine's.
  EXPECT_TRUE(s.takes(chord_of(physical_key_by_code("ShiftLeft"), kModSuper | kModShift), m));
  EXPECT_FALSE(s.takes(chord_of(physical_key_by_code("ShiftLeft"), kModShift), m));
  EXPECT_FALSE(s.takes(chord("Shift+Pause"), m));
  // A map that gives the key a place keeps it for the machine.
  KeyMap pause;
  pause.set(*physical_key_by_code("Pause"), {5});
  EXPECT_FALSE(s.takes(chord("Pause"), pause));
  EXPECT_FALSE(s.active_for(chord("Pause"), pause));
  KeyMap meta;
  meta.set(*physical_key_by_code("MetaLeft"), {3});
  EXPECT_FALSE(s.takes(super, meta));
  // Once Super has a place, its chords go to the machine too.
  EXPECT_FALSE(s.takes(chord("Super+Digit2"), meta));
  // With each Super chord cleared, nothing needs the key any more, while shortcuts without Super
  // stay.
  for (int i = 0; i < kActionCount; ++i)
    if (s.chord(Action(i)).mods & kModSuper) s.set(Action(i), {});
  EXPECT_FALSE(s.takes(super, m));
  EXPECT_TRUE(s.takes(chord("Pause"), m));
}

TEST(Shortcuts, TextsRoundTripAndRefuseWhatIsNoChord) {
  const Shortcuts s;
  for (int i = 0; i < kActionCount; ++i) {
    const Action a = static_cast<Action>(i);
    EXPECT_EQ(parse_chord(chord_text(s.chord(a))), s.chord(a));
    EXPECT_EQ(action_by_name(action_name(a)), a);
  }
  EXPECT_EQ(chord_text(s.chord(save_slot_action(3))), "Super+Shift+Digit3");
  EXPECT_EQ(chord_label(s.chord(save_slot_action(3))), "Super+Shift+3");
  EXPECT_EQ(chord_label(s.chord(Action::kRewind)), "Scroll Lock");
  EXPECT_EQ(action_name(Action::kDebuggerContinue), "debugger_continue");
  // Empty text is a valid way to write no chord, unlike the refused texts below.
  EXPECT_EQ(parse_chord(""), Chord{});
  for (const char* bad : {"Super+", "Hyper+KeyA", "Super+Super+KeyA", "ShiftLeft", "KeyAA", "+"})
    EXPECT_FALSE(parse_chord(bad)) << bad;
}

}  // namespace
}  // namespace zemtar
