// The browser's side of the Emulator: plain C functions that the page's module calls.
// Bytes cross in the module's memory: the page allocates with malloc, writes and frees.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/base/io_error.h"
#include "core/emulator/emulator.h"
#include "core/files/gif_frames.h"
#include "core/files/png.h"
#include "core/files/recording.h"
#include "core/files/save_slot.h"
#include "core/files/texts.h"
#include "core/host/gif_capture.h"
#include "core/host/host_session.h"
#include "core/host/key_map.h"
#include "core/host/shortcuts.h"

namespace zemtar {

// The free firmware, built into the module (firmware_data.cpp, made by the build).
extern const uint8_t kBuiltInRom[];
extern const size_t kBuiltInRomSize;

namespace {

// A recording may be larger than an image, but not as large as on the desktop: the module's
// memory holds it twice while it is checked, and its inputs decoded. 16 MB is hours of play.
constexpr size_t kMaxPageRecordingSize = size_t{16} << 20;

struct Session {
  HostSession host;
  int start_load_result = 0;
  // How the recording being opened ended: 1 playing, 2 refused (with the error kept).
  int open_result = 0;
  std::string text_out;
  std::string error;
  int error_code = 0;  // the IoError's, 0 for the page's own messages
  std::vector<uint8_t> out;
  // Capture GIF: the frames, taken one by one by the page's encoder.
  std::unique_ptr<GifFrames> gif;
  std::unique_ptr<GifCapture> gif_capture;
  GifFrame gif_frame;
  // The page's shortcuts (the defaults), and the slot last read.
  Shortcuts shortcuts;
  std::optional<SaveSlot> slot;
  // The picture as the canvas takes it: bytes R, G, B, A.
  uint32_t rgba[ScreenBitmap::kWidth * ScreenBitmap::kHeight] = {};
};

Session* session = nullptr;

Emulator& emu() {
  return session->host.emulator();
}

// The desktop's error box: the message and a full stop, then the file on a line of its own.
void report(const IoError& e, const std::string& name) {
  session->error = error_box_text(e.what(), name.empty() ? e.path() : name);
  session->error_code = e.code();
}

void use_built_in_rom() {
  emu().set_rom_image(std::vector<uint8_t>(kBuiltInRom, kBuiltInRom + kBuiltInRomSize), "bios.dat");
}

// A reset reads the ROM image again; its errors name the ROM by the name the user knows.
int guarded_reset(bool power_on) {
  try {
    if (power_on)
      emu().start();
    else
      emu().reset();
    return 0;
  } catch (const IoError& e) {
    report(e, "");
    return 1;
  }
}

// A tape, a snapshot or a recording, as Open and a drop load it. 0, or 1 with the error kept.
int load_bytes(const uint8_t* bytes, size_t size, const char* name) {
  session->open_result = 0;
  try {
    session->host.load_image(std::span<const uint8_t>(bytes, size), name);
    return 0;
  } catch (const IoError& e) {
    report(e, name);
    return 1;
  }
}

// After frames: the file given with the page, loaded or refused, is told once.
int after_frames(const HostSession::Frame& f) {
  if (f.start_load == StartLoad::kLoaded) session->start_load_result = 1;
  if (f.start_load == StartLoad::kRefused) {
    report(*session->host.start_load_error(), "");
    session->start_load_result = 2;
  }
  if (f.open_end == OpenEnd::kPlaying) session->open_result = 1;
  if (f.open_end == OpenEnd::kRefused) {
    report(*session->host.open_error(), "");
    session->open_result = 2;
  }
  return f.frames;
}

}  // namespace
}  // namespace zemtar

using zemtar::emu;
using zemtar::session;
using zemtar::use_built_in_rom;

