// The front ends' interface: keys held by several host keys, the snapshot writer's layout and
// round trip, and snapshot files written so that a failure leaves the old file as it was.
#include "core/emulator/emulator.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/base/io_error.h"
#include "core/base/layout.h"
#include "support/images.h"
#include "support/machine_image.h"
#include "support/round_trip.h"
#include "support/temp_dir.h"

namespace zemtar {
namespace {

using testing::Bytes;
using testing::TempDir;
namespace fs = std::filesystem;

Bytes read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// An emulator started on a ROM written into dir.
class Started {
 public:
  explicit Started(const Bytes& rom = testing::rom_image({})) {
    emu.set_rom_path(dir.write("bios.dat", rom));
    emu.start();
  }
  TempDir dir;
  NullFrontend frontend;
  Emulator emu{&frontend};
};

// ---- Keys ----

struct SharedKey {
  const char* name;
  uint16_t vk1;
  uint32_t source1;
  uint16_t vk2;
  uint32_t source2;
  int byte, bit;  // the place both land on
};
void PrintTo(const SharedKey& k, std::ostream* os) {
  *os << k.name;
}

class SharedKeyTest : public ::testing::TestWithParam<SharedKey> {};

TEST_P(SharedKeyTest, PlaceIsReleasedWithTheLastHostKey) {
  const SharedKey& k = GetParam();
  Started s;
  auto down = [&] { return (s.emu.machine().key_matrix[k.byte] >> k.bit) & 1; };
  for (const bool first_up_first : {true, false}) {
    s.emu.key_down(k.vk1, k.source1);
    s.emu.key_down(k.vk2, k.source2);
    ASSERT_TRUE(down());
    s.emu.key_up(first_up_first ? k.vk1 : k.vk2, first_up_first ? k.source1 : k.source2);
    EXPECT_TRUE(down()) << "released with the other key still held";
    s.emu.key_up(first_up_first ? k.vk2 : k.vk1, first_up_first ? k.source2 : k.source1);
    EXPECT_FALSE(down()) << "held after both keys were released";
  }
  // An auto-repeat is the same host key again: one release ends it.
  s.emu.key_down(k.vk1, k.source1);
  s.emu.key_down(k.vk1, k.source1);
  s.emu.key_up(k.vk1, k.source1);
  EXPECT_FALSE(down());
  // Focus lost: everything held goes up.
  s.emu.key_down(k.vk1, k.source1);
  s.emu.key_down(k.vk2, k.source2);
  s.emu.release_all_keys();
  EXPECT_FALSE(down());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, SharedKeyTest,
    ::testing::Values(
        // Both Shifts send VK 16; the window tells them apart by their scan codes.
        SharedKey{"BothShifts", 0x10, 0x2A, 0x10, 0x36, 7, 0},
        // Neither is in the key table, so both land on the grave accent's place.
        SharedKey{"EscapeAndTab", 0x1B, 0x1B, 0x09, 0x09, 7, 2},
        SharedKey{"KeypadPlusAndMinus", 0x6B, 0x6B, 0x6D, 0x6D, 0, 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EmulatorKeys, AKeyOnAnotherPlaceDoesNotHoldThisOne) {
  Started s;
  s.emu.key_down(0x10);  // Shift
  s.emu.key_down(0x41);  // A
  s.emu.key_up(0x41);
  EXPECT_EQ(s.emu.machine().key_matrix[6] & 0x10, 0) << "A still down";
  EXPECT_NE(s.emu.machine().key_matrix[7] & 0x01, 0) << "Shift released";
}

// ---- The snapshot writer ----

// A state in video mode with keys changing as it runs: the ROM copies the keyboard onto
// the screen, so a round trip that lost a latch or a register would show on it.
TEST(SnapshotRoundTrip, VideoModeStateWithKeysRunsTheSameFrames) {
  Started s(testing::video_loop_rom());
  for (int k = 0; k < 7; ++k) s.emu.run_frame();
  s.emu.key_down(0x41);
  s.emu.run_frame();
  ASSERT_FALSE(s.emu.all_ram_mode());
  testing::expect_snapshot_round_trip(s.emu, 40, [](Emulator& e, int frame) {
    if (frame == 0) e.key_down(0x41);  // the fresh machine's matrix is not in the snapshot
    if (frame == 5) e.key_up(0x41);
    if (frame == 9) e.key_down(0x0D);
    if (frame == 20) e.key_up(0x0D);
  });
}

// Every byte the loader reads is the machine's; the eight it does not read are zero.
TEST(SnapshotWriter, LayoutHoldsTheStateAndZerosElsewhere) {
  Started s(testing::video_loop_rom());
  for (int k = 0; k < 3; ++k) s.emu.run_frame();
  Machine& m = s.emu.machine_for_testing();
  m.B = 0x12, m.C = 0x34, m.D = 0x56, m.E = 0x78, m.H = 0x9A, m.L = 0xBC, m.A = 0xDE, m.F = 0xD7;
  m.SP = 0xFEDC;
  m.PC = 0x10000;  // after an instruction at FFFFh: the file keeps 16 bits
  const Bytes b = s.emu.snapshot();
  ASSERT_EQ(b.size(), layout::kSnapshotSize);
  EXPECT_TRUE(
      std::equal(b.begin(), b.begin() + layout::kSignatureSize, layout::kSnapshotSignature));
  EXPECT_TRUE(std::all_of(b.begin() + layout::kSignatureSize, b.begin() + layout::kSnapRam,
                          [](uint8_t v) { return v == 0; }));
  EXPECT_TRUE(std::equal(s.emu.ram().begin(), s.emu.ram().end(), b.begin() + layout::kSnapRam));
  EXPECT_TRUE(std::equal(s.emu.vram().begin(), s.emu.vram().end(), b.begin() + layout::kSnapVram));
  EXPECT_TRUE(
      std::equal(s.emu.ports().begin(), s.emu.ports().end(), b.begin() + layout::kSnapPorts));
  const Bytes regs(b.begin() + layout::kSnapRegs, b.end());
  EXPECT_EQ(regs, (Bytes{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xD7, 0xDC, 0xFE, 0x00, 0x00}));
}

// Drawn on demand, a loaded snapshot shows nothing until asked, and then what an at-once draw
// showed.
TEST(SnapshotLoad, OnDemandTheDrawWaitsForTheOneWhoAsks) {
  testing::SnapshotImage image;
  for (int i = 0; i < 16384; ++i) image.vram[i] = static_cast<uint8_t>(i * 13);
  image.ports[layout::kLatchPalette] = 0x1B;
  const Bytes bytes = image.bytes();
  Started now, later, from_file;
  later.emu.set_draw_on_demand(true);
  from_file.emu.set_draw_on_demand(true);
  const int shown = later.frontend.presented;
  const int shown_from_file = from_file.frontend.presented;
  now.emu.load_image(bytes, "now");
  later.emu.load_image(bytes, "later");
  EXPECT_EQ(from_file.emu.load_file(from_file.dir.write("later.sav", bytes)), ImageKind::kSnapshot);
  EXPECT_EQ(later.frontend.presented, shown);
  EXPECT_EQ(from_file.frontend.presented, shown_from_file);
  later.emu.run_frame();
  now.emu.run_frame();
  from_file.emu.run_frame();
  EXPECT_TRUE(std::equal(now.emu.picture()->pixels, now.emu.picture()->pixels + 65536,
                         later.emu.picture()->pixels));
  EXPECT_TRUE(std::equal(now.emu.picture()->pixels, now.emu.picture()->pixels + 65536,
                         from_file.emu.picture()->pixels));
}

// Drawn on demand, the picture is the one an at-once draw shows, whatever changes the machine
// between the frame's end (or the snapshot's load) and the moment someone asks.
TEST(DrawOnDemand, ThePictureIsTheOneAnAtOnceDrawShows) {
  testing::SnapshotImage image;
  for (int i = 0; i < 16384; ++i) image.vram[i] = static_cast<uint8_t>(i * 13);
  image.ports[layout::kLatchPalette] = 0x1B;
  const Bytes snapshot = image.bytes();
  const struct {
    const char* name;
    void (*inputs)(Emulator& emu, const Bytes& snapshot);
  } rows[] = {
      {"a snapshot, then a reset",
       [](Emulator& emu, const Bytes& s) {
         emu.load_image(s, "s");
         emu.reset();
       }},
      {"a frame, then a key's run",
       [](Emulator& emu, const Bytes&) {
         emu.run_frame();
         emu.key_down(0x41);
       }},
      {"a frame, then the debugger's edits",
       [](Emulator& emu, const Bytes&) {
         emu.run_frame();
         emu.poke_vram(0, 0xFF);
         emu.poke(0x4001, 0xAA);
         emu.set_latch(layout::kLatchPalette, 0x00);
       }},
      {"a frame, then cycles",
       [](Emulator& emu, const Bytes&) {
         emu.run_frame();
         emu.run_cycles(20000);
       }},
      // The steps cross a frame's end, which draws, and go on into the next frame.
      {"steps across a frame's end",
       [](Emulator& emu, const Bytes&) {
         emu.run_frame();
         emu.debugger().step(30000);
         while (emu.continue_frame() == StopReason::kNone) {
         }
       }},
  };
  // Inverts every video byte, pass after pass, so that any run changes the picture.
  const Bytes rom = testing::rom_image({
      0x31, 0x00, 0xB0,        // C000 LXI SP,B000
      0x3E, 0xFD, 0xD3, 0xC2,  // C003 MVI A,FD; OUT C2   video mode
      0x3E, 0x1C, 0xD3, 0xC1,  // C007 MVI A,1C; OUT C1   palette
      0x21, 0x00, 0x40,        // C00B LXI H,4000
      0x7E, 0x2F, 0x77, 0x23,  // C00E MOV A,M; CMA; MOV M,A; INX H
      0x7C, 0xFE, 0x80,        // C012 MOV A,H; CPI 80
      0xC2, 0x0E, 0xC0,        // C015 JNZ C00E
      0xC3, 0x0B, 0xC0,        // C018 JMP C00B
  });
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Started now(rom), later(rom);
    later.emu.set_draw_on_demand(true);
    for (Started* s : {&now, &later}) {
      for (int i = 0; i < 5; ++i) s->emu.run_frame();
      row.inputs(s->emu, snapshot);
    }
    EXPECT_TRUE(std::equal(now.emu.screen()->pixels, now.emu.screen()->pixels + 65536,
                           later.emu.picture()->pixels));
  }
}

// ---- Files of any kind ----

// A recording is taken for what it is, however large; any other file that is no image is
// refused as an image is, naming the file, and changes nothing.
TEST(LoadFile, PlaysARecordingAndRefusesEveryOtherFileThatIsNoImage) {
  Started recorder;
  recorder.emu.run_frame();
  recorder.emu.time().start_recording();
  recorder.emu.key_down(0x41);
  for (int k = 0; k < 4; ++k) recorder.emu.run_frame();
  const Bytes recording = recorder.emu.time().finish_recording();
  ASSERT_GT(recording.size(), size_t{Machine::kFileBufferSize}) << "the large case goes untested";
  Bytes large_text = testing::text("Hello, world: not an image at all");
  large_text.resize(Machine::kFileBufferSize + 1, ' ');
  struct Case {
    const char* name;
    Bytes bytes;
    const char* message;  // nullptr: played
  };
  const Case cases[] = {
      {"run.zrec", recording, nullptr},
      {"cut.zrec", Bytes(recording.begin(), recording.end() - 1), "Recording is incomplete"},
      {"head.zrec", Bytes(recording.begin(), recording.begin() + 64), "Recording is incomplete"},
      {"notes.txt", testing::text("Hello, world: not an image at all"),
       "Not a tape image or snapshot"},
      {"large.txt", large_text, "File too large"},
      {"short.txt", testing::text("ZEMTAR"), "Read beyond end of file"},
  };
  for (const Case& c : cases) {
    Started s;
    s.emu.run_frame();
    s.emu.time().enable_history();
    const testing::MachineImage before(s.emu.machine());
    const uint64_t restarts = s.emu.restarts();
    const uint64_t events = s.emu.time().history()->end_event();
    const std::string path = s.dir.write(c.name, c.bytes);
    if (c.message) {
      try {
        s.emu.load_file(path);
        ADD_FAILURE() << c.name << " loaded";
      } catch (const IoError& e) {
        EXPECT_STREQ(e.what(), c.message) << c.name;
        EXPECT_EQ(e.path(), path) << c.name;
      }
      EXPECT_EQ(testing::MachineImage::join(before.differences(s.emu.machine())), "(none)")
          << c.name;
      EXPECT_EQ(s.emu.restarts(), restarts) << c.name;
      EXPECT_EQ(s.emu.time().history()->end_event(), events) << c.name << " logged";
      EXPECT_FALSE(s.emu.time().playing()) << c.name;
      continue;
    }
    ASSERT_EQ(s.emu.load_file(path), ImageKind::kRecording);
    for (int ticks = 0; s.emu.time().play_tick(); ++ticks) ASSERT_LT(ticks, 100) << "never ends";
    EXPECT_EQ(s.emu.snapshot(), recorder.emu.snapshot()) << "played to another end";
    EXPECT_EQ(s.emu.frames_run(), recorder.emu.frames_run());
  }
}

// ---- Snapshot files ----

TEST(SaveSnapshot, WritesTheSnapshotAndReplacesAnEarlierOne) {
  Started s;
  const std::string target = s.dir.file("state.sav");
  for (const SnapshotTarget t :
       {SnapshotTarget::kNamedByUser, SnapshotTarget::kOnlyReplaceSnapshot}) {
    s.emu.run_frame();
    s.emu.save_snapshot(target, t);
    EXPECT_EQ(read_all(target), s.emu.snapshot());
    s.emu.save_snapshot(target, t);  // over the one just written
    EXPECT_EQ(read_all(target), s.emu.snapshot());
  }
  EXPECT_EQ(names_in(s.dir.path()), (std::vector<std::string>{"bios.dat", "state.sav"}));
  // A file the user named may be any file.
  const std::string notes = s.dir.write("notes.txt", testing::text("not a snapshot"));
  s.emu.save_snapshot(notes, SnapshotTarget::kNamedByUser);
  EXPECT_EQ(read_all(notes), s.emu.snapshot());
}

TEST(SaveSnapshot, NameTheProgramMadeUpDoesNotReplaceAnotherFile) {
  Started s;
  for (const Bytes& other :
       {testing::text("my notes"), testing::tape_d0(0x9000, 0x9000, 0x9000, {1}), Bytes{}}) {
    const std::string target = s.dir.write("quick.sav", other);
    try {
      s.emu.save_snapshot(target, SnapshotTarget::kOnlyReplaceSnapshot);
      ADD_FAILURE() << "replaced a file of " << other.size() << " bytes";
    } catch (const IoError& e) {
      EXPECT_EQ(e.code(), io_code::kNotASnapshotTarget);
      EXPECT_EQ(e.path(), target);
    }
    EXPECT_EQ(read_all(target), other);
  }
  EXPECT_EQ(names_in(s.dir.path()), (std::vector<std::string>{"bios.dat", "quick.sav"}));
}

// The old file stays whole, no temporary file is left beside it, and the error names it.
void expect_failed_save_left_the_old_file(Started& s, const fs::path& dir, const Bytes& old,
                                          const char* message) {
  const std::string target = (dir / "state.sav").string();
  try {
    s.emu.save_snapshot(target);
    ADD_FAILURE() << "the write succeeded";
  } catch (const IoError& e) {
    EXPECT_STREQ(e.what(), message);
    EXPECT_EQ(e.path(), target);
  }
  EXPECT_EQ(read_all(target), old);
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"state.sav"});
}

// Root writes into any folder, so as root the save runs in a child process that has given
// up root for the user "nobody".
TEST(SaveSnapshot, FailureInAReadOnlyFolderLeavesTheOldFile) {
  Started s;
  const fs::path dir = s.dir.path() / "ro";
  fs::create_directory(dir);
  const Bytes old = testing::SnapshotImage{}.bytes();
  std::ofstream((dir / "state.sav").string(), std::ios::binary)
      .write(reinterpret_cast<const char*>(old.data()), static_cast<std::streamsize>(old.size()));
  fs::permissions(s.dir.path(), fs::perms::owner_all | fs::perms::others_exec);
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                           fs::perms::others_exec);
  s.emu.run_frame();
  if (::geteuid() != 0) {
    expect_failed_save_left_the_old_file(s, dir, old, "File access denied");
  } else {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
      expect_failed_save_left_the_old_file(s, dir, old, "File access denied");
      ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 3) << "could not become nobody";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save as nobody failed its checks (output above)";
    // And seen from here: the old file whole, nothing beside it.
    EXPECT_EQ(read_all((dir / "state.sav").string()), old);
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"state.sav"});
  }
  fs::permissions(dir, fs::perms::owner_all);
}

