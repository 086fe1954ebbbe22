// The window's picture: integer multiples of 256 rows, centred, crisp at every device-pixel
// ratio (ctest runs this program at 1, 1.25, 1.5 and 2), and painted only where it changed.
#include <QActionGroup>
#include <QScreen>
#include <cmath>
#include <set>

#include "ui_fixture.h"

using zemtar::Aspect;
using zemtar::ScreenBitmap;
using zemtar::TMainForm;
using zemtar::testing::Seams;
using zemtar::testing::StartedForm;

Q_DECLARE_METATYPE(Aspect)

namespace {

// What the window shows, in device pixels: its backing store, as the last paint left it. The
// offscreen platform grabs that only in device-independent pixels; at other ratios the window
// paints into a grab of its own.
QImage shown(TMainForm& form) {
  const QPixmap p =
      form.devicePixelRatioF() == 1.0 ? form.screen()->grabWindow(form.winId()) : form.grab();
  return p.toImage().convertToFormat(QImage::Format_RGB32);
}

// Test patterns, as 0x00BBGGRR: each pixel names its column and row, or a one-pixel
// checkerboard of black and white.
uint32_t named(int x, int y) {
  return uint32_t(x) | uint32_t(y) << 8 | 0x80u << 16;
}
uint32_t checker(int x, int y) {
  return (x + y) & 1 ? 0x00FFFFFFu : 0;
}
QRgb to_rgb(uint32_t c) {
  return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

void paint_pattern(TMainForm& form, uint32_t (*pattern)(int, int)) {
  ScreenBitmap& b = *form.emulator().machine_for_testing().screen_bitmap;
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) b.set_pixel(x, y, pattern(x, y));
  form.refresh_picture();
}

// Where each of the 256 columns (or rows) starts in the image, read from the named pattern
// along one line; the 257th entry is the end. Checks that all 256 come in order, each the same
// width give or take one device pixel, and no farther than one from its even share.
bool read_starts(const QImage& img, QRect pic, bool columns, std::vector<int>& starts) {
  starts.clear();
  const int length = columns ? pic.width() : pic.height();
  int last = -1;
  for (int i = 0; i < length; ++i) {
    const QRgb p =
        columns ? img.pixel(pic.left() + i, pic.top()) : img.pixel(pic.left(), pic.top() + i);
    const int n = columns ? qRed(p) : qGreen(p);
    if (n == last) continue;
    if (n != last + 1) {
      qWarning("%s %d follows %d at %d", columns ? "column" : "row", n, last, i);
      return false;
    }
    starts.push_back(i);
    last = n;
  }
  starts.push_back(length);
  if (last != 255) {
    qWarning("only %d %s", last + 1, columns ? "columns" : "rows");
    return false;
  }
  const int narrow = length / 256, wide = (length + 255) / 256;
  for (int c = 0; c < 256; ++c) {
    const int w = starts[c + 1] - starts[c];
    if (w < narrow || w > wide || std::abs(starts[c] - c * length / 256.0) > 1.0) {
      qWarning("%s %d: %d wide at %d", columns ? "column" : "row", c, w, starts[c]);
      return false;
    }
  }
  return true;
}

// Every device pixel of the picture shows the pattern's pixel of its column and row, and the
// rest of the drawing area is black.
int mismatches(const QImage& img, QRect area, QRect pic, const std::vector<int>& cols,
               const std::vector<int>& rows, uint32_t (*pattern)(int, int)) {
  int bad = 0;
  for (int r = 0; r < 256; ++r)
    for (int y = rows[r]; y < rows[r + 1]; ++y)
      for (int c = 0; c < 256; ++c)
        for (int x = cols[c]; x < cols[c + 1]; ++x)
          if (img.pixel(pic.left() + x, pic.top() + y) != to_rgb(pattern(c, r))) ++bad;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (!pic.contains(x, y) && img.pixel(x, y) != qRgb(0, 0, 0)) ++bad;
  return bad;
}

// The drawing area in device pixels.
QRect device_area(TMainForm& form) {
  const qreal dpr = form.devicePixelRatioF();
  const QRect a = form.drawing_area();
  const int left = qRound(a.left() * dpr), top = qRound(a.top() * dpr);
  return QRect(left, top, qRound((a.left() + a.width()) * dpr) - left,
               qRound((a.top() + a.height()) * dpr) - top);
}

// The whole check of a picture in a form: both patterns, every row and column. Returns the
// picture's rect in device pixels (empty on a failure).
QRect check_picture(TMainForm& form, Aspect aspect) {
  paint_pattern(form, named);
  const QImage img = shown(form);
  const QRect area = device_area(form);
  // The picture is what is not black of the named pattern (its blue never is).
  QRect pic;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (img.pixel(x, y) != qRgb(0, 0, 0)) pic |= QRect(x, y, 1, 1);
  std::vector<int> cols, rows;
  if (pic.isEmpty() || !read_starts(img, pic, true, cols) || !read_starts(img, pic, false, rows))
    return {};
  // Rows are an integer multiple; so are columns with square pixels, which a TV stretches to
  // the nearest 4:3.
  const int k = pic.height() / 256;
  if (k < 1 || pic.height() != 256 * k) return {};
  for (int r = 0; r <= 256; ++r)
    if (rows[r] != k * r) return {};
  if (aspect == Aspect::kSquare && pic.width() != pic.height()) return {};
  if (aspect == Aspect::kTv && std::abs(pic.width() - pic.height() * 4.0 / 3) >= 1) return {};
  // Centred.
  if (std::abs((pic.left() - area.left()) - (area.right() - pic.right())) > 1 ||
      std::abs((pic.top() - area.top()) - (area.bottom() - pic.bottom())) > 1)
    return {};
  if (mismatches(img, area, pic, cols, rows, named) != 0) return {};
  paint_pattern(form, checker);
  if (mismatches(shown(form), area, pic, cols, rows, checker) != 0) return {};
  return pic;
}

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

}  // namespace

class PictureTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<Seams> seams;

  static void choose(TMainForm& form, Aspect aspect, int zoom) {
    (aspect == Aspect::kTv ? form.aspect_tv_item : form.aspect_square_item)->trigger();
    form.zoom_items[zoom - 1]->trigger();
  }
  // A drawing area of w x h device-independent pixels, by hand.
  static void size_drawing_area(TMainForm& form, int w, int h) {
    const int menu = form.drawing_area().top();
    form.resize(w, menu + h);
    QTRY_COMPARE(form.drawing_area().size(), QSize(w, h));
  }

 private slots:
  void init() {
    zemtar::testing::forget_settings();
    seams = std::make_unique<Seams>();
  }
  void cleanup() { seams.reset(); }

  void first_start_shows_256_rows_below_the_menu_bar() {
    StartedForm form;
    QVERIFY(form.started);
    QCOMPARE(form->drawing_area().size(), QSize(256, 256));
    QVERIFY(form->zoom_items[0]->isChecked());
    QVERIFY(form->aspect_square_item->isChecked());
    QVERIFY(!form->fill_window_item->isChecked());
    QVERIFY(!form->full_screen_item->isChecked());
    form->TimerMain->stop();
    QVERIFY(!check_picture(*form, Aspect::kSquare).isEmpty());
  }

  void zoom_sizes_the_area_and_shows_every_row_and_column_data() {
    QTest::addColumn<Aspect>("aspect");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QSize>("area");
    const int tv_width[] = {341, 683, 1024, 1365};
    for (int k = 1; k <= 4; ++k) {
      QTest::addRow("square x%d", k) << Aspect::kSquare << k << QSize(256 * k, 256 * k);
      QTest::addRow("TV x%d", k) << Aspect::kTv << k << QSize(tv_width[k - 1], 256 * k);
    }
  }
  void zoom_sizes_the_area_and_shows_every_row_and_column() {
    QFETCH(Aspect, aspect);
    QFETCH(int, zoom);
    QFETCH(QSize, area);
    StartedForm form;
    QVERIFY(form.started);
    form->TimerMain->stop();
    choose(*form, aspect, zoom);
    QTRY_COMPARE(form->drawing_area().size(), area);
    QVERIFY(form->zoom_items[zoom - 1]->isChecked());
    const QRect pic = check_picture(*form, aspect);
    QVERIFY(!pic.isEmpty());
    // Integer in device pixels: k rows per machine row at a ratio of 1, and the largest
    // multiple that fits at any other.
    const qreal dpr = form->devicePixelRatioF();
    QCOMPARE(pic.height(), 256 * int(std::floor(zoom * dpr + 1e-9)));
    if (dpr == 1.0) QCOMPARE(pic.size(), area);
  }

  void free_sizes_keep_an_integer_multiple_centred_data() {
    QTest::addColumn<Aspect>("aspect");
    QTest::addColumn<QSize>("area");
    QTest::addColumn<int>("rows_per_row");  // at a device-pixel ratio of 1
    QTest::newRow("a pixel too wide") << Aspect::kSquare << QSize(257, 256) << 1;
    QTest::newRow("one short of x2") << Aspect::kSquare << QSize(511, 700) << 1;
    QTest::newRow("wide and odd") << Aspect::kSquare << QSize(777, 555) << 2;
    QTest::newRow("tall and odd") << Aspect::kSquare << QSize(301, 999) << 1;
    QTest::newRow("TV, odd") << Aspect::kTv << QSize(701, 555) << 2;
    QTest::newRow("TV, too narrow for x2") << Aspect::kTv << QSize(681, 600) << 1;
  }
  void free_sizes_keep_an_integer_multiple_centred() {
    QFETCH(Aspect, aspect);
    QFETCH(QSize, area);
    QFETCH(int, rows_per_row);
    StartedForm form;
    QVERIFY(form.started);
    form->TimerMain->stop();
    choose(*form, aspect, 1);
    size_drawing_area(*form, area.width(), area.height());
    const QRect pic = check_picture(*form, aspect);
    QVERIFY(!pic.isEmpty());
    if (form->devicePixelRatioF() == 1.0) QCOMPARE(pic.height(), 256 * rows_per_row);
  }

  void fill_window_takes_the_largest_picture_with_its_aspect_smoothed() {
    StartedForm form;
    QVERIFY(form.started);
    form->TimerMain->stop();
    size_drawing_area(*form, 700, 555);
    form->fill_window_item->trigger();
    QVERIFY(form->fill());
    const QRect area = device_area(*form);
    QCOMPARE(form->picture_rect_device().height(), area.height());
    QCOMPARE(form->picture_rect_device().width(), area.height());
    form->aspect_tv_item->trigger();
    size_drawing_area(*form, 700, 555);
    const QRect tv = form->picture_rect_device();
    QVERIFY(std::abs(tv.width() - area.width()) <= 1);
    QVERIFY(std::abs(tv.height() - area.width() * 3.0 / 4) < 1);
    // Smoothing, here only: a checkerboard at a fractional scale blends into greys.
    paint_pattern(*form, checker);
    const QImage img = shown(*form);
    std::set<QRgb> seen;
    for (int x = tv.left(); x <= tv.right(); x += 3) seen.insert(img.pixel(x, tv.center().y()));
    QVERIFY(seen.size() > 2);
  }

  // The whole path: video memory and palette through draw_screen into the window.
  void window_shows_the_palette_colours() {
    StartedForm form;
    QVERIFY(form.started);
    form->TimerMain->stop();
    form->zoom_items[1]->trigger();
    QTRY_COMPARE(form->drawing_area().size(), QSize(512, 512));
    zemtar::Machine& m = form->emulator().machine_for_testing();
    const uint8_t palette = 0x12;
    m.ports[zemtar::layout::kLatchPalette] = palette;
    for (int i = 0; i < zemtar::Machine::kVramSize; ++i) m.vram[i] = uint8_t(i * 37);
    m.invalidate_screen();
    m.draw_screen();

    const QImage img = shown(*form);
    const QRect pic = form->picture_rect_device();
    const int k = pic.height() / 256;
    std::set<QRgb> seen;
    for (int i : {0, 1, 63, 64, 5000, 16383}) {
      const uint8_t byte = m.vram[i];
      for (int p = 0; p < 4; ++p) {
        const int x = 4 * (i % 64) + p, y = i / 64;
        const QRgb want = to_rgb(m.color_table[palette][byte][p]);
        seen.insert(want);
        QCOMPARE(img.pixel(pic.left() + k * x, pic.top() + k * y), want);
        QCOMPARE(img.pixel(pic.left() + k * x + k - 1, pic.top() + k * y + k - 1), want);
      }
    }
    QVERIFY2(seen.size() >= 2, "the sampled bytes should show more than one colour");
  }

  // A frame that changes no pixel paints nothing; a change paints at once, on the call, and
  // only its rows; an expose or a resize paints again from the picture held.
  void only_what_changed_is_painted() {
    StartedForm form;
    QVERIFY(form.started);
    form->TimerMain->stop();
    zemtar::Machine& m = form->emulator().machine_for_testing();
    PaintCounter counter;
    form->installEventFilter(&counter);
    m.invalidate_screen();
    form->emulator().draw();
    QCOMPARE(counter.paints, 1);
    const int frames = form->presented_frames();
    const int paints = form->picture_paints();
    for (int i = 0; i < 10; ++i) form->emulator().run_frame();  // the banner, still
    QCOMPARE(form->presented_frames(), frames + 10);
    QCOMPARE(counter.paints, 1);
    QCOMPARE(form->picture_paints(), paints);

    // A byte of row 100: one paint, of that row's band only.
    QRect painted;
    class RectSpy : public QObject {
     public:
      QRect* out;
      bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) *out |= static_cast<QPaintEvent*>(e)->rect();
        return false;
      }
    } spy;
    spy.out = &painted;
    form->installEventFilter(&spy);
    m.vram[100 * 64 + 5] ^= 0xFF;
    form->emulator().draw();
    QCOMPARE(counter.paints, 2);
    const qreal dpr = form->devicePixelRatioF();
    const QRect pic = form->picture_rect_device();
    const int k = pic.height() / 256;
    QVERIFY(painted.height() <= std::ceil(k / dpr) + 1);
    const QPoint row_100(int(pic.center().x() / dpr), int((pic.top() + 100 * k + k / 2) / dpr));
    QVERIFY(painted.contains(row_100));

    // An output to the palette latch repaints everything, whatever the value.
    m.do_output(0xC1, m.ports[0xC1]);
    painted = QRect();
    form->emulator().draw();
    QCOMPARE(counter.paints, 3);
    QVERIFY(painted.contains(
        QRectF(pic.x() / dpr, pic.y() / dpr, pic.width() / dpr, pic.height() / dpr).toRect()));

    // The window system's paints show the picture held.
    const QImage before = shown(*form);
    const int paints_before = counter.paints;
    form->update();
    QTRY_COMPARE(counter.paints, paints_before + 1);
    QCOMPARE(shown(*form), before);
    form->removeEventFilter(&spy);
    form->removeEventFilter(&counter);
  }
};

ZEMTAR_UI_TEST_MAIN(PictureTest)
#include "test_ui_picture.moc"
