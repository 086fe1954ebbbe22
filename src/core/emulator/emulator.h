// The one interface front ends use to drive the machine: the window, zemtar-headless, the
// browser binding, the tests of front ends, the benchmarks and the fuzzers. It owns the Machine,
// writes the start-up order once, and hands the machine's state out read-only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "../asm/assembler.h"
#include "../debug/debugger.h"
#include "../debug/symbols.h"
#include "../files/history.h"
#include "../machine.h"
#include "time_machine.h"

namespace zemtar {

struct Registers {
  uint8_t a, b, c, d, e, h, l, f;
  uint16_t sp, pc;
};

// A register by name, for the debugger's edits.
enum class Reg { kA, kB, kC, kD, kE, kH, kL, kF, kSP, kPC };

// Who asks for a snapshot file to be written: a name the user chose may replace any file; a
// name the program made up (a quick save) may only replace an earlier snapshot.
enum class SnapshotTarget { kNamedByUser, kOnlyReplaceSnapshot };

class Emulator;

// Told of the end of every frame tick the machine runs (a GIF capture); not of the past that a
// seek replays.
class FrameWatcher {
 public:
  virtual ~FrameWatcher() = default;
  virtual void frame_ended(Emulator& emu) = 0;
};

class Emulator {
 public:
  explicit Emulator(Frontend* frontend = nullptr);
  ~Emulator();
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  // ---- Start-up ----
  // Where the ROM image is read from at every reset (data_dir()'s "bios.dat" unless set).
  void set_rom_path(const std::string& path);
  // The ROM image's bytes instead, read at every reset as the file would be; name: what its
  // errors name.
  void set_rom_image(std::vector<uint8_t> bytes, const std::string& name);
  const std::string& rom_path() const { return m_->bios_path; }
  // The window's creation: the colour table, and the machine waits for its first activation.
  void prepare();
  bool first_activation_pending() const { return m_->first_activation; }
  // The first start: the screen bitmap, then the reset. Clears a pending first activation.
  // A missing or bad ROM image raises IoError after the reset has done all it can; the
  // machine is still runnable then (with the ROM area cleared).
  void power_on();
  // prepare() and power_on() together, for front ends with no activation of their own.
  void start() {
    prepare();
    power_on();
  }
  void reset();
  // How often the program has been started over: power_on, reset, and every load (a tape's
  // warm start, a snapshot's state). Whoever waits for the program to be ready waits anew.
  uint64_t restarts() const { return restarts_; }
  // Exit: the bitmap is released, and nothing draws or presents after that.
  void shut_down() { m_->release_screen_bitmap(); }

  // ---- Running ----
  bool paused() const { return m_->paused; }
  void set_paused(bool paused) { input(event(EventKind::kPause, paused)); }
  void toggle_pause() { set_paused(!m_->paused); }
  // One tick of the frame timer: a frame's run and a draw, unless paused. While the debugger
  // has something armed the run may stop inside the frame (the reason is returned, details in
  // debugger().last_stop()); the next run_frame() or continue_frame() runs the rest of that
  // frame's budget, and only the end of a frame draws. kNone: the frame ran to its end.
  // A step over a line under way runs on through a pause: it was asked for while paused.
  StopReason run_frame();
  // The same, whatever the pause says: the debugger's Step and Continue.
  StopReason continue_frame() {
    const uint32_t draws = draw_on_demand_ ? 0 : 1;
    return follow_line(input(event(EventKind::kRun, draws)), draws);
  }
  // One watcher at a time; nullptr for none.
  void set_frame_watcher(FrameWatcher* watcher) { watcher_ = watcher; }
  FrameWatcher* frame_watcher() const { return watcher_; }
  // Frame ticks that started the processor since this Emulator was made.
  uint64_t frames_run() const { return frames_run_; }
  // A frame (or a key press's run) stopped by the debugger and not finished yet.
  bool frame_interrupted() const { return pending_; }
  // Exactly this budget of T-states, whatever the pause says; no draw, no debugger.
  void run_cycles(int32_t budget) {
    input(event(EventKind::kRunCycles, static_cast<uint32_t>(budget)));
  }
  // The same tick without the draw, for runs faster than the screen is shown; draw() after.
  StopReason run_frame_without_draw();
  void draw() { input(event(EventKind::kDraw)); }
  // Whether the last draw painted any pixel (false before the first draw and after an unchanged
  // one); a front end that keeps its own copy of the picture need not renew it otherwise.
  bool draw_changed() const { return m_->last_draw_changed; }
  // On demand, frame ends and snapshot loads do not draw; picture() draws first when a frame
  // has run or a snapshot was loaded since the last draw, so what it shows is exactly what the
  // frame ticks would have drawn. For front ends that look at the picture only now and then (the
  // headless runner).
  void set_draw_on_demand(bool on) { draw_on_demand_ = on; }

