// Files users find anywhere, as one table: what NewLoadFile and load_bios make of each.
// A failure must leave the machine exactly as it was; a load that succeeds must do exactly
// what the formats say, bytes past the end of the file reading as zero.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "core/base/io_error.h"
#include "core/base/layout.h"
#include "core/machine.h"
#include "support/images.h"
#include "support/machine_image.h"
#include "support/temp_dir.h"

namespace zemtar {
namespace {

using testing::Bytes;
using testing::MachineImage;
using testing::tape_d0;
using testing::TempDir;
using testing::text;
using namespace layout;
namespace fs = std::filesystem;

constexpr int kFileBufferSize = Machine::kFileBufferSize;

// A whole snapshot: code at 0x9000, vram all 0xFF, palette 0x2D, video mode, and registers
// that differ from the fixture's.
Bytes snapshot() {
  testing::SnapshotImage s;
  for (int i = 0; i < 65536; ++i) s.ram[i] = static_cast<uint8_t>(i * 3 + 1);
  std::fill(s.vram.begin(), s.vram.end(), 0xFF);
  for (int i = 0; i < 256; ++i) s.ports[i] = static_cast<uint8_t>(i ^ 0x5A);
  s.ports[layout::kLatchPalette] = 0x2D;
  s.ports[layout::kLatchMemory] = 0xFD;
  s.b = 0x0B, s.c = 0x0C, s.d = 0x0D, s.e = 0x0E, s.h = 0x48, s.l = 0x4C, s.a = 0x0A, s.f = 0xD7;
  s.sp = 0x1234;
  s.pc = 0x5678;
  return s.bytes();
}

// The machine a table row starts from: reset, lived in, nothing like the reset state.
struct Before {
  MachineImage image;
  Bytes ram;
  int presented = 0;
  int focused = 0;
};

// What a row's file is, in the folder given.
using Make = std::function<std::string(const TempDir&)>;
// What a successful NewLoadFile did, given the file's bytes.
using Check = std::function<void(const Machine&, const Before&, const NullFrontend&, const Bytes&)>;

std::string write_file(const TempDir& dir, const std::string& name, const Bytes& bytes) {
  return dir.write(name, bytes);
}

Make file_of(const std::string& name, Bytes bytes) {
  return [name, bytes](const TempDir& dir) { return write_file(dir, name, bytes); };
}

// A tape-shaped file of `size` bytes: signature, type 0xD0, the rest a hole.
Make large_tape(const std::string& name, off_t size) {
  return [name, size](const TempDir& dir) {
    const std::string p = write_file(dir, name, tape_d0(0x9000, 0x9002, 0x9000, {1, 2, 3}));
    EXPECT_EQ(::truncate(p.c_str(), size), 0);
    return p;
  };
}

// Only these fields (and the accessors' operand cells) differ from before.
void expect_only(const Machine& m, const Before& before, std::set<std::string> may_change) {
  for (const auto& c : MachineImage::operand_cells()) may_change.insert(c);
  EXPECT_EQ(MachineImage::join(before.image.differences(m, may_change)), "(none)");
}

std::map<int, int> ram_changes(const Machine& m, const Before& before) {
  std::map<int, int> out;
  for (int i = 0; i < 65536; ++i)
    if (m.ram[i] != before.ram[i]) out[i] = m.ram[i];
  return out;
}

void expect_buffer_holds(const Machine& m, const Bytes& file) {
  const Bytes want = [&] {
    Bytes b = file;
    b.resize(kFileBufferSize, 0);
    return b;
  }();
  EXPECT_EQ(std::memcmp(m.file_buffer, want.data(), kFileBufferSize), 0)
      << "file_buffer should hold the file and zeros after it";
}

// A type 0xD0 tape with autostart: a warm start, PC at the run address, and these bytes of
// ram written (beside the return address that the warm start leaves on its stack).
Check tape_loaded(int run, std::map<int, int> writes) {
  return [run, writes](const Machine& m, const Before& before, const NullFrontend& fe,
                       const Bytes& file) {
    expect_only(m, before, {"PC", "SP", "ports", "ram", "file_buffer"});
    EXPECT_EQ(m.PC, run);
    EXPECT_EQ(m.SP, 0xAFC1);
    EXPECT_EQ(m.ports[kLatchMemory], 0xFF) << "all-RAM mode";
    std::map<int, int> want = writes;
    want[0xAFC1] = 0xFD;
    want[0xAFC2] = 0x02;
    EXPECT_EQ(ram_changes(m, before), want);
    expect_buffer_holds(m, file);
    EXPECT_EQ(fe.focused, before.focused);
  };
}

// A snapshot: ram, vram, latches and registers from the file as read (zeros past its end),
// the screen drawn at once in the file's palette, everything else kept.
Check snapshot_loaded() {
  return [](const Machine& m, const Before& before, const NullFrontend& fe, const Bytes& file) {
    expect_only(m, before,
                {"A", "B", "C", "D", "E", "H", "L", "F", "PC", "SP", "ram", "vram", "ports",
                 "screen_cache", "screen_bitmap", "file_buffer"});
    Bytes b = file;
    b.resize(kFileBufferSize, 0);
    EXPECT_EQ(std::memcmp(m.ram, b.data() + kSnapRam, 65536), 0) << "ram, ROM area included";
    EXPECT_EQ(std::memcmp(m.vram, b.data() + kSnapVram, 16384), 0);
    EXPECT_EQ(std::memcmp(m.ports, b.data() + kSnapPorts, 256), 0);
    const int32_t regs[] = {m.B, m.C, m.D, m.E, m.H, m.L, m.A, m.F};
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(regs[i], b[kSnapRegs + i]) << "register "
                                           << "BCDEHLAF"[i];
    EXPECT_EQ(m.SP, testing::word_at(b, kSnapSP));
    EXPECT_EQ(m.PC, testing::word_at(b, kSnapPC));
    expect_buffer_holds(m, file);
    // vram is uniform (all 0x00 or all 0xFF), so the whole picture is one colour.
    const uint32_t want = m.color_table[m.ports[kLatchPalette]][m.vram[0]][0];
    int wrong = 0;
    for (uint32_t p : m.screen_bitmap->pixels) wrong += p != want;
    EXPECT_EQ(wrong, 0) << "pixels not in colour 0x" << std::hex << want;
    EXPECT_EQ(fe.presented, before.presented + 1);
  };
}

// A file shorter than the ROM image's header and 16 KiB, given as bios.dat.
constexpr const char* kRomShort = "ROM image is incomplete";

struct Row {
  const char* name;
  Make make;
  // NewLoadFile(file, true): the message, or nullptr when it loads (then `loaded` says what
  // it did). A failure leaves the machine unchanged: every field, file_buffer included.
  const char* load_message;
  Check loaded;
  // load_bios with bios_path = the file: the message, or nullptr when the ROM loads.
  const char* bios_message;
  bool needs_non_root = false;
};

void PrintTo(const Row& row, std::ostream* os) {
  *os << row.name;
}

const std::vector<Row>& rows() {
  static const std::vector<Row> table = {
      {"MissingFile", [](const TempDir& d) { return d.file("absent.lvt"); }, "File not found",
       nullptr, "File not found"},
      {"MissingFolder", [](const TempDir& d) { return d.file("absent/image.lvt"); },
       "Invalid filename", nullptr, "Invalid filename"},
      {"FolderGivenAsTheFile",
       [](const TempDir& d) {
         fs::create_directory(d.file("folder"));
         return d.file("folder");
       },
       "File access denied", nullptr, "File access denied"},
      {"EmptyFile", file_of("empty.lvt", {}), "Read beyond end of file", nullptr, kRomShort},
      {"EightBytes", file_of("eight.lvt", text("LVOV/2.0")), "Read beyond end of file", nullptr,
       kRomShort},
      {"TapeSignatureWithoutTypeByte", file_of("nine.lvt", text("LVOV/2.0/")),
       "Read beyond end of file", nullptr, kRomShort},
      {"UnknownSignature", file_of("notes.txt", text("Hello, world: not an image at all")),
       "Not a tape image or snapshot", nullptr, kRomShort},
      {"TapeHeaderWithNoData", file_of("header.lvt", tape_d0(0x9000, 0x9002, 0x9000, {})),
       "Tape image is incomplete", nullptr, kRomShort},
      {"TapeEndBelowStart", file_of("backwards.lvt", tape_d0(0x9002, 0x9000, 0x1234, {1, 2, 3})),
       "Tape block ends before it starts", nullptr, kRomShort},
      {"TapeBlockRunsPastTheEndOfTheFile",
       file_of("short.lvt", tape_d0(0x9000, 0x900F, 0x9000, {1, 2, 3, 4})),
       "Tape image is incomplete", nullptr, kRomShort},
      {"SnapshotOfNineBytes", file_of("nine.sav", text("LVOV/DUMP")), "Snapshot is incomplete",
       nullptr, kRomShort},
      {"SnapshotOf82204Bytes",
       file_of("short.sav",
               [] {
                 Bytes b = snapshot();
                 b.pop_back();  // the high byte of PC
                 return b;
               }()),
       "Snapshot is incomplete", nullptr, nullptr},
      {"WholeSnapshot", file_of("whole.sav", snapshot()), nullptr, snapshot_loaded(), nullptr},
      {"SnapshotWithTrailingBytesUpToTheBuffer",
       file_of("long.sav",
               [] {
                 Bytes b = snapshot();
                 b.resize(kFileBufferSize, 0x77);
                 return b;
               }()),
       nullptr, snapshot_loaded(), nullptr},
      {"FileOf90002Bytes", large_tape("large.lvt", 90002), "File too large", nullptr, nullptr},
      {"FileOf10MB", large_tape("huge.lvt", 10 * 1024 * 1024), "File too large", nullptr, nullptr},
      {"NameWithSpaces",
       file_of("my tape file.lvt", tape_d0(0x9000, 0x9002, 0x9000, {0xAA, 0xBB, 0xCC})), nullptr,
       tape_loaded(0x9000, {{0x9000, 0xAA}, {0x9001, 0xBB}, {0x9002, 0xCC}}), kRomShort},
      {"NameWithCyrillicLetters",
       file_of("\xD0\xBB\xD0\xB5\xD0\xBD\xD1\x82\xD0\xB0.lvt",
               tape_d0(0x9000, 0x9001, 0x9001, {0x12, 0x34})),
       nullptr, tape_loaded(0x9001, {{0x9000, 0x12}, {0x9001, 0x34}}), kRomShort},
      {"UnreadableFile",
       [](const TempDir& d) {
         const std::string p = write_file(d, "locked.lvt", tape_d0(0x9000, 0x9000, 0x9000, {1}));
         fs::permissions(p, fs::perms::none);
         return p;
       },
       "File access denied", nullptr, "File access denied", true},
      {"FifoWithNoWriter",
       [](const TempDir& d) {
         const std::string p = d.file("pipe.lvt");
         EXPECT_EQ(::mkfifo(p.c_str(), 0600), 0);
         return p;
       },
       "Not a regular file", nullptr, "Not a regular file"},
      {"SymlinkLoop",
       [](const TempDir& d) {
         fs::create_symlink(d.file("loop-b.lvt"), d.file("loop-a.lvt"));
         fs::create_symlink(d.file("loop-a.lvt"), d.file("loop-b.lvt"));
         return d.file("loop-a.lvt");
       },
       "Too many levels of symbolic links", nullptr, "Too many levels of symbolic links"},
  };
  return table;
}

// Fails the run rather than let a blocking open hang it.
class Watchdog {
 public:
  explicit Watchdog(std::chrono::seconds limit)
      : thread_([this, limit] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (!done_cv_.wait_for(lock, limit, [this] { return done_; })) {
            std::fprintf(stderr, "bad_input_test: a load did not return within %lld s\n",
                         static_cast<long long>(limit.count()));
            std::abort();
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    done_cv_.notify_one();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_cv_;
  bool done_ = false;
  std::thread thread_;
};

class BadInput : public ::testing::TestWithParam<Row> {
 protected:
  void SetUp() override {
    if (GetParam().needs_non_root && ::geteuid() == 0) GTEST_SKIP() << "root can read any file";
    m = make_machine(&frontend);
    m->bios_path = rom_dir.write("bios.dat", testing::rom_image({0xC3, 0x00, 0xC0, 0x76}));
    m->CalculateColor();
    m->create_screen_bitmap();
    m->ResetComp();
    // Lived in: video mode, a palette, a picture, registers, data at 0x9000, a key held, an
    // earlier file's bytes in the buffer and its length.
    m->ports[kLatchMemory] = 0xFD;
    m->ports[kLatchPalette] = 0x13;
    for (int i = 0; i < 16384; ++i) m->vram[i] = static_cast<uint8_t>(i * 5);
    m->draw_screen();
    m->A = 0x11, m->B = 0x22, m->C = 0x33, m->D = 0x44, m->E = 0x55, m->H = 0x66, m->L = 0x77,
    m->F = 0x93;
    m->PC = 0x0ABC;
    m->SP = 0x7FF0;
    for (int i = 0x9000; i < 0x9010; ++i) m->ram[i] = 0x11;
    m->key_matrix[6] = 0x10;
    for (int i = 0; i < kFileBufferSize; ++i) m->file_buffer[i] = static_cast<uint8_t>(0xE7 ^ i);
    m->loaded_size = 0x4321;
    file = GetParam().make(dir);
    before.image.capture(*m);
    before.ram.assign(m->ram, m->ram + 65536);
    before.presented = frontend.presented;
    before.focused = frontend.focused;
  }

  // The file's bytes, if it is a regular file that can be read (the first `limit` of them).
  Bytes contents(size_t limit) const {
    Bytes out;
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return out;
    FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return out;
    out.resize(limit);
    out.resize(std::fread(out.data(), 1, limit, f));
    std::fclose(f);
    return out;
  }

  // Runs the load and returns its message, or "" when it succeeded; error_path is the path
  // the error named.
  std::string run(const std::function<void()>& load) {
    Watchdog watchdog(std::chrono::seconds(20));
    try {
      load();
    } catch (const IoError& e) {
      error_path = e.path();
      return e.what();
    }
    return "";
  }

  // What NewLoadFile(file, true) must have done, given its message.
  void expect_new_load_file(const std::string& message) {
    const Row& row = GetParam();
    if (row.load_message) {
      EXPECT_EQ(message, row.load_message);
      EXPECT_EQ(error_path, file) << "the message names the file";
      // Machine unchanged: yes, every field, file_buffer included.
      EXPECT_EQ(MachineImage::join(before.image.differences(*m)), "(none)");
      EXPECT_EQ(frontend.presented, before.presented);
      EXPECT_EQ(frontend.focused, before.focused);
    } else {
      ASSERT_EQ(message, "") << "expected the file to load";
      row.loaded(*m, before, frontend, contents(kFileBufferSize + 1));
    }
  }

  TempDir rom_dir;
  TempDir dir;
  NullFrontend frontend;
  std::unique_ptr<Machine> m;
  std::string file;
  std::string error_path;
  Before before;
};

TEST_P(BadInput, NewLoadFile) {
  expect_new_load_file(run([&] { m->NewLoadFile(file, true); }));
}

// A caller's hook sees the file's bytes and kind once, while the machine is still as it was,
// and only for a file that then loads; the load itself is the one without the hook.
TEST_P(BadInput, NewLoadFileHandsTheAcceptedImageToTheHookFirst) {
  struct Call {
    Bytes bytes;
    ImageKind kind;
    std::string changed;  // how the machine differed from before at the call
  };
  std::vector<Call> calls;
  LoadOptions options;
  options.on_accepted = [&](std::span<const uint8_t> bytes, ImageKind kind) {
    calls.push_back({Bytes(bytes.begin(), bytes.end()), kind,
                     MachineImage::join(before.image.differences(*m))});
  };
  expect_new_load_file(run([&] { m->NewLoadFile(file, true, options); }));
  if (GetParam().load_message) {
    EXPECT_EQ(calls.size(), 0u) << "a refused file reached the hook";
    return;
  }
  ASSERT_EQ(calls.size(), 1u);
  const Bytes want = contents(kFileBufferSize + 1);
  EXPECT_EQ(calls[0].bytes, want);
  const bool snapshot =
      std::equal(kSnapshotSignature, kSnapshotSignature + kSignatureSize, want.begin());
  EXPECT_EQ(calls[0].kind, snapshot ? ImageKind::kSnapshot : ImageKind::kTape);
  EXPECT_EQ(calls[0].changed, "(none)");
}

TEST_P(BadInput, LoadBios) {
  const Row& row = GetParam();
  m->bios_path = file;
  const std::string message = run([&] { m->load_bios(); });
  // The first 65536 bytes at most go into bios_buffer, zeros after them.
  Bytes buffer = contents(65536);
  buffer.resize(65536, 0);
  if (row.bios_message) {
    EXPECT_EQ(message, row.bios_message);
    EXPECT_EQ(error_path, file) << "the message names the file";
    if (message != kRomShort) {
      EXPECT_EQ(MachineImage::join(before.image.differences(*m, {"bios_path"})), "(none)");
      return;
    }
    // Read, but not run in part: the ROM area is cleared.
    EXPECT_EQ(std::memcmp(m->bios_buffer, buffer.data(), 65536), 0);
    EXPECT_TRUE(std::all_of(m->ram + kRomStart, m->ram + 65536, [](uint8_t b) { return b == 0; }));
  } else {
    ASSERT_EQ(message, "") << "expected the ROM image to load";
    // Offsets 22 to 16405 become the ROM area.
    EXPECT_EQ(std::memcmp(m->bios_buffer, buffer.data(), 65536), 0);
    EXPECT_EQ(std::memcmp(m->ram + kRomStart, buffer.data() + kRomHeaderSize, kRomSize), 0);
  }
  EXPECT_EQ(std::memcmp(m->ram, before.ram.data(), kRomStart), 0);
  expect_only(*m, before, {"ram", "bios_buffer", "bios_path"});
}

INSTANTIATE_TEST_SUITE_P(Table, BadInput, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<Row>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace zemtar
