// View › Zoom against screens of several sizes: only the zooms whose window fits are offered,
// a zoom kept from a larger screen is lowered, and TV (4:3) needs the width too. Runs on the
// offscreen platform with the screens of screens.json side by side (see CMakeLists.txt).
#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWindow>

#include "ui_fixture.h"

using zemtar::Aspect;
using zemtar::TMainForm;
using zemtar::testing::forget_settings;
using zemtar::testing::Seams;
using zemtar::testing::StartedForm;

class ScreensTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<Seams> seams;

  static QScreen* screen_of(QSize size) {
    for (QScreen* s : QGuiApplication::screens())
      if (s->availableGeometry().size() == size) return s;
    return nullptr;
  }
  static int enabled_zooms(const TMainForm& form) {
    int n = 0;
    while (n < 4 && form.zoom_items[n]->isEnabled()) ++n;
    for (int k = n; k < 4; ++k)
      if (form.zoom_items[k]->isEnabled()) return -1;  // not a run from x1
    return n;
  }

 private slots:
  void init() {
    forget_settings();
    seams = std::make_unique<Seams>();
  }
  void cleanup() { seams.reset(); }

  void zoom_offers_what_fits_the_screen() {
    QCOMPARE(QGuiApplication::screens().size(), 6);
    const struct {
      QSize screen;
      int square, tv;  // the largest zoom offered
    } rows[] = {
        {{640, 480}, 1, 1},   {{800, 600}, 2, 2},   {{1024, 768}, 2, 2},
        {{1280, 1024}, 3, 3}, {{1200, 1200}, 4, 3}, {{1920, 1080}, 4, 4},
    };
    StartedForm form;
    QVERIFY(form.started);
    for (const auto& row : rows) {
      QScreen* s = screen_of(row.screen);
      QVERIFY(s);
      form->windowHandle()->setScreen(s);
      form->move(s->geometry().topLeft());
      QTRY_COMPARE(form->screen(), s);
      for (const Aspect aspect : {Aspect::kSquare, Aspect::kTv}) {
        (aspect == Aspect::kTv ? form->aspect_tv_item : form->aspect_square_item)->trigger();
        const int want = aspect == Aspect::kTv ? row.tv : row.square;
        const QString what = QStringLiteral("%1x%2 %3")
                                 .arg(row.screen.width())
                                 .arg(row.screen.height())
                                 .arg(aspect == Aspect::kTv ? "TV" : "square");
        QVERIFY2(enabled_zooms(*form) == want, qPrintable(what));
        // The largest fits; the one above it would not have.
        form->zoom_items[want - 1]->trigger();
        QTRY_VERIFY2(form->frameGeometry().width() <= row.screen.width() &&
                         form->frameGeometry().height() <= row.screen.height(),
                     qPrintable(what));
        QCOMPARE(form->zoom(), want);
        form->zoom_items[0]->trigger();
      }
    }
  }

  // A zoom kept from a larger screen, on a smaller one: the largest that fits, and the setting
  // is not written for it.
  void kept_zoom_too_large_for_the_screen_is_lowered() {
    QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().size() == QSize(800, 600));
    zemtar::Settings().set(QStringLiteral("view/zoom"), 4);
    const QString file = zemtar::Settings().file_name();
    const QByteArray before = [&] {
      QFile f(file);
      return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    StartedForm form;
    QVERIFY(form.started);
    QCOMPARE(form->zoom(), 2);
    QVERIFY(form->zoom_items[1]->isChecked());
    QVERIFY(!form->zoom_items[3]->isEnabled());
    QTRY_COMPARE(form->drawing_area().size(), QSize(512, 512));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
  }
};

ZEMTAR_UI_TEST_MAIN(ScreensTest)
#include "test_ui_screens.moc"
