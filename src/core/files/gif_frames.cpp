#include "gif_frames.h"

#include <algorithm>
#include <cstring>

// The page downloads every byte of its module, and the frames are far from its hot path.
#if defined(__EMSCRIPTEN__)
#define ZEMTAR_SMALL __attribute__((minsize))
#else
#define ZEMTAR_SMALL
#endif

namespace zemtar {

namespace {

constexpr int kSide = 256;

// The picture's colours, sorted. The machine shows 8 colours at most (each channel on or off),
// four at a time and more only where a palette change left older pixels; a GIF's table holds
// 256.
ZEMTAR_SMALL std::vector<uint32_t> colors_of(const uint32_t* pixels) {
  std::vector<uint32_t> colors;
  uint32_t last = pixels[0];
  colors.push_back(last);
  for (int i = 1; i < kSide * kSide; ++i) {
    const uint32_t c = pixels[i];
    if (c == last) continue;
    last = c;
    if (std::find(colors.begin(), colors.end(), c) == colors.end()) {
      colors.push_back(c);
    }
  }
  // A handful: sorted in place.
  for (size_t i = 1; i < colors.size(); ++i)
    for (size_t j = i; j > 0 && colors[j - 1] > colors[j]; --j) std::swap(colors[j - 1], colors[j]);
  return colors;
}

// A GIF's table has a power of two entries, two at least.
ZEMTAR_SMALL std::vector<uint32_t> padded(std::vector<uint32_t> colors) {
  size_t n = 2;
  while (n < colors.size()) n *= 2;
  colors.resize(n, colors.back());
  return colors;
}

}  // namespace

int gif_height(const GifOptions& options) {
  return kSide * options.scale;
}

int gif_width(const GifOptions& options) {
  const int h = gif_height(options);
  // As the window's picture_width: the nearest to 4/3, halves up.
  return options.tv_aspect ? (h * 4 + 1) / 3 : h;
}

ZEMTAR_SMALL GifFrames::GifFrames(GifOptions options) : options_(options) {
  options_.scale = std::clamp(options.scale, 1, 4);
  width_ = gif_width(options_);
  height_ = gif_height(options_);
  // As the window scales: machine column c covers [ceil(c W / 256), ceil((c + 1) W / 256)).
  column_start_.resize(kSide + 1);
  for (int c = 0; c <= kSide; ++c) column_start_[c] = (c * width_ + kSide - 1) / kSide;
  held_.resize(kSide * kSide);
  shown_.resize(kSide * kSide);
}

ZEMTAR_SMALL void GifFrames::add(const uint32_t* pixels) {
  ++pictures_;
  const size_t bytes = sizeof(uint32_t) * kSide * kSide;
  if (holding_ && held_ticks_ < kMaxDelay / kTickDelay &&
      std::memcmp(held_.data(), pixels, bytes) == 0) {
    ++held_ticks_;
    return;
  }
  if (holding_) finish_held();
  std::memcpy(held_.data(), pixels, bytes);
  holding_ = true;
  held_ticks_ = 1;
}

ZEMTAR_SMALL void GifFrames::finish() {
  if (holding_) finish_held();
  holding_ = false;
}

ZEMTAR_SMALL GifFrame GifFrames::take() {
  GifFrame f = std::move(ready_[taken_++]);
  if (taken_ == ready_.size()) {
    ready_.clear();
    taken_ = 0;
  }
  return f;
}

ZEMTAR_SMALL void GifFrames::finish_held() {
  GifFrame f;
  const std::vector<uint32_t> colors = colors_of(held_.data());
  if (frames_ == 0) {
    global_ = padded(colors);
    f.colors = global_;
  } else {
    f.local = std::any_of(colors.begin(), colors.end(), [&](uint32_t c) {
      return std::find(global_.begin(), global_.end(), c) == global_.end();
    });
    f.colors = f.local ? padded(colors) : global_;
  }

  // The rectangle of machine pixels that differ from what the screen shows already.
  int x0 = 0, x1 = kSide, y0 = 0, y1 = kSide;
  if (any_shown_ && !options_.whole_frames) {
    x0 = kSide, x1 = 0, y0 = kSide, y1 = 0;
    for (int y = 0; y < kSide; ++y) {
      const uint32_t* a = &held_[size_t(y) * kSide];
      const uint32_t* b = &shown_[size_t(y) * kSide];
      if (std::memcmp(a, b, sizeof(uint32_t) * kSide) == 0) continue;
      int l = 0, r = kSide;
      while (a[l] == b[l]) ++l;
      while (a[r - 1] == b[r - 1]) --r;
      x0 = std::min(x0, l);
      x1 = std::max(x1, r);
      y0 = std::min(y0, y);
      y1 = y + 1;
    }
    // A still picture that outlasted the longest delay: one pixel, the same again.
    if (y1 == 0) x0 = y0 = 0, x1 = y1 = 1;
  }
  const int scale = options_.scale;
  f.left = column_start(x0);
  f.top = y0 * scale;
  f.width = column_start(x1) - f.left;
  f.height = (y1 - y0) * scale;
  f.indices.resize(size_t(f.width) * f.height);

  // A machine row's indices, then the row widened and repeated.
  std::vector<uint8_t> row(kSide);
  uint8_t* out = f.indices.data();
  for (int y = y0; y < y1; ++y) {
    const uint32_t* in = &held_[size_t(y) * kSide];
    uint32_t last = in[x0] + 1;
    uint8_t index = 0;
    for (int x = x0; x < x1; ++x) {
      if (in[x] != last) {
        last = in[x];
        index = static_cast<uint8_t>(std::find(f.colors.begin(), f.colors.end(), last) -
                                     f.colors.begin());
      }
      row[x] = index;
    }
    uint8_t* first_row = out;
    for (int x = x0; x < x1; ++x) {
      const int n = column_start(x + 1) - column_start(x);
      std::memset(out, row[x], n);
      out += n;
    }
    for (int k = 1; k < scale; ++k) {
      std::memcpy(out, first_row, f.width);
      out += f.width;
    }
  }

  f.delay = static_cast<uint16_t>(held_ticks_ * kTickDelay);
  shown_.swap(held_);
  any_shown_ = true;
  ++frames_;
  ready_.push_back(std::move(f));
}

}  // namespace zemtar
