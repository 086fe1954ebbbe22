// Where the 256 x 256 picture goes in the drawing area, and the picture scaled to that size.
// Sizes here are device pixels unless a name says otherwise.
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <vector>

namespace zemtar {

constexpr int kPictureSide = 256;

enum class Aspect { kSquare, kTv };

// The picture's width at this height: the height itself, or the nearest to 4:3 for a TV.
int picture_width(int height, Aspect aspect);

// The drawing area that zoom k asks for, in device-independent pixels: 256k high.
QSize zoom_area(int zoom, Aspect aspect);

// The picture inside an area of this size, relative to its top left. Unless fill is set the
// height is the largest multiple of 256 that fits (and the width follows the aspect), centred;
// fill takes the largest size with the kept aspect. An area below 256 rows gets the largest
// size that fits.
QRect picture_rect(QSize area, Aspect aspect, bool fill);

// The screen bitmap (0x00BBGGRR) in the window's pixel format, and scaled without smoothing:
// machine column c covers device columns [ceil(c W / 256), ceil((c + 1) W / 256)), rows alike.
class ScaledPicture {
 public:
  ScaledPicture();
  // A new size: the scaled picture is renewed from frame() at once.
  void set_size(QSize size);
  QSize size() const { return scaled_.size(); }
  // Converts rows [first, last) of the bitmap and scales them; returns the device rows they
  // cover, [top, bottom) as a QRect's top and bottom + 1.
  std::pair<int, int> update(const uint32_t* pixels, int first, int last);
  // The first device row of machine row r (r = 256: the height).
  int row_start(int r) const { return row_start_[r]; }

  const QImage& frame() const { return frame_; }
  const QImage& scaled() const { return scaled_; }

 private:
  void scale_rows(int first, int last);

  QImage frame_;
  QImage scaled_;
  std::vector<int> column_start_;
  std::vector<int> row_start_;
};

}  // namespace zemtar
