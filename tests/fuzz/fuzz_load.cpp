// NewLoadFile on arbitrary files, in both autostart modes, from a machine that has run.
// After each load the machine must be exactly what a second machine, given the same file by
// the rules of the tape and snapshot formats (bytes past the end of the file reading as
// zero, files over 90001 bytes refused), says it must be; a failed load must leave everything
// but file_buffer as it was.
#include <cstring>

#include "fuzz_support.h"
#include "support/machine_image.h"

namespace {

using zemtar::IoError;
using zemtar::Machine;
using zemtar::NullFrontend;
using zemtar::testing::MachineImage;

constexpr size_t kBufferSize = Machine::kFileBufferSize;
const uint8_t kTape[9] = {'L', 'V', 'O', 'V', '/', '2', '.', '0', '/'};
const uint8_t kDump[9] = {'L', 'V', 'O', 'V', '/', 'D', 'U', 'M', 'P'};

struct World {
  NullFrontend frontend;
  std::string dir;
  std::string file;
  std::unique_ptr<Machine> machine;  // the one under test
  std::unique_ptr<Machine> model;    // where the expected state is worked out
  MachineImage start;                // both are put back to this before every load
  MachineImage expected;
};

World* world = nullptr;

// What a load must do, worked out on the model with the bus alone.
struct Expectation {
  bool fails = false;
  std::string message;
  bool may_refuse_large = false;  // a large non-image file may be refused or ignored
  int focused = 0;
};

void model_set_var(Machine& m, uint16_t address, uint16_t value) {
  m.do_write(address, value & 0xFF);
  m.do_write(static_cast<uint16_t>(address + 1), value >> 8);
}

uint16_t model_get_var(Machine& m, uint16_t address) {
  return static_cast<uint16_t>(m.do_read(address) | m.do_read(static_cast<uint16_t>(address + 1))
                                                        << 8);
}

void model_warm_start(Machine& m) {
  m.ports[0xC2] = 0xFF;
  m.SP = m.warm_sp;
  model_set_var(m, m.warm_sp, m.warm_pc);
  m.PC = m.warm_pc;
}

Expectation expect(Machine& m, const uint8_t* data, size_t size, bool autostart) {
  Expectation e;
  const bool tape = size >= 9 && std::memcmp(data, kTape, 9) == 0;
  const bool dump = size >= 9 && std::memcmp(data, kDump, 9) == 0;
  if (size > kBufferSize) {
    if (tape || dump) return {true, "File too large"};
    e.may_refuse_large = true;
    return e;
  }
  if (size < 9 || (tape && size == 9)) return {true, "Read beyond end of file"};
  if (!tape && !dump) return e;

  // The whole file is read; the rest of the buffer reads as zero.
  std::memcpy(m.file_buffer, data, size);
  std::memset(m.file_buffer + size, 0, kBufferSize - size);
  const uint8_t* b = m.file_buffer;
  if (dump) {
    for (int i = 0; i < 65536; ++i) m.ram[i] = b[17 + i];
    std::memcpy(m.vram, b + 65553, sizeof m.vram);
    std::memcpy(m.ports, b + 81937, sizeof m.ports);
    m.B = b[82193];
    m.C = b[82194];
    m.D = b[82195];
    m.E = b[82196];
    m.H = b[82197];
    m.L = b[82198];
    m.A = b[82199];
    m.F = b[82200];
    m.SP = b[82201] + 256 * b[82202];
    m.PC = b[82203] + 256 * b[82204];
    m.invalidate_screen();
    m.draw_screen();
    return e;
  }
  if (b[9] == 0xD0) {
    const int start = b[16] + 256 * b[17];
    const int end = b[18] + 256 * b[19];
    const int run = b[20] + 256 * b[21];
    if (autostart) {
      model_warm_start(m);
      m.PC = run;
    }
    for (int j = 0; j <= end - start; ++j) m.do_write((start + j) & 0xFFFF, b[22 + j]);
    return e;
  }
  m.loaded_size = static_cast<uint16_t>(size - 1);
  model_warm_start(m);
  const uint16_t load = model_get_var(m, m.basic_start_var);
  for (int j = 0; j < m.loaded_size - 16; ++j) m.do_write((load + j) & 0xFFFF, b[16 + j]);
  model_set_var(m, m.basic_end_var, static_cast<uint16_t>(load + m.loaded_size - 16));
  e.focused = 1;
  return e;
}

void check_one(const uint8_t* data, size_t size, bool autostart) {
  World& w = *world;
  Machine& m = *w.machine;
  w.start.restore(m);
  w.start.restore(*w.model);
  const Expectation e = expect(*w.model, data, size, autostart);

  const int focused = w.frontend.focused;
  std::string error;
  bool failed = false;
  try {
    m.NewLoadFile(w.file, autostart);
  } catch (const IoError& ex) {
    failed = true;
    error = ex.what();
  }
  const char* mode = autostart ? "autostart" : "no autostart";

  if (e.may_refuse_large) {
    FUZZ_CHECK(!failed || error == "File too large", "%zu bytes, %s: unexpected error \"%s\"", size,
               mode, error.c_str());
    const auto diff = w.start.differences(m);
    FUZZ_CHECK(diff.empty(), "%zu bytes, %s: a large file that is no image changed %s", size, mode,
               MachineImage::join(diff).c_str());
    return;
  }
  FUZZ_CHECK(failed == e.fails, "%zu bytes, %s: expected %s, got %s", size, mode,
             e.fails ? ("the error \"" + e.message + "\"").c_str() : "success",
             failed ? ("the error \"" + error + "\"").c_str() : "success");
  if (failed) {
    FUZZ_CHECK(error == e.message, "%zu bytes, %s: message \"%s\", expected \"%s\"", size, mode,
               error.c_str(), e.message.c_str());
    // Every failure here comes before the whole-file read, so file_buffer is kept too.
    const auto diff = w.start.differences(m);
    FUZZ_CHECK(diff.empty(), "%zu bytes, %s: the failed load changed %s", size, mode,
               MachineImage::join(diff).c_str());
    FUZZ_CHECK(w.frontend.focused == focused, "a failed load took the focus");
    return;
  }
  FUZZ_CHECK(zemtar::fuzz::registers_in_range(m, true), "%zu bytes, %s: registers out of range: %s",
             size, mode, zemtar::fuzz::registers_text(m).c_str());
  FUZZ_CHECK(w.frontend.focused - focused == e.focused,
             "%zu bytes, %s: focus taken %d times, expected %d", size, mode,
             w.frontend.focused - focused, e.focused);
  w.expected.capture(*w.model);
  const auto diff = w.expected.differences(m, MachineImage::operand_cells());
  FUZZ_CHECK(diff.empty(), "%zu bytes, %s: after the load these differ from the expected state: %s",
             size, mode, MachineImage::join(diff).c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  world = new World;
  World& w = *world;
  w.dir = zemtar::fuzz::scratch_dir();
  w.file = w.dir + "/input.lvt";
  std::atexit([] { std::filesystem::remove_all(world->dir); });
  w.machine = zemtar::fuzz::started_machine(&w.frontend, w.dir, 6);
  Machine& m = *w.machine;
  // A lived-in machine: a key held, an earlier file's bytes in the buffer, a length left over.
  m.FormKeyDown(0x41);
  m.TimerMainTimer();
  for (size_t i = 0; i < kBufferSize; ++i) m.file_buffer[i] = static_cast<uint8_t>(0xA5 ^ i);
  m.loaded_size = 0x1234;
  w.model = zemtar::make_machine(&w.frontend);
  w.model->bios_path = m.bios_path;
  w.model->create_screen_bitmap();
  w.start.capture(m);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zemtar::fuzz::write_file(world->file, data, size);
  check_one(data, size, false);
  check_one(data, size, true);
  return 0;
}
