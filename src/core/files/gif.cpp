/*
 * Turns pictures into a looping GIF whose bytes build up in memory before they reach an
 * AtomicFile. A picture goes first to GifFrames, which holds it until a later call shows how long
 * it lasted, so an add often writes nothing. Frames that are ready pass through giflib into the
 * encoder's buffer, and from there to the file in large pieces. Finishing releases the held
 * picture, appends the trailer and commits, in that order.
 */
#include "gif.h"

#include <gif_lib.h>

#include <new>
#include <vector>

#include "file_write.h"

namespace zemtar {

// giflib writes into bytes of ours, which go to the file after each frame: its callback never
// fails, so the only errors left to it are out of memory.
struct GifWriter::Encoder {
  GifFileType* gif = nullptr;
  std::vector<uint8_t> out;
  bool started = false;

  Encoder() {
    int error = 0;
    // giflib keeps this address as UserData for put, so the Encoder must stay where it was built;
    // GifWriter holds it by pointer.
    gif = EGifOpen(this, &Encoder::put, &error);
    if (!gif) throw std::bad_alloc();
    EGifSetGifVersion(gif, true);
  }
  // Closing still calls put, which works because out is destroyed only after this body; those
  // bytes never reach the file.
  ~Encoder() {
    if (gif) EGifCloseFile(gif, nullptr);
  }
  static int put(GifFileType* gif, const GifByteType* bytes, int n) {
    auto* self = static_cast<Encoder*>(gif->UserData);
    self->out.insert(self->out.end(), bytes, bytes + n);
    return n;
  }
  static void check(int result) {
    if (result == GIF_ERROR) throw std::bad_alloc();
  }
  struct Map {
    ColorMapObject* map;
    explicit Map(const std::vector<uint32_t>& colors) {
      std::vector<GifColorType> table;
      // Red is the low byte: 0x00332211 becomes red 0x11, green 0x22, blue 0x33.
      for (uint32_t c : colors)
        table.push_back({static_cast<GifByteType>(c), static_cast<GifByteType>(c >> 8),
                         static_cast<GifByteType>(c >> 16)});
      map = GifMakeMapObject(static_cast<int>(table.size()), table.data());
      if (!map) throw std::bad_alloc();
    }
    ~Map() { GifFreeMapObject(map); }
  };

  // The screen with the first frame's colours as the file's table, then the loop for ever.
  void start(int width, int height, const std::vector<uint32_t>& colors) {
    // giflib copies the table, so ours can be freed on return.
    const Map global(colors);
    check(EGifPutScreenDesc(gif, width, height, 8, 0, global.map));
    check(EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE));
    check(EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0"));
    const GifByteType loop[3] = {1, 0, 0};  // sub-block 1: repeat count 0, for ever
    check(EGifPutExtensionBlock(gif, 3, loop));
    check(EGifPutExtensionTrailer(gif));
    started = true;
  }
  void frame(const GifFrame& f) {
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSE_DO_NOT;  // the next frame draws over this one
    gcb.UserInputFlag = false;
    gcb.DelayTime = f.delay;
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType ext[4];
    const size_t n = EGifGCBToExtension(&gcb, ext);
    check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), ext));
    if (f.local) {
      const Map local(f.colors);
      check(EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, false, local.map));
    } else {
      check(EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, false, nullptr));
    }
    for (int y = 0; y < f.height; ++y)
      check(EGifPutLine(gif, const_cast<GifPixelType*>(&f.indices[size_t(y) * f.width]), f.width));
  }
  // The trailer.
  void close() {
    // Cleared first, so that the destructor does not close it again if check throws.
    GifFileType* g = gif;
    gif = nullptr;
    check(EGifCloseFile(g, nullptr));
  }
};

GifWriter::GifWriter(const std::string& path, GifOptions options)
    : path_(path),
      frames_(options),
      file_(std::make_unique<AtomicFile>(path)),
      encoder_(std::make_unique<Encoder>()) {}

// Defined here, where Encoder and AtomicFile are complete types, as unique_ptr needs to delete
// them.
GifWriter::~GifWriter() = default;

void GifWriter::add(const uint32_t* pixels) {
  frames_.add(pixels);
  if (frames_.has_frame()) write_ready();
}

void GifWriter::finish() {
  if (finished_) return;
  frames_.finish();
  write_ready();
  // No frame at all: the screen alone, black.
  if (!encoder_->started) encoder_->start(frames_.width(), frames_.height(), {0, 0});
  // Closing adds the trailer to out, so the last write has to follow it.
  encoder_->close();
  file_->write(encoder_->out.data(), encoder_->out.size());
  encoder_->out.clear();
  file_->commit();
  finished_ = true;
}

void GifWriter::write_ready() {
  while (frames_.has_frame()) {
    const GifFrame f = frames_.take();
    if (!encoder_->started) encoder_->start(frames_.width(), frames_.height(), f.colors);
    encoder_->frame(f);
  }
  // Tested after the loop, so out may pass 65536 bytes; a smaller remainder waits for a later call
  // or finish().
  if (encoder_->out.size() >= (size_t{1} << 16)) {
    file_->write(encoder_->out.data(), encoder_->out.size());
    encoder_->out.clear();
  }
}

}  // namespace zemtar
