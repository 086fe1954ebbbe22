// Reads an animated GIF back with giflib's decoder: every frame drawn over the ones before, as
// a viewer shows it, with its delay, whether it had a colour table of its own, and the loop.
#pragma once

#include <gif_lib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zemtar::testing {

struct ShownFrame {
  std::vector<uint32_t> pixels;  // the whole screen, 0x00BBGGRR
  int delay = 0;                 // hundredths of a second
  bool local_colors = false;
};

struct ReadGif {
  std::string error;  // empty when the file was read whole
  int width = 0, height = 0;
  bool loops_forever = false;
  std::vector<ShownFrame> frames;
  // The frames expanded by their delays: one picture per 2/100 s.
  std::vector<const std::vector<uint32_t>*> ticks() const {
    std::vector<const std::vector<uint32_t>*> out;
    for (const ShownFrame& f : frames)
      for (int k = 0; k < f.delay / 2; ++k) out.push_back(&f.pixels);
    return out;
  }
};

inline ReadGif read_gif(const std::string& path) {
  ReadGif r;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (!gif) {
    r.error = GifErrorString(error);
    return r;
  }
  if (DGifSlurp(gif) != GIF_OK) {
    r.error = GifErrorString(gif->Error);
    DGifCloseFile(gif, &error);
    return r;
  }
  r.width = gif->SWidth;
  r.height = gif->SHeight;
  std::vector<uint32_t> screen(size_t(r.width) * r.height, 0);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    for (int e = 0; e < image.ExtensionBlockCount; ++e) {
      const ExtensionBlock& b = image.ExtensionBlocks[e];
      if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 &&
          std::memcmp(b.Bytes, "NETSCAPE2.0", 11) == 0 && e + 1 < image.ExtensionBlockCount) {
        const ExtensionBlock& sub = image.ExtensionBlocks[e + 1];
        r.loops_forever =
            sub.ByteCount == 3 && sub.Bytes[0] == 1 && sub.Bytes[1] == 0 && sub.Bytes[2] == 0;
      }
    }
    GraphicsControlBlock gcb{};
    DGifSavedExtensionToGCB(gif, i, &gcb);
    const GifImageDesc& d = image.ImageDesc;
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    if (!map || d.Left + d.Width > r.width || d.Top + d.Height > r.height) {
      r.error = "image outside the screen or without colours";
      break;
    }
    for (int y = 0; y < d.Height; ++y)
      for (int x = 0; x < d.Width; ++x) {
        const int index = image.RasterBits[y * d.Width + x];
        if (index >= map->ColorCount) {
          r.error = "index outside the colour table";
          break;
        }
        const GifColorType c = map->Colors[index];
        screen[size_t(d.Top + y) * r.width + d.Left + x] =
            uint32_t(c.Red) | uint32_t(c.Green) << 8 | uint32_t(c.Blue) << 16;
      }
    r.frames.push_back({screen, gcb.DelayTime, d.ColorMap != nullptr});
  }
  DGifCloseFile(gif, &error);
  return r;
}

}  // namespace zemtar::testing
