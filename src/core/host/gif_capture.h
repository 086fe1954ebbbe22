// A GIF capture: the picture of every frame tick an Emulator runs, as its screenshot shows it,
// handed to whoever makes the GIF of them (GifWriter on the desktop, GifFrames on the page).
#pragma once

#include <cstdint>
#include <functional>

#include "../emulator/emulator.h"

namespace zemtar {

class GifCapture final : public FrameWatcher {
 public:
  using Take = std::function<void(const uint32_t* pixels)>;
  // Watches emu's frame ticks from now until it is dropped or stop() is called.
  GifCapture(Emulator& emu, Take take);
  ~GifCapture() override;
  GifCapture(const GifCapture&) = delete;
  GifCapture& operator=(const GifCapture&) = delete;

  void stop();
  uint64_t pictures() const { return pictures_; }

  void frame_ended(Emulator& emu) override;

 private:
  Emulator* emu_;
  Take take_;
  uint64_t pictures_ = 0;
};

}  // namespace zemtar
