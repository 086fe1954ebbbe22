// The emulated PK-01 Lvov: its whole state and every operation on it.
// Operations are grouped by subsystem in cpu/, bus/, video/ and images/.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/layout.h"

namespace zemtar {

class Debugger;
class IoError;

// The 256 x 256 off-screen picture; pixels are 0x00BBGGRR, row after row.
struct ScreenBitmap {
  static constexpr int kWidth = 256;
  static constexpr int kHeight = 256;
  uint32_t pixels[kWidth * kHeight] = {};

  void set_pixel(int x, int y, uint32_t color) { pixels[y * kWidth + x] = color; }
  uint32_t pixel(int x, int y) const { return pixels[y * kWidth + x]; }
};

// What the machine needs from whoever shows it: a window, or nothing at all.
class Frontend {
 public:
  virtual ~Frontend() = default;
  // Show the bitmap now, scaled into the drawing area.
  virtual void present(const ScreenBitmap& bitmap) = 0;
  // Give the main window the keyboard focus.
  virtual void focus_window() = 0;
};

// A Frontend that shows nothing; the headless runner and most tests use it.
class NullFrontend final : public Frontend {
 public:
  void present(const ScreenBitmap&) override { ++presented; }
  void focus_window() override { ++focused; }
  int presented = 0;
  int focused = 0;
};

enum class ImageKind { kTape, kSnapshot, kRecording };

// What a caller of NewLoadFile may add to the load.
struct LoadOptions {
  // false: a snapshot's picture is left for the next draw (every byte of it marked).
  bool draw = true;
  // Called with the file's bytes once the image is sure to load, before the machine changes;
  // whatever it throws leaves the machine untouched.
  std::function<void(std::span<const uint8_t> bytes, ImageKind kind)> on_accepted;
};

// Rows [first, last) of the screen bitmap; empty when first == last.
struct ScreenRows {
  int first = 0;
  int last = 0;
  bool empty() const { return first >= last; }
};

class Machine {
 public:
  static constexpr int kRamSize = layout::kAddressSpace;
  static constexpr int kVramSize = layout::kVideoEnd - layout::kVideoStart;
  static constexpr int kFileBufferSize = 90001;

  // Large (over 1 MiB): create it with make_machine(), on the heap.
  explicit Machine(Frontend* frontend = nullptr);
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  void set_frontend(Frontend* frontend) { frontend_ = frontend; }
  Frontend* frontend() const { return frontend_; }

  // ---- Registers and flag masks (8-bit values in 32-bit variables) ----
  int32_t A = 0, B = 0, C = 0, D = 0, E = 0, H = 0, L = 0, F = 0;
  int32_t PC = 0, SP = 0;
  int32_t flag_S = 0, flag_Z = 0, flag_bit5 = 0, flag_AC = 0;
  int32_t flag_bit3 = 0, flag_P = 0, flag_bit1 = 0, flag_CY = 0;

  // ---- Flag table and its operand cells ----
  uint16_t flags_table[256] = {};
  int32_t wflags_index = 0, wflags_value = 0, rflags_index = 0, rflags_result = 0;

  // ---- Memory ----
  uint8_t ram[kRamSize] = {};
  int32_t wmem_addr = 0, wmem_value = 0, rmem_addr = 0, rmem_value = 0;
  uint8_t bios_buffer[65536] = {};
  uint8_t vram[kVramSize] = {};

  // ---- Ports and keyboard ----
  uint8_t ports[256] = {};
  uint8_t key_matrix[16] = {};

  // ---- Video ----
  uint32_t color_table[256][256][4] = {};
  uint16_t screen_cache[kVramSize] = {};
  std::unique_ptr<ScreenBitmap> screen_bitmap;
  // Whether the last draw_screen painted any pixel; front ends skip presenting a still frame.
  bool last_draw_changed = false;
  // The rows it repainted, so that a front end shows only those.
  ScreenRows drawn_rows;

  // ---- Image files ----
  uint8_t file_buffer[kFileBufferSize] = {};
  uint16_t loaded_size = 0;
  uint16_t warm_sp = 0, warm_pc = 0, basic_start_var = 0, basic_end_var = 0;

  // ---- Frame loop ----
  bool paused = false;
  int32_t frame_rate = 0;
  int32_t cycles_per_frame = 0;
  bool first_activation = false;

  // Where load_bios reads the ROM image; data_dir()'s "bios.dat" unless set.
  std::string bios_path;

  // T-states spent by all runs so far. Instrumentation only: nothing reads it back.
  uint64_t total_cycles = 0;
  // Reads of the two keyboard ports so far; the typist paces its keys by them.
  uint64_t keyboard_reads = 0;
  // The ROM image's bytes, for a front end with no files of its own (the page): read at every
  // reset instead of bios_path, which then only names it. Last, so that the fields the runs
  // use keep their places.
  std::optional<std::vector<uint8_t>> bios_image;

  // ---- Shell (machine.cpp) ----
  // The ROM image file as one reset read it: its bytes, or the error reading it met. The
  // history keeps it, so that a replayed reset loads the same image.
  struct RomFile {
    std::vector<uint8_t> bytes;
    std::shared_ptr<const IoError> error;
  };
  RomFile read_rom_file() const;
  void ResetComp() { ResetComp(read_rom_file()); }
  void ResetComp(const RomFile& rom);
  // Step 4 of the reset: the flag-mask variables take their bit values.
  void set_flag_masks();
  // One tick of the frame timer: a frame's run and a draw, unless paused.
  void TimerMainTimer();
  // The 256 x 256 bitmap of the first start; Exit releases it.
  void create_screen_bitmap();
  void release_screen_bitmap();