extern "C" {

// Makes the machine and starts it on the built-in firmware. 0, or 1 with zemtar_error().
EMSCRIPTEN_KEEPALIVE int zemtar_start() {
  using namespace zemtar;
  if (!session) {
    session = new Session;
    // The module's memory holds a recording twice while it is checked, and its inputs decoded.
    session->host.set_max_recording_size(kMaxPageRecordingSize);
    use_built_in_rom();
  }
  const int failed = guarded_reset(true);
  // Back 1 s and Back 5 s reach through this: 60 s of machine time, 16 MB at most.
  if (!emu().time().history()) emu().time().enable_history();
  return failed;
}

EMSCRIPTEN_KEEPALIVE const char* zemtar_error() {
  return session->error.c_str();
}

// The code of the core's error in zemtar_error() (io_error.h), by which the page translates it;
// 0 for a message of the page's own.
EMSCRIPTEN_KEEPALIVE int zemtar_error_code() {
  return session->error_code;
}

// Exactly n frames, the typist before each: the clock stepped by hand.
EMSCRIPTEN_KEEPALIVE void zemtar_run_frames(int n) {
  zemtar::after_frames(session->host.run(n));
}

// An animation frame, elapsed_ms after the last one: the frames the speed owes; returns how many
// ran.
EMSCRIPTEN_KEEPALIVE int zemtar_advance(double elapsed_ms, double refresh_ms) {
  return zemtar::after_frames(session->host.advance(static_cast<int64_t>(elapsed_ms * 1e6),
                                                    static_cast<int64_t>(refresh_ms * 1e6)));
}

// Frames run since the machine was made.
EMSCRIPTEN_KEEPALIVE double zemtar_frames() {
  return static_cast<double>(emu().frames_run());
}

// Percent of the real machine's speed, 0 for Unlimited. 0, or 1 for a speed there is not.
EMSCRIPTEN_KEEPALIVE int zemtar_set_speed(int percent) {
  return session->host.pacer().set_speed(percent) ? 0 : 1;
}
EMSCRIPTEN_KEEPALIVE int zemtar_speed() {
  return session->host.pacer().speed();
}

// Types UTF-8 text on the machine's keys, replacing what is still being typed; returns how many
// characters no key produces (they are left out).
EMSCRIPTEN_KEEPALIVE int zemtar_type(const char* text) {
  return static_cast<int>(session->host.type(text));
}

EMSCRIPTEN_KEEPALIVE int zemtar_typing() {
  return session->host.typing();
}

EMSCRIPTEN_KEEPALIVE void zemtar_stop_typing() {
  session->host.stop_typing();
}

// Whether a draw painted anything since the last call.
EMSCRIPTEN_KEEPALIVE int zemtar_take_changed() {
  return session->host.take_picture_changed();
}

// The picture as RGBA bytes, 256 x 256.
EMSCRIPTEN_KEEPALIVE const uint32_t* zemtar_picture() {
  const zemtar::ScreenBitmap* screen = emu().picture();
  // 0x00BBGGRR is R, G, B, 0 in memory: only the alpha byte is missing.
  if (screen)
    for (size_t i = 0; i < std::size(session->rgba); ++i)
      session->rgba[i] = screen->pixels[i] | 0xFF000000u;
  return session->rgba;
}

EMSCRIPTEN_KEEPALIVE int zemtar_reset() {
  return zemtar::guarded_reset(false);
}

// Back so many frame ticks through the history, as far as it reaches; the frames gone back. The
// machine runs on from there (paused, if it was), and what came after is dropped.
EMSCRIPTEN_KEEPALIVE int zemtar_rewind(int frames) {
  return static_cast<int>(session->host.rewind_frames(static_cast<uint64_t>(frames)));
}

// The first frame tick the history reaches back to (zemtar_frames() is now).
EMSCRIPTEN_KEEPALIVE double zemtar_history_first() {
  return static_cast<double>(emu().time().history_first_frame());
}

// To the point right after that frame tick, within the kept history; what comes after stays
// until the machine runs on.
EMSCRIPTEN_KEEPALIVE void zemtar_seek(double frame) {
  session->host.stop_typing();
  emu().time().seek_frame(static_cast<uint64_t>(frame < 0 ? 0 : frame));
}

EMSCRIPTEN_KEEPALIVE int zemtar_paused() {
  return emu().paused();
}

EMSCRIPTEN_KEEPALIVE void zemtar_toggle_pause() {
  emu().toggle_pause();
}

// A key by its code alone (the script API's): the machine's table, whatever the key map.
EMSCRIPTEN_KEEPALIVE void zemtar_key_down(int vk, int source) {
  session->host.key_down(nullptr, static_cast<uint16_t>(vk), static_cast<uint32_t>(source));
}

EMSCRIPTEN_KEEPALIVE void zemtar_key_up(int vk, int source) {
  session->host.key_up(static_cast<uint16_t>(vk), static_cast<uint32_t>(source));
}

EMSCRIPTEN_KEEPALIVE void zemtar_release_all_keys() {
  session->host.release_all_keys();
}

// A host key by its row of the physical-key table, through the key map in use.
EMSCRIPTEN_KEEPALIVE void zemtar_key_down_row(int row, int vk, int source) {
  using namespace zemtar;
  session->host.key_down(row >= 0 && row < kPhysicalKeyCount ? &kPhysicalKeys[row] : nullptr,
                         static_cast<uint16_t>(vk), static_cast<uint32_t>(source));
}

EMSCRIPTEN_KEEPALIVE void zemtar_key_up_row(int vk, int source) {
  session->host.key_up(static_cast<uint16_t>(vk), static_cast<uint32_t>(source));
}

// The key map from its text (name: what an error names); an empty text is the machine's table.
// 0, or 1 with zemtar_error() (the map in use stays).
EMSCRIPTEN_KEEPALIVE int zemtar_set_key_map(const char* text, const char* name) {
  using namespace zemtar;
  try {
    session->host.set_key_map(parse_key_map(text, name));
    return 0;
  } catch (const IoError& e) {
    report(e, "");
    return 1;
  }
}

// The on-screen keys: a place pressed or let go under a source of its own.
EMSCRIPTEN_KEEPALIVE void zemtar_press_place(int place, int source) {
  session->host.press_place(place, static_cast<uint32_t>(source));
}

EMSCRIPTEN_KEEPALIVE void zemtar_release_source(int source) {
  session->host.release_source(static_cast<uint32_t>(source));
}

// Whether the machine sees the place held, whoever holds it.
EMSCRIPTEN_KEEPALIVE int zemtar_place_held(int place) {
  return session->host.place_held(place);
}

// The machine's keyboard as it is laid out (the core's rows), for the page's keyboard.
EMSCRIPTEN_KEEPALIVE int zemtar_keyboard_row_count() {
  return static_cast<int>(zemtar::keyboard_rows().size());
}

EMSCRIPTEN_KEEPALIVE int zemtar_keyboard_row_block(int row) {
  return zemtar::keyboard_rows()[static_cast<size_t>(row)].block;
}

EMSCRIPTEN_KEEPALIVE int zemtar_keyboard_row_length(int row) {
  return static_cast<int>(zemtar::keyboard_rows()[static_cast<size_t>(row)].places.size());
}

EMSCRIPTEN_KEEPALIVE int zemtar_keyboard_row_place(int row, int i) {
  return zemtar::keyboard_rows()[static_cast<size_t>(row)].places[static_cast<size_t>(i)];
}

EMSCRIPTEN_KEEPALIVE int zemtar_key_width(int place) {
  return zemtar::key_width(place);
}

// What the place shows: the Zemtar firmware's legend (or the map's, for another ROM).
EMSCRIPTEN_KEEPALIVE const char* zemtar_place_legend(int place) {
  session->text_out = session->host.place_info(place).legend;
  return session->text_out.c_str();
}

// The host keys that reach the place under the map in use, by their code names, space apart;
// every key the machine's table does not list is one "…" on main 7 2.
EMSCRIPTEN_KEEPALIVE const char* zemtar_place_keys(int place) {
  session->text_out = session->host.place_info(place).key_names();
  return session->text_out.c_str();
}

// The physical-key table, row by row, for the page's key map.
EMSCRIPTEN_KEEPALIVE int zemtar_key_count() {
  return zemtar::kPhysicalKeyCount;
}
EMSCRIPTEN_KEEPALIVE const char* zemtar_key_code(int i) {
  return zemtar::kPhysicalKeys[i].code;
}
EMSCRIPTEN_KEEPALIVE int zemtar_key_vk(int i, int typing) {
  return zemtar::physical_key_vk(zemtar::kPhysicalKeys[i], typing != 0);
}

// Whether a file of this size may be read at all (by its first bytes, head, a recording may be
// larger than an image). 0, or 1 with zemtar_error().
EMSCRIPTEN_KEEPALIVE int zemtar_check_size(double size, const char* name, const uint8_t* head,
                                           int head_size) {
  try {
    session->host.check_file_size(static_cast<uint64_t>(size),
                                  std::span<const uint8_t>(head, head ? size_t(head_size) : 0),
                                  name);
    return 0;
  } catch (const zemtar::IoError& e) {
    zemtar::report(e, name);
    return 1;
  }
}

// A tape, a snapshot or a recording (which then plays), as Open and a drop load it. 0, or 1
// with zemtar_error().
EMSCRIPTEN_KEEPALIVE int zemtar_load(const uint8_t* bytes, int size, const char* name) {
  // What the user loads stays: a file given with the page and not loaded yet is dropped.
  return zemtar::load_bytes(bytes, static_cast<size_t>(size), name);
}

// A file given with the page (its address): kept, and loaded once the program in the ROM has
// finished starting, as the desktop's command line does. zemtar_take_start_load() tells when.
EMSCRIPTEN_KEEPALIVE void zemtar_load_at_start(const uint8_t* bytes, int size, const char* name) {
  session->host.load_at_start(name, std::vector<uint8_t>(bytes, bytes + size));
  session->start_load_result = 0;
}

// 1 once the file given at start has been loaded, 2 once it was refused (with zemtar_error()),
// 0 otherwise; each outcome is told once.
EMSCRIPTEN_KEEPALIVE int zemtar_take_start_load() {
  return std::exchange(session->start_load_result, 0);
}

// The user's own ROM image (nullptr: the built-in one again), then a reset that reads it.
EMSCRIPTEN_KEEPALIVE int zemtar_set_rom(const uint8_t* bytes, int size, const char* name) {
  using namespace zemtar;
  if (!bytes)
    use_built_in_rom();
  else
    emu().set_rom_image(std::vector<uint8_t>(bytes, bytes + size), name);
  return guarded_reset(false);
}

// Record and Stop recording: every input from now on, then the .lvr file's bytes in
// zemtar_output() (its size returned; 0 when nothing was being recorded).
EMSCRIPTEN_KEEPALIVE void zemtar_start_recording() {
  if (!emu().time().recording()) emu().time().start_recording();
}
EMSCRIPTEN_KEEPALIVE int zemtar_finish_recording() {
  session->out.clear();
  if (emu().time().recording()) session->out = emu().time().finish_recording();
  return static_cast<int>(session->out.size());
}
EMSCRIPTEN_KEEPALIVE int zemtar_recording() {
  return emu().time().recording();
}
EMSCRIPTEN_KEEPALIVE int zemtar_playing() {
  return emu().time().playing();
}

// A view-only playback: the recording playing or opened next ignores every key until it ends.
EMSCRIPTEN_KEEPALIVE void zemtar_set_view_only(int on) {
  session->host.set_view_only(on != 0);
}
EMSCRIPTEN_KEEPALIVE int zemtar_view_only() {
  return session->host.view_only();
}

// A long recording opening in the frames to come: 0 when none is, else 1 + how far in tenths
// of a percent (1 to 1001). zemtar_take_open() then tells once how it ended: 1 playing, 2
// refused (with zemtar_error()).
EMSCRIPTEN_KEEPALIVE int zemtar_opening() {
  return session->host.opening() ? 1 + static_cast<int>(emu().time().opening_progress() * 1000) : 0;
}
EMSCRIPTEN_KEEPALIVE int zemtar_take_open() {
  return std::exchange(session->open_result, 0);
}

// Capture GIF: from now every frame tick's picture becomes GIF frames (whole ones, for the
// page's encoder), scale 1 to 4, tv 1 for the 4:3 aspect. 1 when the scale is out of range.
EMSCRIPTEN_KEEPALIVE int zemtar_gif_start(int scale, int tv) {
  if (scale < 1 || scale > 4) return 1;
  session->gif_capture.reset();
  session->gif = std::make_unique<zemtar::GifFrames>(zemtar::GifOptions{scale, tv != 0, true});
  session->gif_capture = std::make_unique<zemtar::GifCapture>(
      emu(), [](const uint32_t* pixels) { session->gif->add(pixels); });
  return 0;
}
EMSCRIPTEN_KEEPALIVE int zemtar_gif_capturing() {
  return session->gif_capture != nullptr;
}
// Stop: the last picture becomes a frame too; the frames wait to be taken.
EMSCRIPTEN_KEEPALIVE void zemtar_gif_stop() {
  session->gif_capture.reset();
  if (session->gif) session->gif->finish();
}
// The next finished frame into the zemtar_gif_frame_* views: 1, or 0 when there is none (the
// frames of a stopped capture are then let go).
EMSCRIPTEN_KEEPALIVE int zemtar_gif_take() {
  if (!session->gif) return 0;
  if (!session->gif->has_frame()) {
    if (!session->gif_capture) session->gif.reset();
    return 0;
  }
  session->gif_frame = session->gif->take();
  return 1;
}
EMSCRIPTEN_KEEPALIVE int zemtar_gif_width() {
  return session->gif_frame.width;
}
EMSCRIPTEN_KEEPALIVE int zemtar_gif_height() {
  return session->gif_frame.height;
}
EMSCRIPTEN_KEEPALIVE const uint8_t* zemtar_gif_frame_indices() {
  return session->gif_frame.indices.data();
}
// 0x00BBGGRR; a power of two of them.
EMSCRIPTEN_KEEPALIVE const uint32_t* zemtar_gif_frame_colors() {
  return session->gif_frame.colors.data();
}
EMSCRIPTEN_KEEPALIVE int zemtar_gif_frame_color_count() {
  return static_cast<int>(session->gif_frame.colors.size());
}
// 1: a colour table of its own (after a palette change); 0: the first frame's.
EMSCRIPTEN_KEEPALIVE int zemtar_gif_frame_local() {
  return session->gif_frame.local;
}
// Hundredths of a second.
EMSCRIPTEN_KEEPALIVE int zemtar_gif_frame_delay() {
  return session->gif_frame.delay;
}

// The 82205-byte snapshot or the PNG of the screen, in zemtar_output(); returns its size.
EMSCRIPTEN_KEEPALIVE int zemtar_snapshot() {
  session->out = emu().snapshot();
  return static_cast<int>(session->out.size());
}
EMSCRIPTEN_KEEPALIVE int zemtar_screenshot() {
  const zemtar::ScreenBitmap* screen = emu().picture();
  session->out = zemtar::encode_png(screen->pixels, zemtar::ScreenBitmap::kWidth,
                                    zemtar::ScreenBitmap::kHeight);
  return static_cast<int>(session->out.size());
}
EMSCRIPTEN_KEEPALIVE const uint8_t* zemtar_output() {
  return session->out.data();
}

EMSCRIPTEN_KEEPALIVE double zemtar_playback_position() {
  return static_cast<double>(emu().time().playback_position());
}
EMSCRIPTEN_KEEPALIVE double zemtar_playback_frames() {
  return static_cast<double>(emu().time().playback_frames());
}

// The shortcut a key of this row takes with these modifiers (the core's bits), under the key map
// in use: the action's number, the number of actions for a key taken for none (Super), -1 for a
// key that goes to the machine.
EMSCRIPTEN_KEEPALIVE int zemtar_shortcut(int row, int mods) {
  using namespace zemtar;
  if (row < 0 || row >= kPhysicalKeyCount) return -1;
  const Chord c = chord_of(&kPhysicalKeys[row], static_cast<uint8_t>(mods));
  const KeyMap& map = session->host.key_map();
  if (!session->shortcuts.takes(c, map)) return -1;
  const auto a = session->shortcuts.active_for(c, map);
  return a ? static_cast<int>(*a) : kActionCount;
}
// Its name ("pause", "load_slot_3", ...), "" past the last; the names are literals.
EMSCRIPTEN_KEEPALIVE const char* zemtar_action_name(int action) {
  const std::string_view name = zemtar::action_name(static_cast<zemtar::Action>(action));
  return name.empty() ? "" : name.data();
}

// A save slot of the machine as it stands, with its picture, in zemtar_output(); its size.
EMSCRIPTEN_KEEPALIVE int zemtar_save_slot(const char* program, double time_ms) {
  const zemtar::ScreenBitmap* screen = emu().screen();
  session->out =
      zemtar::encode_save_slot(screen->pixels, emu().snapshot(), program, int64_t(time_ms));
  return static_cast<int>(session->out.size());
}
// Reads a kept slot: 0 this program's, 1 damaged, 2 another program's
// (zemtar_slot_program() names it); zemtar_load_slot() then loads a good one.
EMSCRIPTEN_KEEPALIVE int zemtar_read_slot(const uint8_t* bytes, int size, const char* program) {
  session->slot = zemtar::decode_save_slot({bytes, static_cast<size_t>(std::max(0, size))});
  if (!session->slot) return 1;
  return session->slot->program == program ? 0 : 2;
}
EMSCRIPTEN_KEEPALIVE const char* zemtar_slot_program() {
  session->text_out = session->slot ? session->slot->program : "";
  return session->text_out.c_str();
}
EMSCRIPTEN_KEEPALIVE double zemtar_slot_time() {
  return session->slot ? double(session->slot->time_ms) : 0;
}
// 0, or 1 with zemtar_error().
EMSCRIPTEN_KEEPALIVE int zemtar_load_slot(const char* name) {
  if (!session->slot) return 1;
  return zemtar::load_bytes(session->slot->snapshot.data(), session->slot->snapshot.size(), name);
}

}  // extern "C"