  // ---- Debugger (see debug/debugger.h) ----
  Debugger& debugger() { return debugger_; }
  const Debugger& debugger() const { return debugger_; }
  int32_t cycles_per_frame() const { return m_->cycles_per_frame; }

  // ---- Keys, by Windows virtual-key code ----
  // source tells apart two host keys that send one code (both Shifts); a press of a source
  // already down is an auto-repeat. A machine key stays down until the last host key on it
  // is released. A press runs a frame's budget more (no draw), except while paused: then only
  // the matrix changes, and the machine stays where it is. With the debugger armed that run can
  // stop like a frame (frame_interrupted()), and while the machine stands stopped a press only
  // changes the keyboard matrix.
  void key_down(uint16_t vk) { key_down(vk, vk); }
  void key_up(uint16_t vk) { key_up(vk, vk); }
  void key_down(uint16_t vk, uint32_t source) {
    input(event(EventKind::kKeyDown, vk, source));
    press_ran();
  }
  void key_up(uint16_t vk, uint32_t source) { input(event(EventKind::kKeyUp, vk, source)); }
  // The same press for a host key that a key map sends to these places (matrix codes).
  void key_down_at(const std::vector<uint16_t>& codes, uint32_t source);
  // Releases what source pressed (nothing when it holds nothing).
  void key_up_source(uint32_t source);
  // The places a source holds, empty when it is up.
  std::vector<uint16_t> held_codes(uint32_t source) const;
  // Whether any host key is held down.
  bool keys_held() const { return !held_.empty(); }
  // Releases every key still held (focus lost).
  void release_all_keys();
  // A machine key put down or up with no frame run and no host key behind it: the typist's.
  void set_machine_key(uint16_t vk, bool down) { input(event(EventKind::kMachineKey, vk, down)); }
  void set_machine_place(uint16_t code, bool down) {
    input(event(EventKind::kMachinePlace, code, down));
  }
  // How often programs have read the keyboard ports; the typist paces its keys by it.
  uint64_t keyboard_reads() const { return m_->keyboard_reads; }

  // ---- Images ----
  // A tape or a snapshot, by its signature. IoError on refusal, naming display_name; the
  // machine is then untouched.
  ImageKind load_image(std::span<const uint8_t> bytes, const std::string& display_name,
                       bool autostart = true);
  // Reads the file and loads its bytes, as Open and a drop do. An assembler source (.a80,
  // .asm) is assembled and loaded as load_program does.
  ImageKind load_file(const std::string& path);