  // ---- CPU (cpu/) ----
  void i8080_init();
  // The table build shared by i8080_init and init_memory; they differ only in how
  // entry 0 takes flag_Z.
  void build_flags_table(bool zero_by_xor);
  void i8080_do_opcodes(int32_t budget);
  // The same run, checking the debugger's conditions at every instruction boundary; stops at
  // the first that holds (true; the stop is dbg.last_stop()). spent: the T-states it ran.
  bool i8080_debug_run(int32_t budget, Debugger& dbg, uint32_t& spent);

  void Wflags() { flags_table[wflags_index] = static_cast<uint16_t>(wflags_value); }
  void Rflags() { rflags_result = flags_table[rflags_index]; }

  // Flag-update rules on the interpreter's working copy of F.
  void set_szp(int32_t& f, int32_t v) {
    rflags_index = v & 0xFF;
    Rflags();
    f = rflags_result;
  }
  void set_szp_keep_cy(int32_t& f, int32_t v, int32_t cy_mask) {
    rflags_index = v;
    Rflags();
    f = (f & cy_mask) | rflags_result;
  }
  void set_szp_keep_ac(int32_t& f, int32_t v, int32_t ac_mask) {
    rflags_index = v;
    Rflags();
    f = (f & ac_mask) | rflags_result;
  }

  // ---- Memory map (bus/memory.cpp); the accessors are inline for the interpreter ----
  void Wmemory() { ram[wmem_addr] = static_cast<uint8_t>(wmem_value); }
  void Rmemory() { rmem_value = ram[rmem_addr]; }

  bool all_ram_mode() const {
    return (ports[layout::kLatchMemory] & layout::kMemoryAllRamBit) != 0;
  }

  uint16_t do_read(uint32_t address) {
    const uint32_t a = address & 0xFFFF;
    if (all_ram_mode() || a >= layout::kVideoEnd) {
      rmem_addr = static_cast<int32_t>(a);
      Rmemory();
      return static_cast<uint16_t>(rmem_value);
    }
    if (a < layout::kVideoStart) return 0;
    return vram[a - layout::kVideoStart];
  }
  void do_write(uint32_t address, uint32_t value) {
    const uint32_t a = address & 0xFFFF;
    if (a >= layout::kRomStart) return;
    if (!all_ram_mode()) {
      if (a < layout::kVideoStart) return;
      if (a < layout::kVideoEnd) {
        vram[a - layout::kVideoStart] = static_cast<uint8_t>(value);
        return;
      }
    }
    wmem_addr = static_cast<int32_t>(a);
    wmem_value = static_cast<int32_t>(value & 0xFF);
    Wmemory();
  }
  // What do_read would return, without touching the operand cells: for debuggers and
  // disassemblers, which must not disturb the machine they look at.
  uint8_t peek(uint32_t address) const {
    const uint32_t a = address & 0xFFFF;
    if (all_ram_mode() || a >= layout::kVideoEnd) return ram[a];
    if (a < layout::kVideoStart) return 0;
    return vram[a - layout::kVideoStart];
  }
  uint16_t do_read2(uint32_t low, uint32_t high) { return do_read(low + high * 256); }
  void do_write2(uint32_t low, uint32_t high, uint32_t value) { do_write(low + high * 256, value); }

  void init_memory();
  void reset1();
  void load_bios() { load_bios(read_rom_file()); }
  void load_bios(const RomFile& rom);

  // ---- Ports (bus/ports.cpp) ----
  uint8_t do_input(uint8_t port);
  void do_output(uint8_t port, uint8_t value);

  // ---- Keyboard (bus/keyboard.cpp) ----
  static uint16_t readmask(uint16_t key);
  void kbd(uint16_t code, bool pressed);
  // The machine's side of the key events: the matrix, and for a press one frame's run.
  void FormKeyDown(uint16_t key);
  void FormKeyUp(uint16_t key);

  // ---- Video (video/) ----
  static const uint32_t base_colors[4];
  static uint32_t compute_color_index(uint8_t palette, uint32_t base);
  void VRAMTest(uint8_t palette, uint8_t video_byte);
  void CalculateColor();
  void invalidate_screen();
  void draw_screen();

  // ---- Image files (images/) ----
  // Reads the named file and hands its bytes to load_image; every error names the file.
  void NewLoadFile(const std::string& file_name, bool autostart, const LoadOptions& options = {});
  // Tape or snapshot by signature. A refused image (IoError) leaves the machine untouched.
  // draw false: a snapshot's picture is left for the next draw (every byte of it marked).
  ImageKind load_image(std::span<const uint8_t> bytes, bool autostart, bool draw = true);
  static ImageKind image_kind(std::span<const uint8_t> bytes);
  // Raises the IoError that load_image would refuse these bytes with, if any.
  static void check_image(std::span<const uint8_t> bytes);
  // The snapshot of the current state, in the layout load_image reads; unread bytes are zero.
  void write_snapshot(std::span<uint8_t, layout::kSnapshotSize> out) const;
  std::vector<uint8_t> snapshot() const;
  void warm_start();
  uint16_t get_var(uint16_t address);
  void set_var(uint16_t address, uint16_t value);

 private:
  Frontend* frontend_ = nullptr;
};

// The one way to make a machine: it is too large for the stack.
std::unique_ptr<Machine> make_machine(Frontend* frontend = nullptr);

}  // namespace zemtar
