/*
 * Fits the square machine picture into a drawing area and keeps a copy of it scaled by repeating
 * or dropping whole pixels. set_size rebuilds the edge tables and rescales the kept frame; update
 * converts new rows into that frame, and both end in scale_rows, which reads the tables. The
 * tables and scaled_ must therefore change together.
 */
#include "picture_layout.h"

#include <algorithm>
#include <cstring>

namespace zemtar {

int picture_width(int height, Aspect aspect) {
  if (aspect == Aspect::kSquare) return height;
  // 256 rows give 1025 / 3 = 341 columns, 512 give 2049 / 3 = 683.
  return (height * 4 + 1) / 3;  // nearest to 4/3, halves up
}

QSize zoom_area(int zoom, Aspect aspect) {
  const int h = kPictureSide * zoom;
  return QSize(picture_width(h, aspect), h);
}

QRect picture_rect(QSize area, Aspect aspect, bool fill) {
  const int w_max = std::max(area.width(), 0);
  const int h_max = std::max(area.height(), 0);
  int h = 0;
  if (!fill) {
    // A TV picture may lose the rounding's half pixel of width to fit: an area sized in
    // device-independent pixels comes out that much narrower at some device-pixel ratios.
    for (int k = h_max / kPictureSide; k >= 1 && h == 0; --k) {
      const int rows = kPictureSide * k;
      // The TV width is rounded down here: 512 rows need 2048 / 3 = 682 columns, though
      // picture_width() says 683.
      if (picture_width(rows, Aspect::kSquare) * (aspect == Aspect::kTv ? 4 : 1) /
              (aspect == Aspect::kTv ? 3 : 1) <=
          w_max)
        h = rows;
    }
  }
  if (h == 0) {
    // The largest height whose width fits.
    h = aspect == Aspect::kSquare ? std::min(h_max, w_max) : std::min(h_max, w_max * 3 / 4);
    while (h > 0 && picture_width(h, aspect) > w_max) --h;
  }
  // Trims the column that the looser test above may have let through.
  const int w = std::min(picture_width(h, aspect), w_max);
  return QRect((w_max - w) / 2, (h_max - h) / 2, w, h);
}

ScaledPicture::ScaledPicture()
    : frame_(kPictureSide, kPictureSide, QImage::Format_RGB32),
      column_start_(kPictureSide + 1),
      row_start_(kPictureSide + 1) {
  frame_.fill(Qt::black);
  set_size(QSize(kPictureSide, kPictureSide));
}

void ScaledPicture::set_size(QSize size) {
  if (size == scaled_.size() && !scaled_.isNull()) return;
  // At least 1 x 1, since an empty QImage has no scan line to write.
  scaled_ = QImage(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  const int w = scaled_.width(), h = scaled_.height();
  for (int c = 0; c <= kPictureSide; ++c) {
    // Rounded up; the extra entry closes the last column. At width 341 columns 0, 1 and 2 start at
    // 0, 2 and 3, so column 0 is two wide; at width 128 columns 1 and 2 both start at 1, so column
    // 1 vanishes.
    column_start_[c] = (c * w + kPictureSide - 1) / kPictureSide;
    row_start_[c] = (c * h + kPictureSide - 1) / kPictureSide;
  }
  scale_rows(0, kPictureSide);
}

std::pair<int, int> ScaledPicture::update(const uint32_t* pixels, int first, int last) {
  first = std::clamp(first, 0, kPictureSide);
  // A reversed range becomes empty.
  last = std::clamp(last, first, kPictureSide);
  for (int y = first; y < last; ++y) {
    // 0x00BBGGRR to the window's own 0xFFRRGGBB.
    const uint32_t* in = pixels + y * kPictureSide;
    auto* out = reinterpret_cast<uint32_t*>(frame_.scanLine(y));
    for (int x = 0; x < kPictureSide; ++x) {
      const uint32_t c = in[x];
      out[x] = 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
    }
  }
  scale_rows(first, last);
  return {row_start_[first], row_start_[last]};
}

void ScaledPicture::scale_rows(int first, int last) {
  const int w = scaled_.width();
  const bool one_to_one = w == kPictureSide;
  for (int y = first; y < last; ++y) {
    const int top = row_start_[y], bottom = row_start_[y + 1];
    if (top >= bottom) continue;  // dropped: only when the picture is below 256 rows
    const auto* in = reinterpret_cast<const uint32_t*>(frame_.constScanLine(y));
    auto* out = reinterpret_cast<uint32_t*>(scaled_.scanLine(top));
    if (one_to_one) {
      std::memcpy(out, in, kPictureSide * sizeof(uint32_t));
    } else {
      // Equal starts make an empty fill, which drops the column.
      for (int x = 0; x < kPictureSide; ++x)
        std::fill(out + column_start_[x], out + column_start_[x + 1], in[x]);
    }
    for (int r = top + 1; r < bottom; ++r)
      std::memcpy(scaled_.scanLine(r), out, size_t(w) * sizeof(uint32_t));
  }
}

}  // namespace zemtar