  // ---- Programs from a source ----
  // Loads the tape an assembled program makes (as a tape is loaded: it runs at once), adds its
  // labels to the symbols and keeps it as program(). A program with errors is refused with
  // IoError "Errors in the source: FILE:LINE:COLUMN: error: TEXT" (the first one), naming
  // display_name; the machine is then untouched.
  ImageKind load_program(const AsmResult& program, const std::string& display_name);
  // Assembles text (named name in its messages) and loads it with load_program.
  ImageKind load_source(const std::string& text, const std::string& name,
                        const AsmOptions& options = {});
  // The program last loaded from a source, with its line table; nullptr when the last file
  // loaded was no source.
  const AsmResult* program() const { return program_.get(); }
  // The line of program() whose bytes hold address, or nullptr.
  const AsmLine* source_line_at(uint16_t address) const {
    return program_ ? program_->line_at(address) : nullptr;
  }
  // Step over a line, paused or not: runs, stepping over calls, until PC stands on another line
  // of program() (or outside it), or a stop condition comes first. It runs at most the rest of
  // the frame: a line that takes longer returns kNone and goes on in the frame ticks
  // (stepping_line()), as Step over does for a call that has not come back; a stop of any
  // other kind ends it. A line that never ends stops after kMaxLineInstructions instructions
  // (StopReason::kStep).
  static constexpr int kMaxLineInstructions = 100000;
  StopReason step_line();
  bool stepping_line() const;
  // The 82205-byte snapshot of the current state.
  std::vector<uint8_t> snapshot() const { return m_->snapshot(); }
  // Written atomically; see SnapshotTarget. IoError naming path on failure.
  void save_snapshot(const std::string& path,
                     SnapshotTarget target = SnapshotTarget::kNamedByUser) const;

  // ---- Read-only views ----
  const Machine& machine() const { return *m_; }
  // The bitmap as the last draw left it; never draws.
  const ScreenBitmap* screen() const { return m_->screen_bitmap.get(); }
  // The picture the frame ticks would have drawn: when drawing on demand, a stale one is drawn
  // first (a draw changes what later draws paint, so it is a logged input), then screen().
  const ScreenBitmap* picture() {
    if (picture_stale_) draw();
    return screen();
  }
  // The rows of the bitmap the last draw changed; none when no video byte and no palette
  // changed since the draw before.
  ScreenRows drawn_rows() const { return m_->drawn_rows; }
  Registers registers() const;
  std::span<const uint8_t, 256> ports() const { return std::span<const uint8_t, 256>(m_->ports); }
  std::span<const uint8_t, Machine::kRamSize> ram() const {
    return std::span<const uint8_t, Machine::kRamSize>(m_->ram);
  }
  std::span<const uint8_t, Machine::kVramSize> vram() const {
    return std::span<const uint8_t, Machine::kVramSize>(m_->vram);
  }
  bool all_ram_mode() const { return m_->all_ram_mode(); }
  uint64_t total_cycles() const { return m_->total_cycles; }
  Frontend* frontend() const { return m_->frontend(); }

  // What the processor would read at address, with no effect on the machine.
  uint8_t peek(uint16_t address) const { return m_->peek(address); }

  // ---- Debugger edits, between runs ----
  // An 8-bit register takes the low byte of value; SP and PC the low 16 bits.
  void set_register(Reg reg, uint32_t value) {
    input(event(EventKind::kRegister, static_cast<uint32_t>(reg), value));
  }
  // A byte as the processor writes it: refused in the ROM area, hidden RAM in video mode.
  void poke(uint16_t address, uint8_t value) { input(event(EventKind::kPoke, address, value)); }
  // Straight into main memory, the ROM area included (a patch for the debugger).
  void poke_ram(uint16_t index, uint8_t value) { input(event(EventKind::kPokeRam, index, value)); }
  void poke_vram(uint16_t index, uint8_t value) {
    input(event(EventKind::kPokeVram, index, value));
  }
  // A port latch (0x00..0xFF; 0xC2 bit 1 is the memory mode, 0xC1 the palette).
  void set_latch(uint8_t index, uint8_t value) { input(event(EventKind::kLatch, index, value)); }

  // ---- Going back, recordings and playback (see time_machine.h) ----
  TimeMachine& time() { return time_; }
  const TimeMachine& time() const { return time_; }

