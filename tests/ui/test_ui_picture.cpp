// The window's picture: the 256 x 256 bitmap scaled, unsmoothed, into the drawing area.
#include <QScreen>
#include <set>

#include "ui_fixture.h"

using zemtar::ScreenBitmap;
using zemtar::TMainForm;
using zemtar::testing::Seams;
using zemtar::testing::StartedForm;

namespace {

// 0x00BBGGRR as Qt reads it.
QRgb to_rgb(uint32_t c) {
  return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// What the window shows: its backing store, as present() left it.
QImage shown(TMainForm& form) {
  return form.screen()->grabWindow(form.winId()).toImage().convertToFormat(QImage::Format_RGB32);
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

  // A form whose drawing area is exactly w x h, with the timer held still.
  static void size_drawing_area(TMainForm& form, int w, int h) {
    form.TimerMain->stop();
    const int menu = form.drawing_area().top();
    form.resize(w, menu + h);
    QTRY_COMPARE(form.drawing_area().size(), QSize(w, h));
  }

 private slots:
  void init() { seams = std::make_unique<Seams>(); }
  void cleanup() { seams.reset(); }

  // Each bitmap pixel becomes a 3 x 2 block: x and y scale on their own, the colours are the
  // bitmap's exactly (its zero top byte is no transparency) and neighbours do not blend.
  void present_scales_each_pixel_to_a_block_without_smoothing() {
    StartedForm form;
    QVERIFY(form.started);
    size_drawing_area(*form, 3 * 256, 2 * 256);
    ScreenBitmap& b = *form->emulator().machine_for_testing().screen_bitmap;
    const uint32_t colors[] = {0x000000FF, 0x0000FF00, 0x00FF0000, 0x00FFFFFF,
                               0x00000000, 0x00FF00FF, 0x0000FFFF, 0x00FFFF00};
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) b.set_pixel(x, y, colors[(x * 3 + y * 5) % 8]);
    const int before = form->presented_frames();
    form->present(b);
    QCOMPARE(form->presented_frames(), before + 1);

    const QImage img = shown(*form);
    const QPoint origin = form->drawing_area().topLeft();
    int mismatches = 0;
    for (int y = 0; y < 256; y += 7)
      for (int x = 0; x < 256; x += 3)
        for (int dy = 0; dy < 2; ++dy)
          for (int dx = 0; dx < 3; ++dx)
            if (img.pixel(origin.x() + 3 * x + dx, origin.y() + 2 * y + dy) !=
                to_rgb(b.pixel(x, y)))
              ++mismatches;
    QCOMPARE(mismatches, 0);
    // The last row and column reach the area's bottom right corner.
    QCOMPARE(img.pixel(origin.x() + 3 * 256 - 1, origin.y() + 2 * 256 - 1),
             to_rgb(b.pixel(255, 255)));
  }

  // The picture follows a resize, and present() paints on the call, not later.
  void present_paints_at_once_into_the_area_read_at_each_draw() {
    StartedForm form;
    QVERIFY(form.started);
    size_drawing_area(*form, 256, 256);
    ScreenBitmap& b = *form->emulator().machine_for_testing().screen_bitmap;
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) b.set_pixel(x, y, x < 128 ? 0x000000FF : 0x00FF0000);
    PaintCounter counter;
    form->installEventFilter(&counter);
    form->present(b);
    QCOMPARE(counter.paints, 1);

    size_drawing_area(*form, 512, 128);
    form->present(b);
    const QImage img = shown(*form);
    const QPoint o = form->drawing_area().topLeft();
    QCOMPARE(img.pixel(o.x() + 255, o.y() + 127), qRgb(0xFF, 0, 0));
    QCOMPARE(img.pixel(o.x() + 256, o.y()), qRgb(0, 0, 0xFF));
    QCOMPARE(img.pixel(o.x() + 511, o.y() + 127), qRgb(0, 0, 0xFF));
    form->removeEventFilter(&counter);
  }

  // The whole path: video memory and palette through draw_screen into the window.
  void window_shows_the_palette_colours_scaled() {
    StartedForm form;
    QVERIFY(form.started);
    size_drawing_area(*form, 512, 512);
    zemtar::Machine& m = form->emulator().machine_for_testing();
    const uint8_t palette = 0x12;
    m.ports[zemtar::layout::kLatchPalette] = palette;
    for (int i = 0; i < zemtar::Machine::kVramSize; ++i) m.vram[i] = uint8_t(i * 37);
    m.invalidate_screen();
    m.draw_screen();

    const QImage img = shown(*form);
    const QPoint o = form->drawing_area().topLeft();
    std::set<QRgb> seen;
    for (int i : {0, 1, 63, 64, 5000, 16383}) {
      const uint8_t byte = m.vram[i];
      for (int k = 0; k < 4; ++k) {
        const int x = 4 * (i % 64) + k, y = i / 64;
        const QRgb want = to_rgb(m.color_table[palette][byte][k]);
        seen.insert(want);
        QCOMPARE(img.pixel(o.x() + 2 * x, o.y() + 2 * y), want);
        QCOMPARE(img.pixel(o.x() + 2 * x + 1, o.y() + 2 * y + 1), want);
      }
    }
    QVERIFY2(seen.size() >= 2, "the sampled bytes should show more than one colour");
  }

  // A paint from the window system (say, the window uncovered) shows the existing bitmap.
  void window_system_paint_redraws_the_last_picture() {
    StartedForm form;
    QVERIFY(form.started);
    size_drawing_area(*form, 256, 256);
    ScreenBitmap& b = *form->emulator().machine_for_testing().screen_bitmap;
    for (uint32_t& p : b.pixels) p = 0x0000FF00;
    const QImage img = form->grab().toImage();
    const QPoint o = form->drawing_area().center();
    QCOMPARE(img.pixel(o) & 0xFFFFFF, qRgb(0, 0xFF, 0) & 0xFFFFFF);
  }
};

QTEST_MAIN(PictureTest)
#include "test_ui_picture.moc"
