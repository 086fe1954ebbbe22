// The frames of an animated GIF made from the machine's pictures, one picture a frame tick:
// scaled by whole pixels, consecutive equal pictures merged, each frame only the part that
// changed, with the picture's own colours. No encoder here: the desktop writes the frames with
// giflib (gif.h), the page with its own encoder, and both get the same frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zemtar {

struct GifOptions {
  int scale = 1;  // 1 to 4 rows a machine row
  // The window's TV aspect: columns widened to 4:3 as the window widens them.
  bool tv_aspect = false;
  // Every frame the whole picture, for an encoder that writes no frame smaller than the screen
  // (the page's); the pictures a viewer shows are the same.
  bool whole_frames = false;
};

// One frame as a GIF image: a rectangle of colour indices into colours (a power of two entries,
// 0x00BBGGRR), shown for delay hundredths of a second over what the frames before left.
struct GifFrame {
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<uint8_t> indices;  // width x height, row after row
  std::vector<uint32_t> colors;
  // colors is the first frame's table (the file's global one) when false; a table of its own
  // when the picture's colours are not all in it (a palette change).
  bool local = false;
  uint16_t delay = 0;
};

class GifFrames {
 public:
  // A frame tick lasts 2/100 s (50 Hz).
  static constexpr uint16_t kTickDelay = 2;
  // The longest delay a GIF holds, in whole ticks; a still picture beyond it repeats.
  static constexpr uint16_t kMaxDelay = 65534;

  // A scale outside 1 to 4 is taken as the nearest of them.
  explicit GifFrames(GifOptions options);

  int width() const { return width_; }
  int height() const { return height_; }
  const GifOptions& options() const { return options_; }

  // The picture of one frame tick, 256 x 256 pixels of 0x00BBGGRR as the machine draws them
  // (each channel 0 or FFh: 8 colours at most). The frame before it is
  // finished once this one differs from it.
  void add(const uint32_t* pixels);
  // Finishes the picture held; nothing may be added after.
  void finish();

  // Frames finished and not taken yet, in order.
  bool has_frame() const { return taken_ < ready_.size(); }
  GifFrame take();

  // Frame ticks added, and frames finished.
  uint64_t pictures() const { return pictures_; }
  uint64_t frames() const { return frames_; }

 private:
  void finish_held();
  // The first output column of machine column c (c = 256: the width).
  int column_start(int c) const { return column_start_[c]; }

  GifOptions options_;
  int width_ = 0, height_ = 0;
  std::vector<int> column_start_;
  std::vector<uint32_t> held_;   // the picture not yet finished
  std::vector<uint32_t> shown_;  // what the frames finished so far leave on the screen
  bool holding_ = false;
  bool any_shown_ = false;
  uint32_t held_ticks_ = 0;
  std::vector<uint32_t> global_;
  // Finished frames; those before taken_ have been taken.
  std::vector<GifFrame> ready_;
  size_t taken_ = 0;
  uint64_t pictures_ = 0;
  uint64_t frames_ = 0;
};

// The size a GIF of these options has: 256 x scale rows, the columns square or 4:3.
int gif_width(const GifOptions& options);
int gif_height(const GifOptions& options);

}  // namespace zemtar