  // ---- Symbols, for the debugger and the disassembly ----
  const SymbolTable& symbols() const { return symbols_; }
  // Adds the names of a "LABEL = ADDR" file or an asm80 listing; IoError naming the file.
  size_t load_symbols(const std::string& path) { return symbols_.load_file(path); }
  // The ROM's own names: "bios.sym" beside "bios.dat" (X.sym beside X.dat), if it is there.
  // Returns false, quietly, when there is no such file.
  bool load_rom_symbols();
  std::string rom_symbols_path() const;
  // Every name at once: a table read elsewhere (off a window's interface thread) takes the
  // place of the one held.
  void set_symbols(SymbolTable table) { symbols_ = std::move(table); }

  // Tests that set up a state no front end could reach (a pattern in video memory) write
  // the machine through this; front ends never do.
  Machine& machine_for_testing() { return *m_; }

 private:
  friend class TimeMachine;
  static Event event(EventKind kind, uint32_t a = 0, uint32_t b = 0,
                     std::vector<uint8_t> bytes = {}) {
    return Event{kind, 0, 0, a, b, std::move(bytes)};
  }
  // Every input to the machine comes here: logged once while a history or a recording keeps
  // them, then applied. A replay hands the logged events back to it.
  StopReason input(Event e) {
    // A picture left to draw on demand shows the machine as it stood when the frame ended or
    // the snapshot loaded, as an at-once draw would have: drawn before anything moves on.
    if (picture_stale_ && moves_picture(e)) draw();
    if (time_.logging()) time_.log(e);
    return apply(e);
  }
  // Whether the input can change what a draw would paint before the next draw of its own: a
  // frame tick that runs to its end draws anyway.
  bool moves_picture(const Event& e) const {
    switch (e.kind) {
      case EventKind::kRun: return pending_ || dbg_->armed();
      case EventKind::kRunCycles:
      case EventKind::kKeyDown:
      case EventKind::kKeyDownAt:
      case EventKind::kLoad:
      case EventKind::kReset:
      case EventKind::kPoke:
      case EventKind::kPokeRam:
      case EventKind::kPokeVram:
      case EventKind::kLatch: return true;
      default: return false;
    }
  }
  // What each input does; a new input is one event kind and one case here.
  StopReason apply(const Event& e);
  StopReason run_pending();
  // Where a run stopped: a step over a line that has not left its line steps on (draws: the
  // kRun events' flag); any other stop ends the line step.
  StopReason follow_line(StopReason why, uint32_t draws);
  struct LineStep {
    bool active = false;
    std::string file;  // the line it started on; empty: none (outside the program)
    int line = 0;
    int instructions = 0;
  };
  LineStep line_step_;
  // A press's run stopped inside a step over a line: the line step goes on from there.
  void press_ran();
  void draw_now() {
    // Cleared first: the draw presents, and a front end's paint may ask for picture().
    picture_stale_ = false;
    m_->draw_screen();
  }
  void prepare_colors();
  // What every loaded image does to the emulator's own state.
  void loaded(ImageKind kind);

  std::unique_ptr<Machine> m_;
  bool colors_ready_ = false;
  SymbolTable symbols_;
  std::shared_ptr<const AsmResult> program_;
  uint64_t frames_run_ = 0;
  uint64_t restarts_ = 0;
  Debugger debugger_;
  // An interrupted run: the budget it has left, and whether its end draws (a frame tick).
  bool pending_ = false;
  bool pending_draws_ = false;
  int32_t pending_left_ = 0;
  bool draw_on_demand_ = false;
  bool picture_stale_ = false;
  FrameWatcher* watcher_ = nullptr;
  // A frame tick's end: its draw, and the watcher told.
  void frame_ended();
  void press(const std::vector<uint16_t>& codes, uint32_t source);
  void release(uint32_t source, const std::vector<uint16_t>& codes);
  // Host keys held: source -> the matrix codes it pressed.
  std::map<uint32_t, std::vector<uint16_t>> held_;
  // The debugger the runs obey: the user's, or while the past is replayed the replay's own.
  Debugger* dbg_ = &debugger_;
  TimeMachine time_;
};

}  // namespace zemtar
