// Machine › Debugger… on screens of common sizes: the window lies wholly on the main window's
// screen, its status line shows, and it covers the main window only where no placement could
// avoid it. Runs on the offscreen platform with the screens of debugger_screens.json side by side
// (see CMakeLists.txt).
#include <QLabel>
#include <QScreen>

#include "ui/debugger_window.h"
#include "ui_fixture.h"

using zemtar::DebuggerWindow;
using zemtar::testing::StartedForm;

class DebuggerScreensTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { zemtar::testing::forget_settings(); }

  void the_debugger_fits_each_screen() {
    const QList<QScreen*> screens = QGuiApplication::screens();
    QCOMPARE(screens.size(), 5);
    for (QScreen* s : screens) {
      const QRect room = s->availableGeometry();
      // The main window at the screen's left edge, its middle, and its right edge.
      for (const double where : {0.0, 0.5, 1.0}) {
        StartedForm form;
        QVERIFY(form.started);
        const QSize main_size = form->frameGeometry().size();
        form->move(room.left() + int(where * std::max(0, room.width() - main_size.width())),
                   room.top());
        QTRY_COMPARE(form->screen(), s);
        form->debugger_item->trigger();
        DebuggerWindow* d = form->debugger_window();
        QVERIFY(d);
        QVERIFY(QTest::qWaitForWindowExposed(d));
        const QRect main = form->frameGeometry(), debugger = d->frameGeometry();
        const QString what = QStringLiteral("%1x%2, main window at %3: debugger %4,%5 %6x%7")
                                 .arg(room.width())
                                 .arg(room.height())
                                 .arg(where)
                                 .arg(debugger.x())
                                 .arg(debugger.y())
                                 .arg(debugger.width())
                                 .arg(debugger.height());
        QVERIFY2(room.contains(debugger), qPrintable(what));
        QVERIFY2(room.contains(main), qPrintable(what));
        // Both side by side or one above the other would have fitted at the debugger's least.
        const QSize least = d->least_size();
        const bool room_for_both = main.width() + 8 + least.width() <= room.width() ||
                                   main.height() + 8 + least.height() <= room.height();
        if (room_for_both) QVERIFY2(!debugger.intersects(main), qPrintable(what));
        // The status line, inside the window.
        auto* state = d->findChild<QLabel*>(QStringLiteral("State"));
        QVERIFY(state);
        QVERIFY2(state->isVisible() &&
                     d->rect().contains(QRect(state->mapTo(d, QPoint(0, 0)), state->size())),
                 qPrintable(what));
        d->close();
      }
    }
  }
};

ZEMTAR_UI_TEST_MAIN(DebuggerScreensTest)
#include "test_ui_debugger_screens.moc"
