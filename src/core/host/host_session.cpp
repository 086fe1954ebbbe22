/*
 * Stands between a front end and the Emulator: it is the Emulator's own Frontend and passes
 * pictures on to the outer one. Keys, typing and loads act on the emulator at once, unless
 * view_only() holds keys off. tick(), advance() and run() share frames(), which opens a slice of a
 * long recording, notes the state, runs the pacer and works out from the difference what the front
 * end must be told.
 */
#include "host_session.h"

#include <algorithm>

#include "../files/recording.h"

namespace zemtar {

namespace {

// The place every key the machine's table does not list presses (readmask's default).
constexpr int kOthersPlace = 7 * 8 + 2;

}  // namespace

std::string PlaceInfo::key_names() const {
  std::string out;
  auto add = [&out](const char* name) {
    if (!out.empty()) out += ' ';
    out += name;
  };
  for (const PhysicalKey* k : keys) add(k->code);
  if (other_keys) add("\u2026");
  return out;
}

HostSession::HostSession(Frontend* frontend, FramePacer::Clock clock)
    : outer_(frontend), emu_(this), pacer_(std::move(clock)), max_recording_(kMaxRecordingSize) {
  // The pacer keeps these pointers and calls both before frames, so they must live as long as it
  // does.
  pacer_.set_typist(&typist_);
  pacer_.set_key_gate(&gate_);
  emu_.time().set_opening_slice(kOpeningChunk);
}

void HostSession::present(const ScreenBitmap& bitmap) {
  // Two flags for two spans: frames_changed_ is cleared before each run of frames and ends up in
  // its Frame, while changed_ is not cleared there.
  if (emu_.draw_changed()) changed_ = frames_changed_ = true;
  if (outer_) outer_->present(bitmap);
}

void HostSession::focus_window() {
  if (outer_) outer_->focus_window();
}

// Wakes the pacer and ends a playback, so that the press acts on the live machine. Returns true
// when this press itself led to a debugger stop, not when the machine already stood in one.
bool HostSession::key_down(const PhysicalKey* key, uint16_t vk, uint32_t source) {
  if (view_only()) return false;
  pacer_.wake();
  if (emu_.time().playing()) emu_.time().stop_playing();
  const bool was_stopped = emu_.frame_interrupted();
  // A source that still holds codes presses the same ones again, whatever key or vk comes with it.
  // Otherwise the key map chooses, and the plain vk serves when there is no key or no map.
  std::vector<uint16_t> codes = emu_.held_codes(source);
  if (!codes.empty())
    gate_.press(emu_, codes, source);
  else if (!key || key_map_.empty())
    gate_.press_vk(emu_, vk, source);
  else
    gate_.press(emu_, key_map_.codes_for(key, vk), source);
  return !was_stopped && emu_.frame_interrupted();
}

void HostSession::key_up(uint16_t vk, uint32_t source) {
  if (view_only()) return;
  pacer_.wake();
  gate_.release(emu_, vk, source);
}

// Presses a place of the key matrix directly, past the key map and the gate. A place out of range
// is ignored.
void HostSession::press_place(int place, uint32_t source) {
  if (place < 0 || place >= kKeyPlaceCount || view_only()) return;
  pacer_.wake();
  if (emu_.time().playing()) emu_.time().stop_playing();
  emu_.key_down_at({key_place_code(place)}, source);
}

void HostSession::release_source(uint32_t source) {
  if (!view_only()) emu_.key_up_source(source);
}

void HostSession::set_key_map(KeyMap map) {
  // Let go before the map changes, so no key stays down by codes that the new map may not give.
  release_all_keys();
  key_map_ = std::move(map);
}

bool HostSession::place_held(int place) const {
  if (place < 0 || place >= kKeyPlaceCount) return false;
  const auto& m = emu_.machine().key_matrix;
  // Main places go eight to a row: 58 is row 7, bit 2. The later ones go four to a row from row
  // 12: the formula takes 70 to row 13, bit 2. A set bit is a held key.
  return place < kMainPlaceCount ? (m[place / 8] >> (place % 8) & 1) != 0
                                 : (m[12 + (place - 64) / 4] >> ((place - 64) % 4) & 1) != 0;
}

PlaceInfo HostSession::place_info(int place) const {
  PlaceInfo info;
  if (place < 0 || place >= kKeyPlaceCount) return info;
  info.held = place_held(place);
  info.legend = key_map_.legend(place);
  // The map's own legend comes first; the firmware's fills in only when the map has none and that
  // firmware is in memory.
  if (info.legend.empty() && is_zemtar_firmware(emu_.ram().data()))
    info.legend = zemtar_firmware_legend(place);
  for (const PhysicalKey& k : kPhysicalKeys) {
    // The grave key is the one the table lists there; the rest are "…".
    if (!key_map_.entry(k) && Machine::readmask(k.vk) == key_place_code(kOthersPlace) &&
        k.vk != vk::kVkOem3) {
      info.other_keys = info.other_keys || place == kOthersPlace;
      continue;
    }
    for (uint16_t code : key_map_.codes_for(&k, k.vk))
      if (key_place_of(code) == place) {
        info.keys.push_back(&k);
        // A key whose codes reach this place more than once is still listed once.
        break;
      }
  }
  return info;
}

HostSession::Before HostSession::before_frames() {
  // A recording plays at the speed chosen, and a held key is no still screen.
  if (emu_.time().playing() || emu_.keys_held()) pacer_.wake();
  frames_changed_ = false;
  // Taken before the frames run, because after_frames finds the end of a playback or of typing by
  // comparing with it.
  return Before{emu_.time().playing(), typist_.active()};
}

HostSession::Frame HostSession::after_frames(const Before& before, const FramePacer::Result& r) {
  Frame f;
  f.frames = r.frames;
  f.drew = r.drew;
  f.stop = r.stop;
  // A recorded tick draws only as it drew when it was made (not at all in one made on demand):
  // after ticks played the front end takes the picture, which draws it if stale.
  if (before.playing && r.drew) changed_ = frames_changed_ = true;
  f.picture_changed = frames_changed_;
  // A view-only playback is over with its end.
  if (before.playing && !emu_.time().playing() && !emu_.time().opening()) view_only_ = false;
  // After a stop no start load is taken, so none replaces the machine the debugger has just
  // halted.
  if (r.stop != StopReason::kNone) return f;
  if (start_load_.due(emu_)) {
    std::vector<uint8_t> bytes = start_load_.take_bytes();
    if (bytes.empty()) {
      // A request without bytes loads nothing here: the front end is told that the moment has
      // come.
      f.start_load = StartLoad::kDue;
    } else {
      try {
        // load_checked and not load_image, which would first cancel the start load being carried
        // out here.
        load_checked(bytes, start_load_.name());
        // A long recording is told once it is open.
        opening_at_start_ = emu_.time().opening();
        if (!opening_at_start_) f.start_load = StartLoad::kLoaded;
      } catch (const IoError& e) {
        start_error_ = e;
        // A path the error already names is kept.
        if (start_error_->path().empty()) start_error_->with_path(start_load_.name());
        f.start_load = StartLoad::kRefused;
      }
    }
  }
  if (before.typing && !typist_.active()) {
    f.typing_finished = true;
    f.skipped = typist_.skipped();
  }
  return f;
}

// Carries on opening a long recording for a short while, so that frames still run between slices.
// An error ends the opening and is kept for the front end, as a start load's or as a user's.
void HostSession::open_slice(Frame& f) {
  if (!emu_.time().opening()) return;
  // The pictures go on while it opens.
  pacer_.wake();
  const int64_t start = pacer_.now();
  try {
    // Bounded by time and by count: with a clock that stands still, the count alone ends the loop.
    for (int i = 0; i < kMaxOpeningChunks && pacer_.now() - start < kOpeningSliceNs; ++i) {
      if (!emu_.time().continue_opening(kOpeningChunk)) continue;
      if (opening_at_start_)
        f.start_load = StartLoad::kLoaded;
      else
        f.open_end = OpenEnd::kPlaying;
      break;
    }
  } catch (const IoError& e) {
    view_only_ = false;
    if (opening_at_start_) {
      start_error_ = e;
      f.start_load = StartLoad::kRefused;
    } else {
      open_error_ = e;
      f.open_end = OpenEnd::kRefused;
    }
  }
}

template <class RunFrames>
HostSession::Frame HostSession::frames(RunFrames&& run_frames) {
  Frame opened;
  // Before the state is noted, so a recording that finishes opening in this call already counts as
  // playing for its frames.
  open_slice(opened);
  const Before before = before_frames();
  Frame f = after_frames(before, run_frames());
  // after_frames starts a new Frame, so the results of the opening are copied in; its start_load
  // is replaced only when the opening had one to tell.
  f.open_end = opened.open_end;
  if (opened.start_load != StartLoad::kNone) f.start_load = opened.start_load;
  return f;
}

HostSession::Frame HostSession::tick(int64_t refresh_ns) {
  return frames([&] { return pacer_.tick(emu_, refresh_ns); });
}

HostSession::Frame HostSession::advance(int64_t elapsed_ns, int64_t refresh_ns) {
  return frames([&] { return pacer_.advance(emu_, elapsed_ns, refresh_ns); });
}

HostSession::Frame HostSession::run(int frames_to_run) {
  return frames([&] { return pacer_.run(emu_, frames_to_run); });
}

size_t HostSession::type(const std::string& utf8) {
  typist_.start(emu_, utf8);
  pacer_.wake();
  return typist_.skipped();
}

uint64_t HostSession::rewind_frames(uint64_t frames) {
  // Typing ends first, or the typist would go on with its keys from the earlier moment.
  stop_typing();
  const bool paused = emu_.paused();
  const uint64_t gone = emu_.time().rewind_frames(frames);
  // The history holds the pause where it was asked for; before it, the machine ran.
  if (paused && !emu_.paused()) emu_.set_paused(true);
  return gone;
}

// Only stores the request; after_frames carries it out once it is due.
void HostSession::load_at_start(std::string name, std::vector<uint8_t> bytes) {
  start_error_.reset();
  // It replaces an earlier one, which may be opening.
  if (opening_at_start_) emu_.time().cancel_opening();
  opening_at_start_ = false;
  start_load_.request(emu_, std::move(name), std::move(bytes));
}

ImageKind HostSession::load_file(const std::string& path) {
  // Drops a waiting start load and an opening before the new file is tried, so they stay dropped
  // even if it is refused.
  user_load();
  return emu_.load_file(path);
}

ImageKind HostSession::load_image(std::span<const uint8_t> bytes, const std::string& name) {
  user_load();
  return load_checked(bytes, name);
}

void HostSession::user_load() {
  start_load_.cancel();
  view_only_ = false;
  emu_.time().cancel_opening();
  opening_at_start_ = false;
}

ImageKind HostSession::load_checked(std::span<const uint8_t> bytes, const std::string& name) {
  check_file_size(bytes.size(), bytes, name);
  return emu_.load_image(bytes, name);
}

// The size comes apart from the bytes, so a caller can ask with the first bytes of a file alone.
// Above the ordinary limit only a file with the recording signature passes, up to max_recording_.
void HostSession::check_file_size(uint64_t size, std::span<const uint8_t> head,
                                  const std::string& name) const {
  if (size <= Machine::kFileBufferSize) return;
  // The minimum is needed because first() must not be asked for more bytes than there are; a head
  // shorter than the signature is no recording.
  if (is_recording(head.first(std::min(head.size(), kRecordingSignatureSize))) &&
      size <= max_recording_)
    return;
  throw IoError(io_code::kFileTooLarge).with_path(name);
}

}  // namespace zemtar
