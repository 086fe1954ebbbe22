// Animated GIF files of the machine's pictures, written with giflib (not in the page's build:
// the page gives the same frames to an encoder of its own).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "gif_frames.h"

namespace zemtar {

class AtomicFile;

// A GIF that loops forever, one picture added a frame tick (GifFrames), written as it goes
// into an AtomicFile: finish() writes the end and puts the file in its place; dropped without
// finish(), it leaves nothing. IoError naming the path when the file cannot be written.
class GifWriter {
 public:
  GifWriter(const std::string& path, GifOptions options);
  ~GifWriter();
  GifWriter(const GifWriter&) = delete;
  GifWriter& operator=(const GifWriter&) = delete;

  void add(const uint32_t* pixels);
  void finish();

  const std::string& path() const { return path_; }
  uint64_t pictures() const { return frames_.pictures(); }
  uint64_t frames() const { return frames_.frames(); }

 private:
  struct Encoder;
  void write_ready();

  std::string path_;
  GifFrames frames_;
  std::unique_ptr<AtomicFile> file_;
  std::unique_ptr<Encoder> encoder_;
  bool finished_ = false;
};

}  // namespace zemtar
