#include "gif_capture.h"

#include <utility>

namespace zemtar {

GifCapture::GifCapture(Emulator& emu, Take take) : emu_(&emu), take_(std::move(take)) {
  emu.set_frame_watcher(this);
}

GifCapture::~GifCapture() {
  stop();
}

void GifCapture::stop() {
  if (emu_ && emu_->frame_watcher() == this) emu_->set_frame_watcher(nullptr);
  emu_ = nullptr;
}

void GifCapture::frame_ended(Emulator& emu) {
  // picture() draws a frame that drew on demand, as a screenshot there would.
  const ScreenBitmap* picture = emu.picture();
  if (!picture) return;
  ++pictures_;
  take_(picture->pixels);
}

}  // namespace zemtar
