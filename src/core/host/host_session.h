// One machine as a front end runs it: the Emulator with the frame pacer, the key gate, the key
// map, the typist and the file given at start around it, and the rules that tie them together
// written once. The window and the page each own one and keep only what is theirs (widgets,
// the canvas, storage).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "../base/io_error.h"
#include "../emulator/emulator.h"
#include "frame_pacer.h"
#include "key_gate.h"
#include "key_map.h"
#include "load_at_start.h"
#include "physical_keys.h"
#include "text_typer.h"

namespace zemtar {

// What a key place shows and how it stands: held (whoever holds it), the legend of the map or
// of the Zemtar firmware, and the host keys that reach it under the map in use.
struct PlaceInfo {
  bool held = false;
  std::string legend;
  std::vector<const PhysicalKey*> keys;
  // Every key the machine's table does not list lands on main 7 2: shown there as one "…".
  bool other_keys = false;
  // The keys by their code names, space apart, "…" last for the others.
  std::string key_names() const;
};

// How a recording opened a slice at a time ended in a tick.
enum class OpenEnd {
  kNone,
  kPlaying,  // checked whole, and playing from its start state
  kRefused,  // open_error() says why; the machine is as it was
};

// Where the file given at start stands after a tick.
enum class StartLoad {
  kNone,
  // Due, and given by name alone: the front end loads it now, its own way.
  kDue,
  // Given with its bytes: loaded, or refused (start_load_error() says why).
  kLoaded,
  kRefused,
};

class HostSession final : private Frontend {
 public:
  // frontend: the one that shows the pictures (nullptr: none); clock: the pacer's.
  explicit HostSession(Frontend* frontend = nullptr, FramePacer::Clock clock = {});
  HostSession(const HostSession&) = delete;
  HostSession& operator=(const HostSession&) = delete;

  Emulator& emulator() { return emu_; }
  const Emulator& emulator() const { return emu_; }
  FramePacer& pacer() { return pacer_; }
  const FramePacer& pacer() const { return pacer_; }
  const KeyGate& key_gate() const { return gate_; }
  const TextTyper& typist() const { return typist_; }
  const LoadAtStart& start_load() const { return start_load_; }

  // ---- Keys ----
  // A host key pressed: key is its row of the physical table (nullptr: one the table does not
  // know), vk what it sends now, source the key itself. A repeat (source still held) presses
  // what its first press did, whatever the modifiers did since; a key during playback takes
  // over, ending the recording where it stands (unless view_only()). True when the press's run
  // stopped at the debugger.
  bool key_down(const PhysicalKey* key, uint16_t vk, uint32_t source);
  // Released: what its press put down, vk only for a key never seen pressed.
  void key_up(uint16_t vk, uint32_t source);
  // An on-screen key: a place pressed under a source of its own, past the gate.
  void press_place(int place, uint32_t source);
  void release_source(uint32_t source);
  // A view-only playback: the recording playing (or being opened) ignores every key, the host's
  // and the on-screen ones, until it ends. The user's next load ends it too.
  void set_view_only(bool on) { view_only_ = on; }
  bool view_only() const { return view_only_ && (emu_.time().playing() || emu_.time().opening()); }
  // Every key up at once (focus lost).
  void release_all_keys() { gate_.release_all(emu_); }
  // The map the host keys go through (empty: the machine's table). The keys held now were
  // pressed under the old one, so they are let go.
  const KeyMap& key_map() const { return key_map_; }
  void set_key_map(KeyMap map);
  PlaceInfo place_info(int place) const;
  // Whether the machine sees the place held, whoever holds it.
  bool place_held(int place) const;

  // ---- Frames ----
  struct Frame {
    int frames = 0;                       // frames run
    bool drew = false;                    // a picture was drawn
    bool picture_changed = false;         // and it changed pixels
    StopReason stop = StopReason::kNone;  // the debugger stopped the machine in a frame
    StartLoad start_load = StartLoad::kNone;
    // The typist finished this tick; skipped: the characters of its text no key types.
    bool typing_finished = false;
    size_t skipped = 0;
    // A recording the user opened (not the file given at start, which start_load tells).
    OpenEnd open_end = OpenEnd::kNone;
  };
  // One tick of a steady timer (the window's); refresh_ns: the display's refresh.
  Frame tick(int64_t refresh_ns = FramePacer::kDefaultRefreshNs);
  // An animation frame elapsed_ns after the last one (the page's).
  Frame advance(int64_t elapsed_ns, int64_t refresh_ns = FramePacer::kDefaultRefreshNs);
  // Exactly this many frames: a clock stepped by hand.
  Frame run(int frames);
  // The interval the steady timer ticks at from now on.
  int interval_ms() const { return pacer_.interval_ms(emu_); }
  // Whether a draw changed the picture since the last call (ticks, loads, resets, seeks).
  bool take_picture_changed() { return std::exchange(changed_, false); }

