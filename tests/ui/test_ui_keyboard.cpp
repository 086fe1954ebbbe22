// View › Keyboard: the key maps and the on-screen keyboard.
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include "ui/keyboard_window.h"
#include "ui/settings.h"
#include "ui_fixture.h"

using zemtar::KeyboardView;
using zemtar::TMainForm;
using zemtar::testing::Seams;
using zemtar::testing::StartedForm;

namespace {

// Drives the on-screen keyboard window and the key map menu with synthetic mouse and key events,
// then checks what reached the machine's key matrix and what was written to the settings file.
// Tests start a form of their own, and most then open the keyboard window and address a key by its
// place number, which serves both to find the spot to click and to read the matrix bit. Host keys
// are sent either to the keyboard window, where remap mode can bind them, or to the main window,
// to see where a binding leads. Settings outlive a form, so they are cleared before each test.
bool held(const TMainForm& form, int place) {
  const auto& m = form.machine().key_matrix;
  // Places 0 to 63 are eight to a byte from byte 0; from 64 on they are four to a byte from byte
  // 12. Place 52 is byte 6, bit 4; place 70 is byte 12 + 6 / 4 = 13, bit 2.
  return place < 64 ? (m[place / 8] >> (place % 8) & 1)
                    : (m[12 + (place - 64) / 4] >> ((place - 64) % 4) & 1);
}

// Main places are written as byte * 8 + bit, second-matrix ones as 64 + row * 4 + bit. The same
// pairs appear in key map text: "main 3 2" is kSemicolon (26) and "second 1 2" is kSecond12 (70).
constexpr int kShift = 7 * 8 + 0, kA = 6 * 8 + 4, kSemicolon = 3 * 8 + 2, kSecond12 = 64 + 4 + 2;
constexpr int kH = 1 * 8 + 6, kI = 7 * 8 + 5, kEnter = 1 * 8 + 3, kGrave = 7 * 8 + 2;

// Read afresh on each call, so a check sees what is on disk now. A file that cannot be opened
// gives an empty string, which also satisfies the checks that a key is absent.
QString settings_text() {
  QFile f(zemtar::testing::config_home() + "/Zemtar/Zemtar.ini");
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace

class KeyboardTest : public QObject {
  Q_OBJECT

 private:
  // Holds the answer given to file dialogs and the message boxes shown. It is made before a test's
  // form and dropped after it, since forms are local to the test functions.
  std::unique_ptr<Seams> seams;

  // Returns null when the window is not exposed in time, and callers must check it: QVERIFY
  // returns without a value, so it cannot be used in here.
  static KeyboardView* open(TMainForm& form) {
    form.on_screen_keyboard_item->trigger();
    KeyboardView* view = form.keyboard_window()->view();
    if (!QTest::qWaitForWindowExposed(form.keyboard_window())) return nullptr;
    return view;
  }
  static QPoint centre(KeyboardView* view, int place) { return view->place_rect(place).center(); }

 private slots:
  // Without this, a map saved by one test would be the starting map of the next.
  void init() {
    zemtar::testing::forget_settings();
    seams = std::make_unique<Seams>();
  }
  void cleanup() { seams.reset(); }

  void a_click_presses_the_place_while_held() {
    StartedForm form;
    QVERIFY(form.started);
    KeyboardView* view = open(*form);
    QVERIFY(view);
    // Two places from the main matrix and one from the second, so both layouts in held() are
    // exercised.
    for (const int place : {kA, kSemicolon, kSecond12}) {
      QTest::mousePress(view, Qt::LeftButton, {}, centre(view, place));
      QVERIFY(held(*form, place));
      QTest::mouseRelease(view, Qt::LeftButton, {}, centre(view, place));
      QVERIFY(!held(*form, place));
    }
    // Nothing was remembered by a look at the keyboard.
    QCOMPARE(zemtar::testing::files_in_config_home(), QStringList());
  }

  void a_latched_shift_goes_with_the_next_click() {
    StartedForm form;
    QVERIFY(form.started);
    KeyboardView* view = open(*form);
    QVERIFY(view);
    QTest::mouseClick(view, Qt::RightButton, {}, centre(view, kShift));
    QVERIFY(held(*form, kShift));
    QVERIFY(view->latched(kShift));
    QTest::mousePress(view, Qt::LeftButton, {}, centre(view, kA));
    QVERIFY(held(*form, kShift) && held(*form, kA));
    // Letting go of the ordinary click releases the latched Shift too.
    QTest::mouseRelease(view, Qt::LeftButton, {}, centre(view, kA));
    QVERIFY(!held(*form, kShift) && !held(*form, kA));
    QVERIFY(!view->latched(kShift));
    // A second right-click lets a latched place go without a click.
    QTest::mouseClick(view, Qt::RightButton, {}, centre(view, kShift));
    QTest::mouseClick(view, Qt::RightButton, {}, centre(view, kShift));
    QVERIFY(!held(*form, kShift));
  }

  void clicks_only_type_and_the_next_host_key_reaches_the_machine() {
    StartedForm form;
    QVERIFY(form.started);
    KeyboardView* view = open(*form);
    QVERIFY(view);
    QVERIFY(!view->remapping());
    QTest::mouseClick(view, Qt::LeftButton, {}, centre(view, kH));
    QTest::mouseClick(view, Qt::LeftButton, {}, centre(view, kI));
    QCOMPARE(view->selected(), -1);
    // Enter on the host keyboard presses Enter, as in the main window.
    QTest::keyPress(form->keyboard_window(), Qt::Key_Return);
    QVERIFY(held(*form, kEnter));
    QVERIFY(!held(*form, kI));
    QTest::keyRelease(form->keyboard_window(), Qt::Key_Return);
    // Polled, because a host key's release may reach the matrix only after the program has scanned
    // the press.
    QTRY_VERIFY(!held(*form, kEnter));
    QVERIFY(form->key_map_machine_item->isChecked());
    QCOMPARE(zemtar::testing::files_in_config_home(), QStringList());
  }

  void remap_mode_chooses_a_place_and_the_next_host_key_goes_there() {
    StartedForm form;
    QVERIFY(form.started);
    KeyboardView* view = open(*form);
    QVERIFY(view);
    form->keyboard_window()->remap_button()->click();
    QVERIFY(view->remapping());
    // A click chooses, and presses nothing.
    QTest::mousePress(view, Qt::LeftButton, {}, centre(view, kSemicolon));
    QVERIFY(!held(*form, kSemicolon));
    QTest::mouseRelease(view, Qt::LeftButton, {}, centre(view, kSemicolon));
    QCOMPARE(view->selected(), kSemicolon);
    QTest::keyClick(form->keyboard_window(), Qt::Key_F6);
    // Binding a key ends the selection, so a further host key needs a new click first.
    QCOMPARE(view->selected(), -1);
    QVERIFY(form->key_map_user_item->isChecked());
    QVERIFY2(settings_text().contains("F6 = main 3 2"), qPrintable(settings_text()));
    // Leaving the mode: clicks type again.
    form->keyboard_window()->remap_button()->click();
    QTest::mousePress(view, Qt::LeftButton, {}, centre(view, kA));
    QVERIFY(held(*form, kA));
    QTest::mouseRelease(view, Qt::LeftButton, {}, centre(view, kA));
    QCOMPARE(view->selected(), -1);
  }

  void a_new_binding_replaces_the_old_and_one_can_be_taken_off() {
    StartedForm form;
    QVERIFY(form.started);
    KeyboardView* view = open(*form);
    QVERIFY(view);
    form->keyboard_window()->remap_button()->click();
    // Clicks the place anew each time, since each binding clears the selection.
    const auto put = [&](int place, Qt::Key key) {
      QTest::mouseClick(view, Qt::LeftButton, {}, centre(view, place));
      QTest::keyClick(form->keyboard_window(), key);
    };
    put(kSemicolon, Qt::Key_F6);
    // F6 moves from the semicolon to A, and F7 then joins it there: a host key has one place, but
    // a place can have several host keys.
    put(kA, Qt::Key_F6);
    put(kA, Qt::Key_F7);
    // A press held long enough for the machine to scan it, and let go.
    const auto presses = [&](Qt::Key key, int place) {
      QTest::keyPress(form.form.get(), key);
      QTest::qWait(100);
      const bool on = held(*form, place);
      QTest::keyRelease(form.form.get(), key);
      // Lets the release arrive before the next call, which would otherwise find the place still
      // down.
      QTest::qWait(100);
      return on;
    };
    QVERIFY(presses(Qt::Key_F6, kA));
    QVERIFY(!presses(Qt::Key_F6, kSemicolon));
    // A itself, F6 and F7.
    QCOMPARE(view->keys_on(kA).size(), size_t(3));
    // The right-click menu of A takes F6 off it, and F6 alone.
    QString offered;
    // Queued before the event is sent, because the menu has to be handled while sendEvent is still
    // running: the checks on the offered texts follow it directly. If no menu is up, the texts
    // stay empty and the count fails.
    QTimer::singleShot(0, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      for (QAction* a : menu->actions()) offered += a->text() + ";";
      for (QAction* a : menu->actions())
        if (a->text().contains("F6")) a->trigger();
      // Triggering an action from code does not close the popup, so it is closed here.
      menu->close();
    });
    QContextMenuEvent menu_event(QContextMenuEvent::Mouse, centre(view, kA),
                                 view->mapToGlobal(centre(view, kA)));
    QApplication::sendEvent(view, &menu_event);
    // One entry for each of the three keys on A.
    QCOMPARE(offered.count(';'), 3);
    QVERIFY2(offered.contains("Take F7 off this key;"), qPrintable(offered));
    QVERIFY(!presses(Qt::Key_F6, kA));
    // Place 58 is where unlisted host keys go. F6 must not fall back to it once taken off, hence
    // the explicit "F6 = none" in the settings.
    QVERIFY(!presses(Qt::Key_F6, kGrave));
    QVERIFY2(presses(Qt::Key_F7, kA), qPrintable(settings_text()));
    QVERIFY2(settings_text().contains("F6 = none"), qPrintable(settings_text()));
    QVERIFY(presses(Qt::Key_A, kA));
  }

  void a_remap_is_saved_and_reset() {
    {
      // The scope destroys the first form before the second starts, leaving the settings file as
      // the only link between them.
      StartedForm form;
      QVERIFY(form.started);
      KeyboardView* view = open(*form);
      QVERIFY(view);
      // In remap mode, a click on the place, then the host key F6 pressed in the keyboard window.
      form->keyboard_window()->remap_button()->click();
      QTest::mouseClick(view, Qt::LeftButton, {}, centre(view, kSemicolon));
      QCOMPARE(view->selected(), kSemicolon);
      QTest::keyClick(form->keyboard_window(), Qt::Key_F6);
      QCOMPARE(view->selected(), -1);
      QVERIFY(form->key_map_user_item->isChecked());
      QVERIFY2(settings_text().contains("F6 = main 3 2"), qPrintable(settings_text()));
      // F6 now presses that place in the main window, and nothing else.
      QTest::keyPress(form.form.get(), Qt::Key_F6);
      QVERIFY(held(*form, kSemicolon));
      // 7 * 8 + 2 is the place F6 pressed before it was bound.
      QVERIFY(!held(*form, 7 * 8 + 2));
      QTest::keyRelease(form.form.get(), Qt::Key_F6);
      QTRY_VERIFY(!held(*form, kSemicolon));
    }
    {
      // The next start takes the user's map back.
      StartedForm form;
      QVERIFY(form.started);
      QCOMPARE(form->key_map_choice(), QStringLiteral("user"));
      QTest::keyPress(form.form.get(), Qt::Key_F6);
      QVERIFY(held(*form, kSemicolon));
      QTest::keyRelease(form.form.get(), Qt::Key_F6);
      KeyboardView* view = open(*form);
      QVERIFY(view);
      form->keyboard_window()->reset_button()->click();
      QVERIFY(form->key_map_machine_item->isChecked());
      // Reset discards the user's map as well as the choice of it, so there is nothing left to
      // pick in the menu.
      QVERIFY(!form->key_map_user_item->isEnabled());
      QVERIFY(!settings_text().contains("user_map"));
      QVERIFY(!settings_text().contains("keyboard/map"));
      // The machine's table again: F6 is one of the keys it does not list.
      QTest::keyPress(form.form.get(), Qt::Key_F6);
      QVERIFY(held(*form, 7 * 8 + 2));
      QVERIFY(!held(*form, kSemicolon));
      QTest::keyRelease(form.form.get(), Qt::Key_F6);
    }
  }

  void key_map_menu_items() {
    StartedForm form;
    QVERIFY(form.started);
    QVERIFY(form->key_map_machine_item->isChecked());
    form->key_map_full_item->trigger();
    QVERIFY(form->key_map_full_item->isChecked());
    QTest::keyPress(form.form.get(), Qt::Key_Minus);
    QVERIFY(held(*form, 0 * 8 + 3));
    QTest::keyRelease(form.form.get(), Qt::Key_Minus);
    QVERIFY(settings_text().contains("map=full"));

    // A bad file: the box names its line and path, and the map in use stays.
    QTemporaryDir dir;
    const QString bad =
        zemtar::testing::write_file(dir.filePath("bad.keymap"), "KeyA = main 6 4\nKeyB = up\n");
    seams->dialog_answer = bad;
    form->key_map_load_item->trigger();
    QCOMPARE(seams->boxes.size(), size_t(1));
    QCOMPARE(seams->boxes[0].text, "Bad key map line 2.\n" + bad);
    QVERIFY(form->key_map_full_item->isChecked());
    const QString good =
        zemtar::testing::write_file(dir.filePath("good.keymap"), "KeyA = second 1 2\n");
    seams->dialog_answer = good;
    form->key_map_load_item->trigger();
    QVERIFY(form->key_map_load_item->isChecked());
    QTest::keyPress(form.form.get(), Qt::Key_A);
    // A now lands on 64 + 1 * 4 + 2 = 70, as the file's "second 1 2" says.
    QVERIFY(held(*form, kSecond12));
    QTest::keyRelease(form.form.get(), Qt::Key_A);
  }
};

ZEMTAR_UI_TEST_MAIN(KeyboardTest)
#include "test_ui_keyboard.moc"