// The file size limit cuts the write off half way: the rename must never happen.
TEST(SaveSnapshot, FailureHalfWayThroughTheWriteLeavesTheOldFile) {
  Started s;
  const fs::path dir = s.dir.path() / "limited";
  fs::create_directory(dir);
  const Bytes old = testing::SnapshotImage{}.bytes();
  std::ofstream((dir / "state.sav").string(), std::ios::binary)
      .write(reinterpret_cast<const char*>(old.data()), static_cast<std::streamsize>(old.size()));
  s.emu.run_frame();
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit limited = saved;
  limited.rlim_cur = 4096;
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  expect_failed_save_left_the_old_file(s, dir, old, "File too large");
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
  std::signal(SIGXFSZ, previous);
}

TEST(SaveSnapshot, MissingFolderIsReportedWithThePath) {
  Started s;
  const std::string target = s.dir.file("absent/state.sav");
  try {
    s.emu.save_snapshot(target);
    FAIL() << "no error";
  } catch (const IoError& e) {
    EXPECT_EQ(e.message_with_path(), "Invalid filename: " + target);
  }
}

}  // namespace
}  // namespace zemtar

namespace zemtar {
namespace {

// ---- The ROM image as bytes (a front end with no files of its own) ----

TEST(RomImage, BytesGivenStartTheMachineAsTheFileDoes) {
  const Bytes rom = testing::video_loop_rom();
  Started from_file(rom);
  NullFrontend frontend;
  Emulator from_bytes(&frontend);
  from_bytes.set_rom_image(rom, "mine.dat");
  from_bytes.start();
  for (int i = 0; i < 5; ++i) {
    from_file.emu.run_frame();
    from_bytes.run_frame();
  }
  EXPECT_TRUE(
      std::equal(from_file.emu.ram().begin(), from_file.emu.ram().end(), from_bytes.ram().begin()));
  EXPECT_EQ(from_file.emu.registers().pc, from_bytes.registers().pc);
}

TEST(RomImage, AShortImageIsRefusedByItsNameAndAPathReadsTheFileAgain) {
  const Bytes rom = testing::video_loop_rom();
  Started s(rom);
  ASSERT_NE(s.emu.peek(0xC000), 0);
  s.emu.set_rom_image(Bytes(rom.begin(), rom.begin() + 100), "short.dat");
  try {
    s.emu.reset();
    ADD_FAILURE() << "a short image was taken";
  } catch (const IoError& e) {
    EXPECT_EQ(e.code(), io_code::kRomIncomplete);
    EXPECT_EQ(e.path(), "short.dat");
  }
  EXPECT_EQ(s.emu.peek(0xC000), 0) << "the ROM area is cleared";
  s.emu.set_rom_path(s.dir.file("bios.dat"));
  EXPECT_NO_THROW(s.emu.reset());
}

}  // namespace
}  // namespace zemtar
