// Going back and playing again, beside the emulator: keyframes of the whole state, the log of
// every input, seeks, steps and runs back, recordings and their playback. Reached through
// Emulator::time(); the inputs reach it through Emulator's one input function, which logs each
// once and applies it, and every replay hands the logged events back to that function.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "../debug/debugger.h"
#include "../files/history.h"

namespace zemtar {

class Emulator;

class TimeMachine {
 public:
  explicit TimeMachine(Emulator& emu);
  ~TimeMachine();
  TimeMachine(const TimeMachine&) = delete;
  TimeMachine& operator=(const TimeMachine&) = delete;

  // ---- History: going back (see files/history.h) ----
  // From now on every input is logged and a keyframe taken every second of machine time.
  void enable_history(HistoryBudget budget = {});
  void disable_history() { history_.reset(); }
  const History* history() const { return history_.get(); }
  // The frame ticks the kept history reaches back to, and the present (frames_run()).
  uint64_t history_first_frame() const;
  // To the point right after frame tick `frame` ran (kept history only; the oldest point
  // when it reaches no further back). The picture is drawn as it was there. The later history
  // stays until the machine runs on or takes an input, which drops it. False without history.
  bool seek_frame(uint64_t frame);
  // Back n frame ticks; returns the frames it went back (fewer when less is kept).
  uint64_t rewind_frames(uint64_t n);
  // Back n instructions, into a run stopped as the debugger stops it. False, and the machine
  // where it was, when the kept history does not reach back so far.
  bool step_back(uint64_t n);
  // Back to the last point before this one at which the debugger's breakpoints and watches
  // would have stopped the machine. False, machine where it was, when there is none kept.
  bool run_back();

  // ---- Recordings (the format: docs/recording.md) ----
  // Keeps the state now and every input from here on.
  void start_recording();
  bool recording() const { return recording_ != nullptr; }
  // Ends the recording; its file's bytes.
  std::vector<uint8_t> finish_recording();
  // Ends it and writes it atomically; IoError naming path.
  void save_recording(const std::string& path);
  // Checks the whole recording, then puts the machine in its start state; play_tick() plays
  // its frames. IoError naming display_name on refusal, the machine untouched. Either ends an
  // opening under way.
  void play_recording(std::span<const uint8_t> bytes, const std::string& display_name);
  void play_recording(std::vector<uint8_t> bytes, const std::string& display_name);
  // Reads a recording file and plays it: a file that does not start as one is refused before
  // the rest of it is read. IoError naming path.
  void play_file(const std::string& path);

  // A long recording opened a slice at a time, so that a front end keeps drawing while it is
  // read and checked. With a slice set, play_recording and play_file read and check only about
  // that many bytes (refusing a wrong head at once), and continue_opening does the rest; 0
  // (the default) opens it whole.
  void set_opening_slice(size_t bytes) { opening_slice_ = bytes; }
  bool opening() const { return opening_ != nullptr; }
  // Reads and checks about `bytes` more; true once the whole file is checked and playing, as
  // play_recording leaves it. IoError naming the file on refusal: the opening is over, the
  // machine untouched.
  bool continue_opening(size_t bytes);
  // How far the opening is, from 0 to 1.
  double opening_progress() const;
  // Drops the opening under way (another load took its place).
  void cancel_opening();
  bool playing() const { return playback_ != nullptr; }
  // The inputs of one recorded frame tick, the tick itself, and a stop inside it; false once
  // the recording has run out (playback is then over).
  bool play_tick();
  // Ends playback where it stands (a key pressed during it takes over).
  void stop_playing();
  // The whole recording's length and how far playback is, in frame ticks.
  uint64_t playback_frames() const;
  uint64_t playback_position() const;

  // The size of the state beyond a snapshot that keyframes and recordings keep.
  static size_t extra_state_size();

 private:
  friend class Emulator;
  struct Playback;
  struct Opening;
  struct Recording;
  class InstructionCounter;

  // Whether an input is to be logged: history or a recording kept, and not a replay's.
  bool logging() const { return (history_ || recording_) && !replaying_; }
  // Logs one input, stamped with the frame tick and T-state total before it.
  void log(const Event& e);
  // The list of what the state holds beyond a snapshot, for each of its readers and writers.
  template <class Io, class E>
  static void state_fields(Io& io, E& emu);
  // The whole state, the emulator's part included, and back.
  std::vector<uint8_t> capture_state() const;
  void restore_state(std::span<const uint8_t> state);
  static bool valid_state(std::span<const uint8_t> state);
  // Hands one logged event back to the emulator, its run stopping where next (a stop) says.
  void replay_event(const Event& e, const Event* next);
  void replay_to(uint64_t seq, const uint64_t* stop_at = nullptr);
  void replay_events(uint64_t from, uint64_t to, std::vector<uint64_t>* stops);
  uint64_t present_seq() const;
  bool seek_tstates(uint64_t t, StopReason why);
  // The recording under way after the history was cut at seq.
  void cut_recording(uint64_t seq);
  void present_all();
  Debugger& replay_debugger();
  // The first slice of an opening just begun, or all of it without a slice set.
  void open_first_slice();

  Emulator& emu_;
  std::unique_ptr<History> history_;
  // Where a seek left the machine inside the history; the next input drops what follows.
  uint64_t cursor_ = ~uint64_t{0};
  bool replaying_ = false;
  std::unique_ptr<Debugger> replay_debugger_;
  std::unique_ptr<Recording> recording_;
  std::unique_ptr<Playback> playback_;
  std::unique_ptr<Opening> opening_;
  size_t opening_slice_ = 0;
};

}  // namespace zemtar
