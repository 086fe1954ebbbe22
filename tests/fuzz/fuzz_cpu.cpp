// The interpreter on arbitrary machine states, with key events and frame ticks interleaved.
//
// Input, every part optional (missing bytes read as zero):
//   0..11   B C D E H L A F SP(lo hi) PC(lo hi), in the order of a snapshot's register block
//   12..19  the latches 0xC0..0xC3 and 0xD0..0xD3 (the other latches stay 0xFF)
//   20      cycles_per_frame / 8, kept small so that each input stays cheap
//   21..36  eight events of two bytes (see run_event)
//   37..    memory: repeated over ram (ROM area included) and then vram
#include <algorithm>
#include <cstring>
#include <set>

#include "fuzz_support.h"
#include "support/machine_image.h"

namespace {

using zemtar::Emulator;
using zemtar::Machine;
using zemtar::NullFrontend;
namespace layout = zemtar::layout;
using zemtar::testing::MachineImage;

constexpr size_t kHeader = 37;
constexpr int kEvents = 8;
// The latches a port reaches: kLatchBase + (port & kPortMask).
const uint8_t kLatches[8] = {0xC0,
                             layout::kLatchPalette,
                             layout::kLatchMemory,
                             0xC3,
                             layout::kLatchKeyColumns,
                             layout::kLatchKeyRows,
                             layout::kLatchKeyExtra,
                             0xD3};

struct World {
  NullFrontend frontend;
  std::string dir;
  std::unique_ptr<Emulator> emu;
  MachineImage start;
  uint8_t rom[layout::kRomSize];
  uint8_t key_spare[4];
};

World* world = nullptr;

uint8_t at(const uint8_t* data, size_t size, size_t i) {
  return i < size ? data[i] : 0;
}

void set_state(Machine& m, const uint8_t* data, size_t size) {
  int32_t* regs[8] = {&m.B, &m.C, &m.D, &m.E, &m.H, &m.L, &m.A, &m.F};
  for (int i = 0; i < 8; ++i) *regs[i] = at(data, size, i);
  m.SP = at(data, size, 8) + 256 * at(data, size, 9);
  m.PC = at(data, size, 10) + 256 * at(data, size, 11);
  std::memset(m.ports, 0xFF, sizeof m.ports);
  for (int i = 0; i < 8; ++i) m.ports[kLatches[i]] = at(data, size, 12 + i);
  m.cycles_per_frame = at(data, size, 20) * 8;
  if (size > kHeader) {
    const uint8_t* mem = data + kHeader;
    const size_t n = size - kHeader;
    // ram and then vram, as one stream of the memory bytes over and over.
    size_t k = 0;
    for (uint8_t* out : {m.ram, m.vram}) {
      const size_t total = out == m.ram ? sizeof m.ram : sizeof m.vram;
      for (size_t i = 0; i < total;) {
        const size_t chunk = std::min(n - k, total - i);
        std::memcpy(out + i, mem + k, chunk);
        i += chunk;
        k = (k + chunk) % n;
      }
    }
  } else {
    std::memset(m.ram, 0, sizeof m.ram);
    std::memset(m.vram, 0, sizeof m.vram);
  }
}

bool latch(int i) {
  for (uint8_t l : kLatches)
    if (l == i) return true;
  return false;
}

void check_screen(const zemtar::ScreenBitmap& screen) {
  // A byte x is 0x00 or 0xFF exactly when x and x >> 1 agree in bits 0..6.
  uint32_t bad = 0;
  for (int i = 0; i < 256 * 256; ++i) {
    const uint32_t c = screen.pixels[i];
    bad |= (c & 0xFF000000u) | ((c ^ (c >> 1)) & 0x007F7F7Fu);
  }
  if (bad == 0) return;
  for (int i = 0; i < 256 * 256; ++i) {
    const uint32_t c = screen.pixels[i];
    FUZZ_CHECK(((c & 0xFF000000u) | ((c ^ (c >> 1)) & 0x007F7F7Fu)) == 0,
               "pixel %d is 0x%08X: channels must be 0x00 or 0xFF", i, c);
  }
}

// A pixel is a colour-table entry of the palette latch for a video byte: a picture needs
// drawing for the check only when it holds a pair of those not checked before (or on the
// inputs that check everything, so that the drawing itself is still run now and then).
bool picture_is_new(const Machine& m, bool full) {
  static uint8_t checked[256][256];
  uint8_t* seen = checked[m.ports[layout::kLatchPalette]];
  uint8_t missing = 0;
  for (const uint8_t v : m.vram) {
    missing |= seen[v] ^ 1;
    seen[v] = 1;
  }
  return full || missing;
}

// One event, given as a front end gives it, then the invariants. Sets drew when a frame tick
// ran that would have drawn.
void run_event(Emulator& emu, uint8_t op, uint8_t arg, int index, bool& drew_any) {
  const Machine& m = emu.machine();
  const uint64_t before = m.total_cycles;
  const int64_t pc_before = m.PC;
  int64_t budget = -1;  // what a run must spend; -1 for no run
  bool drew = false;
  const char* what = "";
  switch (op & 3) {
    case 0: {
      const int32_t b = static_cast<int8_t>(arg) * 16 + ((op >> 2) & 15);
      what = "run_cycles";
      emu.run_cycles(b);
      budget = b > 0 ? b : 0;
      break;
    }
    case 1:
    case 2: {
      const uint16_t vk = static_cast<uint16_t>(arg | ((op & 0x80) ? (op & 0x7C) << 6 : 0));
      if ((op & 3) == 1) {
        what = "key_down";
        emu.key_down(vk);
        // A real pause: a press while paused only holds the key.
        budget = m.paused ? -1 : m.cycles_per_frame;
      } else {
        what = "key_up";
        emu.key_up(vk);
        budget = -1;
      }
      break;
    }
    case 3:
      if (op & 4) emu.toggle_pause();
      what = "run_frame";
      drew = !m.paused;
      emu.run_frame();
      budget = m.paused ? -1 : m.cycles_per_frame;
      break;
  }
  const uint64_t spent = m.total_cycles - before;
  if (budget <= 0) {
    FUZZ_CHECK(spent == 0, "event %d (%s): spent %llu T-states, expected none", index, what,
               static_cast<unsigned long long>(spent));
  } else {
    FUZZ_CHECK(
        spent >= static_cast<uint64_t>(budget) && spent <= static_cast<uint64_t>(budget) + 17,
        "event %d (%s): budget %lld, spent %llu", index, what, static_cast<long long>(budget),
        static_cast<unsigned long long>(spent));
  }
  FUZZ_CHECK(zemtar::fuzz::registers_in_range(m, false),
             "event %d (%s): registers out of range: %s", index, what,
             zemtar::fuzz::registers_text(m).c_str());
  // PC only runs past 0xFFFF by instruction lengths: at most 3 bytes per 10 T-states.
  const int64_t pc_limit =
      std::max<int64_t>(pc_before, 0xFFFF) + static_cast<int64_t>(spent) * 3 / 10 + 3;
  FUZZ_CHECK(m.PC <= pc_limit, "event %d (%s): PC %d after %llu T-states from %lld", index, what,
             m.PC, static_cast<unsigned long long>(spent), static_cast<long long>(pc_before));
  FUZZ_CHECK(std::memcmp(m.ram + layout::kRomStart, world->rom, sizeof world->rom) == 0,
             "event %d (%s): the ROM area changed", index, what);
  for (int i = 0; i < 256; ++i)
    FUZZ_CHECK(latch(i) || m.ports[i] == 0xFF,
               "event %d (%s): latch 0x%02X, which no port reaches, changed", index, what, i);
  FUZZ_CHECK(std::memcmp(m.key_matrix + 8, world->key_spare, 4) == 0,
             "event %d (%s): key_matrix bytes 8..11 changed", index, what);
  drew_any = drew_any || drew;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  world = new World;
  World& w = *world;
  w.dir = zemtar::fuzz::scratch_dir();
  std::atexit([] { std::filesystem::remove_all(world->dir); });
  w.emu = zemtar::fuzz::started_emulator(&w.frontend, w.dir, 6);
  // The picture is drawn once an input has run, not after every tick: drawing the changed
  // bytes at the end checks the same pixels as the frame ticks would have left.
  w.emu->set_draw_on_demand(true);
  Machine& m = w.emu->machine_for_testing();
  // Bytes 8..11 of the matrix are never used; a mark there shows any stray write.
  std::memcpy(m.key_matrix + 8, "\x5A\xA5\x3C\xC3", 4);
  std::memcpy(w.key_spare, m.key_matrix + 8, 4);
  w.start.capture(m);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  World& w = *world;
  Machine& m = w.emu->machine_for_testing();
  // Keys the last input left held go up first, so that every input starts alike.
  w.emu->release_all_keys();
  static int inputs = 0;
  const bool full = ++inputs % zemtar::fuzz::kFullCheckEvery == 0;
  // The picture stays as the last input drew it: every pixel of it has passed the check.
  static const std::set<std::string> kept[2] = {[] {
                                                  std::set<std::string> s =
                                                      zemtar::fuzz::skipped_this_time(false);
                                                  s.insert("screen_bitmap");
                                                  return s;
                                                }(),
                                                {"screen_bitmap"}};
  w.start.restore_except(m, kept[full]);
  set_state(m, data, size);
  std::memcpy(w.rom, m.ram + layout::kRomStart, sizeof w.rom);
  bool drew = false;
  for (int i = 0; i < kEvents; ++i)
    run_event(*w.emu, at(data, size, 21 + 2 * i), at(data, size, 22 + 2 * i), i, drew);
  if (drew && picture_is_new(m, full)) check_screen(*w.emu->picture());
  // What no run, key or tick may touch.
  static const std::set<std::string> runs_change = [] {
    std::set<std::string> s = MachineImage::operand_cells();
    static const char* const names[] = {"A",
                                        "B",
                                        "C",
                                        "D",
                                        "E",
                                        "H",
                                        "L",
                                        "F",
                                        "PC",
                                        "SP",
                                        "ram",
                                        "vram",
                                        "ports",
                                        "key_matrix",
                                        "screen_cache",
                                        "screen_bitmap",
                                        "last_draw_changed",
                                        "drawn_rows",
                                        "total_cycles",
                                        "keyboard_reads",
                                        "paused",
                                        "cycles_per_frame"};
    for (const char* n : names) s.insert(n);
    return s;
  }();
  static const std::set<std::string> may_change[2] = {[] {
                                                        std::set<std::string> s = runs_change;
                                                        const auto& skipped =
                                                            zemtar::fuzz::skipped_this_time(false);
                                                        s.insert(skipped.begin(), skipped.end());
                                                        return s;
                                                      }(),
                                                      runs_change};
  const auto diff = w.start.differences(m, may_change[full]);
  FUZZ_CHECK(diff.empty(), "the runs changed %s", MachineImage::join(diff).c_str());
  return 0;
}
