// Machine › Program editor… on screens of common sizes: the editor lies wholly on the main
// window's screen and, where the screen has room, covers neither the main window nor the
// debugger, whether the debugger was open first or opens after it (as a breakpoint opens it).
// Runs on the offscreen platform with the screens of editor_screens.json side by side (see
// CMakeLists.txt).
#include <QScreen>

#include "ui/debugger_window.h"
#include "ui/program_editor.h"
#include "ui_fixture.h"

using zemtar::testing::StartedForm;

class EditorScreensTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { zemtar::testing::forget_settings(); }

  void the_editor_covers_neither_the_main_window_nor_the_debugger() {
    const QList<QScreen*> screens = QGuiApplication::screens();
    QCOMPARE(screens.size(), 3);
    for (QScreen* s : screens) {
      const QRect room = s->availableGeometry();
      // The small screen has no room for three windows clear of each other.
      const bool has_room = room.width() >= 1920;
      for (const bool debugger_first : {true, false})
        for (const double where : {0.0, 0.5}) {
          StartedForm form;
          QVERIFY(form.started);
          const QSize main_size = form->frameGeometry().size();
          form->move(room.left() + int(where * std::max(0, room.width() - main_size.width())),
                     room.top());
          QTRY_COMPARE(form->screen(), s);
          if (debugger_first) form->debugger_item->trigger();
          form->program_editor_item->trigger();
          zemtar::ProgramEditor* e = form->program_editor();
          QVERIFY(e);
          QVERIFY(QTest::qWaitForWindowExposed(e));
          if (!debugger_first) form->debugger_item->trigger();
          QVERIFY(form->debugger_window());
          QVERIFY(QTest::qWaitForWindowExposed(form->debugger_window()));
          const QRect main = form->frameGeometry(), editor = e->frameGeometry(),
                      debugger = form->debugger_window()->frameGeometry();
          const QString what = QStringLiteral("%1x%2, main at %3, debugger %4: editor %5,%6 %7x%8")
                                   .arg(room.width())
                                   .arg(room.height())
                                   .arg(where)
                                   .arg(debugger_first ? "first" : "after")
                                   .arg(editor.x())
                                   .arg(editor.y())
                                   .arg(editor.width())
                                   .arg(editor.height());
          QVERIFY2(room.contains(editor), qPrintable(what));
          if (has_room) {
            QVERIFY2(!editor.intersects(main), qPrintable(what));
            QVERIFY2(!editor.intersects(debugger), qPrintable(what));
            // Still a window to write in.
            QVERIFY2(e->width() >= 480 && e->height() >= 360, qPrintable(what));
          }
          form->debugger_window()->close();
          e->close();
        }
    }
  }
};

ZEMTAR_UI_TEST_MAIN(EditorScreensTest)
#include "test_ui_editor_screens.moc"
