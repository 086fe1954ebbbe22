// The key layer: Qt key events to virtual-key codes, and on into the keyboard matrix.
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>

#include "ui/key_translate.h"
#include "ui_fixture.h"

using zemtar::TMainForm;
using zemtar::testing::Seams;
using zemtar::testing::StartedForm;

// Checks how Qt key events become virtual-key codes, and how those codes set and clear bits in the
// machine's 16-byte keyboard matrix. Two table-driven tests call the translation functions
// directly, one with physical keycodes and one with Qt key codes. The remaining tests start a
// form, deliver events to it and read key_matrix straight from the machine. A press has to show as
// soon as its event returns, while an ordinary release may take some frames, so releases are
// polled with QTRY_VERIFY. The declaration here lets Qt::KeyboardModifiers serve as a test data
// column.
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

class KeysTest : public QObject {
  Q_OBJECT

 private:
  // QtTest calls init and cleanup around each data row, so a row gets fresh seams; a test's local
  // StartedForm is destroyed before cleanup drops them.
  std::unique_ptr<Seams> seams;

  // A set bit means pressed. For A, at byte 6 bit 4, a matrix byte of 0x10 gives (0x10 >> 4) & 1 =
  // 1.
  static bool place_pressed(const zemtar::Machine& m, int byte, int bit) {
    return (m.key_matrix[byte] >> bit) & 1;
  }
  // The event carries no native scan code, so translation has to go by the Qt key. sendEvent
  // returns after the form has handled it, which lets callers check the matrix on the next line.
  static void send(TMainForm& form, QEvent::Type type, int key, bool repeat = false,
                   Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent e(type, key, mods, QString(), repeat);
    QApplication::sendEvent(&form, &e);
  }

 private slots:
  void init() { seams = std::make_unique<Seams>(); }
  void cleanup() { seams.reset(); }

  // Physical keys as X11 and Wayland name them (evdev code + 8), whatever the layout.
  void xkb_keycodes_data() {
    QTest::addColumn<uint>("keycode");
    QTest::addColumn<int>("qt_key");
    QTest::addColumn<int>("vk");
    // 0x424 is the Cyrillic letter Ф, yet the result is 0x41: for this keycode the physical
    // position wins over what the layout produced. Keycode 38 is evdev 30 plus 8.
    QTest::newRow("A under a Russian layout") << 38u << 0x424 << 0x41;
    QTest::newRow("Z") << 52u << int(Qt::Key_Z) << 0x5A;
    QTest::newRow("digit 1 shifted") << 10u << int(Qt::Key_Exclam) << 0x31;
    QTest::newRow("digit 0") << 19u << int(Qt::Key_0) << 0x30;
    QTest::newRow("left Shift") << 50u << int(Qt::Key_Shift) << 16;
    QTest::newRow("right Shift") << 62u << int(Qt::Key_Shift) << 16;
    QTest::newRow("left Alt") << 64u << int(Qt::Key_Alt) << 18;
    QTest::newRow("AltGr") << 108u << int(Qt::Key_AltGr) << 18;
    QTest::newRow("Enter") << 36u << int(Qt::Key_Return) << 13;
    QTest::newRow("keypad Enter") << 104u << int(Qt::Key_Enter) << 13;
    QTest::newRow("Backspace") << 22u << int(Qt::Key_Backspace) << 8;
    QTest::newRow("Tab") << 23u << int(Qt::Key_Tab) << 9;
    QTest::newRow("Space") << 65u << int(Qt::Key_Space) << 32;
    QTest::newRow("Home") << 110u << int(Qt::Key_Home) << 36;
    QTest::newRow("Left") << 113u << int(Qt::Key_Left) << 37;
    QTest::newRow("Up") << 111u << int(Qt::Key_Up) << 38;
    QTest::newRow("Right") << 114u << int(Qt::Key_Right) << 39;
    QTest::newRow("Down") << 116u << int(Qt::Key_Down) << 40;
    QTest::newRow("F3") << 69u << int(Qt::Key_F3) << 114;
    QTest::newRow("F5") << 71u << int(Qt::Key_F5) << 116;
    QTest::newRow("F12") << 96u << int(Qt::Key_F12) << 123;
    QTest::newRow("keypad +") << 86u << int(Qt::Key_Plus) << 107;
    QTest::newRow("keypad -") << 82u << int(Qt::Key_Minus) << 109;
    // Here the Qt key matters: keycode 79 comes twice, and Key_7 gives 0x67 while Key_Home gives
    // 36, the same code as the separate Home key.
    QTest::newRow("keypad 7, Num Lock on") << 79u << int(Qt::Key_7) << 0x67;
    QTest::newRow("keypad 7, Num Lock off") << 79u << int(Qt::Key_Home) << 36;
    QTest::newRow("comma, Cyrillic Б") << 59u << 0x411 << 188;
    QTest::newRow("period") << 60u << int(Qt::Key_Period) << 190;
    QTest::newRow("grave, Cyrillic Ё") << 49u << 0x401 << 192;
    QTest::newRow("left bracket") << 34u << int(Qt::Key_BracketLeft) << 219;
    QTest::newRow("right bracket") << 35u << int(Qt::Key_BracketRight) << 221;
    QTest::newRow("Escape") << 9u << int(Qt::Key_Escape) << 27;
    // Keycode 7 lies under the offset of 8, so subtracting it would go below zero, and 300 lies
    // past the end. Both have to give 0.
    QTest::newRow("below the table") << 7u << 0 << 0;
    QTest::newRow("beyond the table") << 300u << 0 << 0;
  }
  void xkb_keycodes() {
    QFETCH(uint, keycode);
    QFETCH(int, qt_key);
    QFETCH(int, vk);
    QCOMPARE(int(zemtar::vk_from_xkb_keycode(keycode, qt_key)), vk);
  }