  // ---- Typing ----
  // Replaces what is still being typed; returns the characters no key types (left out).
  size_t type(const std::string& utf8);
  void stop_typing() { typist_.stop(emu_); }
  bool typing() const { return typist_.active(); }

  // ---- Going back ----
  // Back so many frame ticks, as far as the history reaches; the frames gone back. What is
  // being typed belongs to the future that goes; a machine paused before stays paused.
  uint64_t rewind_frames(uint64_t frames);

  // ---- The file given at start ----
  // Loaded once the program in the ROM has finished starting; with no bytes the front end
  // loads it by name when a tick says kDue. Replaces an earlier one.
  void load_at_start(std::string name, std::vector<uint8_t> bytes = {});
  // The user loaded something another way (a program from the editor, a save slot): that
  // stays, and the file given at start or a recording being opened is dropped.
  void cancel_load_at_start() { user_load(); }
  // Why the last file given at start was refused.
  const std::optional<IoError>& start_load_error() const { return start_error_; }

  // ---- Files ----
  // A file the user chose (Open, a drop, a recent file): loaded at once, and a file given at
  // start and not loaded yet is dropped, loaded or refused: the user has taken over. IoError on
  // refusal, the machine untouched.
  ImageKind load_file(const std::string& path);
  // The same for bytes read already (the page's files), by the file-size rule first.
  ImageKind load_image(std::span<const uint8_t> bytes, const std::string& name);
  // A recording longer than a slice is read and checked a slice at a time in the ticks that
  // follow its load (or the file given at start's), the machine running meanwhile: opening()
  // until a tick's open_end (or start_load) says how it ended. Its first slice is checked in
  // the load itself, so that a wrong file is refused there.
  static constexpr size_t kOpeningChunk = size_t{1} << 20;
  static constexpr int64_t kOpeningSliceNs = 8'000'000;  // about half a tick
  static constexpr int kMaxOpeningChunks = 64;           // a clock that stands still
  bool opening() const { return emu_.time().opening(); }
  const std::optional<IoError>& open_error() const { return open_error_; }
  // Whether a file of this size may be read at all: no larger than the file buffer, unless it
  // is a recording (by its first bytes, head) no larger than max_recording_size(). IoError
  // "File too large" naming name otherwise.
  void check_file_size(uint64_t size, std::span<const uint8_t> head, const std::string& name) const;
  size_t max_recording_size() const { return max_recording_; }
  void set_max_recording_size(size_t bytes) { max_recording_ = bytes; }

 private:
  // Frontend: notes a changed picture, then hands it on.
  void present(const ScreenBitmap& bitmap) override;
  void focus_window() override;
  // Before a run of frames, and the result after it.
  struct Before {
    bool playing;
    bool typing;
  };
  Before before_frames();
  ImageKind load_checked(std::span<const uint8_t> bytes, const std::string& name);
  // The user has taken over: the file given at start and a recording being opened are dropped.
  void user_load();
  Frame after_frames(const Before& before, const FramePacer::Result& r);
  // A tick's slice of the recording being opened, and how it ended (into f).
  void open_slice(Frame& f);
  template <class RunFrames>
  Frame frames(RunFrames&& run_frames);

  Frontend* outer_;
  Emulator emu_;
  FramePacer pacer_;
  KeyGate gate_;
  KeyMap key_map_;
  TextTyper typist_;
  LoadAtStart start_load_;
  std::optional<IoError> start_error_;
  std::optional<IoError> open_error_;
  // The recording being opened is the file given at start.
  bool opening_at_start_ = false;
  bool view_only_ = false;
  size_t max_recording_;
  // A draw changed the picture: since take_picture_changed(), and in the frames under way.
  bool changed_ = false;
  bool frames_changed_ = false;
};

}  // namespace zemtar