  // Where the platform gives no physical key (offscreen, for one), Qt's key code decides.
  void qt_keys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("mods");
    QTest::addColumn<int>("vk");
    // QTest's << needs the column's exact type, so the bare enum values are first turned into
    // Qt::KeyboardModifiers.
    const Qt::KeyboardModifiers none = Qt::NoModifier, pad = Qt::KeypadModifier;
    QTest::newRow("A") << int(Qt::Key_A) << none << 0x41;
    QTest::newRow("Shift") << int(Qt::Key_Shift) << Qt::KeyboardModifiers(Qt::ShiftModifier) << 16;
    QTest::newRow("exclamation mark is digit 1") << int(Qt::Key_Exclam) << none << 0x31;
    QTest::newRow("keypad +") << int(Qt::Key_Plus) << pad << 107;
    QTest::newRow("main + is the = key") << int(Qt::Key_Plus) << none << 187;
    QTest::newRow("keypad -") << int(Qt::Key_Minus) << pad << 109;
    QTest::newRow("keypad 3") << int(Qt::Key_3) << pad << 0x63;
    QTest::newRow("tilde") << int(Qt::Key_AsciiTilde) << none << 192;
    QTest::newRow("left brace") << int(Qt::Key_BraceLeft) << none << 219;
    QTest::newRow("Backtab") << int(Qt::Key_Backtab) << none << 9;
    QTest::newRow("F4") << int(Qt::Key_F4) << none << 115;
    // A Cyrillic letter stands for the key it sits on in the Russian layout: Ф shares a key with
    // A, and Х with the left bracket.
    QTest::newRow("Cyrillic Ф is A") << 0x424 << none << 0x41;
    QTest::newRow("Cyrillic Х is [") << 0x425 << none << 219;
    QTest::newRow("unknown") << int(Qt::Key_unknown) << none << int(zemtar::kVkNone);
  }
  void qt_keys() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, mods);
    QFETCH(int, vk);
    QCOMPARE(int(zemtar::vk_from_qt_key(key, mods)), vk);
  }

  // Through the window into the matrix; Tab and Alt stay with the machine.
  void keys_reach_the_matrix_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("mods");
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("bit");
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    QTest::newRow("A") << int(Qt::Key_A) << none << 6 << 4;
    QTest::newRow("Shift") << int(Qt::Key_Shift) << none << 7 << 0;
    QTest::newRow("Up, second matrix") << int(Qt::Key_Up) << none << 15 << 1;
    QTest::newRow("keypad -") << int(Qt::Key_Minus) << Qt::KeyboardModifiers(Qt::KeypadModifier)
                              << 0 << 5;
    // Tab, Alt and F10 are expected on one shared place, byte 7 bit 2. Qt itself uses Tab to move
    // the focus and Alt to reach the menu bar, hence the focus and menu checks at the end of the
    // test.
    QTest::newRow("Tab, unlisted") << int(Qt::Key_Tab) << none << 7 << 2;
    QTest::newRow("Alt, unlisted") << int(Qt::Key_Alt) << none << 7 << 2;
    QTest::newRow("F10, unlisted") << int(Qt::Key_F10) << none << 7 << 2;
  }
  void keys_reach_the_matrix() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, mods);
    QFETCH(int, byte);
    QFETCH(int, bit);
    StartedForm form;
    QVERIFY(form.started);
    const zemtar::Machine& m = form->emulator().machine_for_testing();
    // Read before the press: the counter must have grown by at least one frame's cycles once
    // keyPress returns, so the press itself runs the machine instead of waiting for the timer.
    const uint64_t cycles = m.total_cycles;
    QTest::keyPress(form.form.get(), Qt::Key(key), mods);
    QVERIFY(place_pressed(m, byte, bit));
    QVERIFY(m.total_cycles >= cycles + uint64_t(m.cycles_per_frame));
    QTest::keyRelease(form.form.get(), Qt::Key(key), mods);
    // Released once the program has scanned the press (this one reads no keys: two frames on).
    QTRY_VERIFY(!place_pressed(m, byte, bit));
    // The key went to the machine, not to the focus chain or the menu bar.
    QCOMPARE(QApplication::focusWidget(), form.form.get());
    QVERIFY(form->MainMenu1->activeAction() == nullptr);
    QVERIFY(QApplication::activePopupWidget() == nullptr);
  }

  // Qt reports a held key as pairs of release and press, both flagged as auto-repeat. The flagged
  // release must leave the bit set, the flagged press must run a further frame, and the unflagged
  // release at the end clears the bit.
  void auto_repeat_keeps_the_key_down_and_runs_a_frame_per_press() {
    StartedForm form;
    QVERIFY(form.started);
    const zemtar::Machine& m = form->emulator().machine_for_testing();
    send(*form, QEvent::KeyPress, Qt::Key_A);
    for (int i = 0; i < 3; ++i) {
      send(*form, QEvent::KeyRelease, Qt::Key_A, true);
      QVERIFY(place_pressed(m, 6, 4));
      const uint64_t cycles = m.total_cycles;
      send(*form, QEvent::KeyPress, Qt::Key_A, true);
      QVERIFY(m.total_cycles >= cycles + uint64_t(m.cycles_per_frame));
      QVERIFY(place_pressed(m, 6, 4));
    }
    send(*form, QEvent::KeyRelease, Qt::Key_A);
    QTRY_VERIFY(!place_pressed(m, 6, 4));
  }

  // Shift+1 comes as "!", its release after Shift's as "1": both are the one key.
  void release_finds_the_press_after_the_modifiers_changed() {
    StartedForm form;
    QVERIFY(form.started);
    const zemtar::Machine& m = form->emulator().machine_for_testing();
    send(*form, QEvent::KeyPress, Qt::Key_Shift);
    send(*form, QEvent::KeyPress, Qt::Key_Exclam, false, Qt::ShiftModifier);
    QVERIFY(place_pressed(m, 7, 0));
    QVERIFY(place_pressed(m, 4, 7));
    send(*form, QEvent::KeyRelease, Qt::Key_Shift);
    // Key_Exclam at the press and Key_1 here both translate to 0x31. Were the release matched by
    // the Qt key code, byte 4 bit 7 would stay down.
    send(*form, QEvent::KeyRelease, Qt::Key_1);
    QTRY_VERIFY(!place_pressed(m, 7, 0));
    QTRY_VERIFY(!place_pressed(m, 4, 7));
  }

  // Two host keys on one machine key, told apart by their scan codes: the place stays down
  // until the last of them is released, whichever goes first.
  void two_host_keys_on_one_place_data() {
    QTest::addColumn<int>("key1");
    QTest::addColumn<uint>("scan1");
    QTest::addColumn<int>("key2");
    QTest::addColumn<uint>("scan2");
    QTest::addColumn<Qt::KeyboardModifiers>("mods");
    const Qt::KeyboardModifiers none = Qt::NoModifier, pad = Qt::KeypadModifier;
    QTest::newRow("left and right Shift")
        << int(Qt::Key_Shift) << 50u << int(Qt::Key_Shift) << 62u << none;
    QTest::newRow("Escape and Tab") << int(Qt::Key_Escape) << 9u << int(Qt::Key_Tab) << 23u << none;
    QTest::newRow("keypad plus and minus")
        << int(Qt::Key_Plus) << 86u << int(Qt::Key_Minus) << 82u << pad;
  }
  void two_host_keys_on_one_place() {
    QFETCH(int, key1);
    QFETCH(uint, scan1);
    QFETCH(int, key2);
    QFETCH(uint, scan2);
    QFETCH(Qt::KeyboardModifiers, mods);
    for (const bool first_goes_first : {true, false}) {
      StartedForm form;
      QVERIFY(form.started);
      const zemtar::Machine& m = form->emulator().machine_for_testing();
      // Built by hand because the event needs its native scan code; the native virtual key and
      // native modifiers stay 0.
      auto key = [&](QEvent::Type type, int k, uint scan) {
        QKeyEvent e(type, k, mods, scan, 0, 0);
        QApplication::sendEvent(form.form.get(), &e);
      };
      key(QEvent::KeyPress, key1, scan1);
      // A copy of the 16 matrix bytes after the first press. Later comparisons use it to show that
      // neither the second press nor the first release changes the matrix; the non-zero check
      // keeps them from passing on an empty one.
      std::vector<uint8_t> one(m.key_matrix, m.key_matrix + 16);
      QVERIFY(std::any_of(one.begin(), one.end(), [](uint8_t b) { return b != 0; }));
      key(QEvent::KeyPress, key2, scan2);
      QVERIFY(std::equal(one.begin(), one.end(), m.key_matrix));  // the same place
      if (first_goes_first)
        key(QEvent::KeyRelease, key1, scan1);
      else
        key(QEvent::KeyRelease, key2, scan2);
      QVERIFY(std::equal(one.begin(), one.end(), m.key_matrix));
      if (first_goes_first)
        key(QEvent::KeyRelease, key2, scan2);
      else
        key(QEvent::KeyRelease, key1, scan1);
      // Released once the program has scanned the press (this one reads no keys: two frames).
      QTRY_VERIFY(std::all_of(m.key_matrix, m.key_matrix + 16, [](uint8_t b) { return b == 0; }));
    }
  }

  void focus_loss_releases_the_keys_still_held() {
    StartedForm form;
    QVERIFY(form.started);
    const zemtar::Machine& m = form->emulator().machine_for_testing();
    send(*form, QEvent::KeyPress, Qt::Key_A);
    send(*form, QEvent::KeyPress, Qt::Key_Up);
    // Control is already released when the focus moves, but that release may still be waiting for
    // a scan; it must not leave a bit set after the focus loss.
    send(*form, QEvent::KeyPress, Qt::Key_Control);
    send(*form, QEvent::KeyRelease, Qt::Key_Control);
    QVERIFY(place_pressed(m, 6, 4) && place_pressed(m, 15, 1));

    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    // Checked without retrying: the held keys must be up by the time the other window is active.
    QVERIFY(!place_pressed(m, 6, 4));
    QVERIFY(!place_pressed(m, 15, 1));
    QVERIFY(!place_pressed(m, 7, 2));
    // Only the held keys were released: the rest of the matrix is as it was.
    for (int i = 0; i < 16; ++i) QCOMPARE(int(m.key_matrix[i]), 0);
  }

  // Ten presses and releases of one key faster than the frame timer ticks: the firmware's input
  // line gets all ten, since no press or release reaches the machine unscanned.
  void fast_typing_loses_no_key() {
    // Needs the firmware, because a program that scans the keyboard has to be running for the
    // typed letters to reach an input line.
    QFile rom(QStringLiteral(ZEMTAR_BIN_DIR "/bios.dat"));
    if (!rom.open(QIODevice::ReadOnly)) QSKIP("no firmware bios.dat in the build");
    StartedForm form(rom.readAll());
    QVERIFY(form.started);
    QTRY_VERIFY(form->frames_run() > 12);  // the monitor's prompt is up
    // The twenty events go out without a return to the event loop, so no timer tick falls between
    // them; they have to be queued and fed to the machine later.
    for (int i = 0; i < 10; ++i) {
      send(*form, QEvent::KeyPress, Qt::Key_A);
      send(*form, QEvent::KeyRelease, Qt::Key_A);
    }
    // The monitor's input line (LINE in the firmware) holds what was typed.
    const auto line = [&] {
      return QByteArray(reinterpret_cast<const char*>(form->machine().ram) + 0xBF60, 12);
    };
    // The explicit length 11 keeps the zero after the ten letters, so an eleventh A in the buffer
    // would fail the comparison.
    QTRY_COMPARE(line().left(11), QByteArray("AAAAAAAAAA\0", 11));
    QCOMPARE(form->key_gate().waiting(), size_t(0));
  }

  // With a menu open the keys are the menu's: none reaches the machine, and a key held when
  // the menu opened is let go, its release going to the menu.
  void keys_go_to_the_machine_only_while_the_picture_has_them() {
    StartedForm form;
    QVERIFY(form.started);
    const auto d_held = [&] { return place_pressed(form->machine(), 2, 7); };
    QTest::keyPress(form.form.get(), Qt::Key_D);
    QVERIFY(d_held());
    form->machine_menu->popup(form->mapToGlobal(QPoint(10, 10)));
    QTRY_VERIFY(QApplication::activePopupWidget() == form->machine_menu);
    QTRY_VERIFY(!d_held());
    // On X11 the window under an open menu keeps getting the keys the menu does not take.
    send(*form, QEvent::KeyRelease, Qt::Key_D);
    send(*form, QEvent::KeyPress, Qt::Key_D);
    QTest::qWait(50);
    QVERIFY(!d_held());
    send(*form, QEvent::KeyPress, Qt::Key_D, true);
    QVERIFY(!d_held());
    send(*form, QEvent::KeyRelease, Qt::Key_D);
    form->machine_menu->close();
    QTRY_VERIFY(!QApplication::activePopupWidget());
    // The picture has the keys again.
    QTest::keyPress(form.form.get(), Qt::Key_D);
    QVERIFY(d_held());
    QTest::keyRelease(form.form.get(), Qt::Key_D);
  }
};

ZEMTAR_UI_TEST_MAIN(KeysTest)
#include "test_ui_keys.moc"
