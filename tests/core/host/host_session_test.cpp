// The host session: the rows every front end drives (tests/support/host_session_rows.txt) run
// here through HostSession itself, and what a front end reads off a frame's result.
#include "core/host/host_session.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/base/byte_file.h"
#include "core/files/recording.h"
#include "support/host_session_rows.h"
#include "support/images.h"
#include "support/long_recording.h"
#include "support/temp_dir.h"

namespace zemtar {
namespace {

const std::string kBin = ZEMTAR_BIN_DIR;

// Tests that start the real firmware ask this first and skip, rather than fail, when either file
// has not been built.
bool have_firmware() {
  return std::filesystem::exists(kBin + "/bios.dat") &&
         std::filesystem::exists(kBin + "/hello.lvt");
}

// The rows through HostSession: each frame one run(1), as the window's timer ticks.
class CoreDriver : public testing::RowDriver {
 public:
  CoreDriver() {
    host.emulator().set_rom_path(kBin + "/bios.dat");
    host.emulator().start();
    host.emulator().time().enable_history();
  }
  void frames(int n) override {
    for (int i = 0; i < n; ++i) {
      const HostSession::Frame f = host.run(1);
      // Counted rather than kept as a flag, so that an end of typing told twice shows up as 2.
      typing_reports += f.typing_finished;
      loads += f.start_load == StartLoad::kLoaded;
    }
  }
  // A release has just the two codes to go by, so it must carry the same ones as the press.
  void key(const PhysicalKey& key, bool down) override {
    if (down)
      host.key_down(&key, key.vk, key.xkb_keycode);
    else
      host.key_up(key.vk, key.xkb_keycode);
  }
  void key_map(const std::string& text) override { host.set_key_map(parse_key_map(text, "row")); }
  void type(const std::string& text) override {
    host.type(text);
    // Each text starts its own count; without this the end of a second text would bring it to 2
    // and shown() would call that wrong.
    typing_reports = 0;
  }
  void load_at_start(const std::string& file) override {
    host.load_at_start(file, read_file_bytes(kBin + "/" + file, 1 << 20, true));
  }
  void open(const std::string& file) override {
    host.load_image(read_file_bytes(kBin + "/" + file, 1 << 20, true), file);
  }
  void record() override { host.emulator().time().start_recording(); }
  // The recording never touches the disk: the bytes finish_recording() returns go back in as if a
  // file of that name had been opened. What plays is what ran since record().
  void play() override { host.load_image(host.emulator().time().finish_recording(), "run.lvr"); }
  void play_view_only() override {
    play();
    host.set_view_only(true);
  }
  // Holds the place down for four frames before letting go. 900 names the source of the press; the
  // release goes by source and not by place, so both calls need the same number.
  void tap(int place) override {
    host.press_place(place, 900);
    frames(4);
    host.release_source(900);
  }
  // Answers a row's question as text, to be compared with the text in the row. Typing that is over
  // reads "0" only if its end was told exactly once; otherwise the answer is "reported 0" or
  // "reported 2", which names the fault in the failure message. A word not tested for here gets
  // the key names of the place.
  std::string shown(const std::string& what, int place) override {
    if (what == "playing") return host.emulator().time().playing() ? "1" : "0";
    // The end of typing is told once, in the frame it ends.
    if (what == "typing")
      return host.typing()         ? "1"
             : typing_reports == 1 ? "0"
                                   : "reported " + std::to_string(typing_reports);
    if (what == "loads") return std::to_string(loads);
    const PlaceInfo info = host.place_info(place);
    if (what == "held") return info.held ? "1" : "0";
    if (what == "legend") return info.legend;
    return info.key_names();
  }

  // Declared before the session, which holds its address: members are destroyed in reverse order,
  // so the session goes first.
  NullFrontend frontend;
  HostSession host{&frontend};
  int typing_reports = 0;
  int loads = 0;
};

TEST(HostSession, RowsEveryFrontEndDrives) {
  if (!have_firmware()) GTEST_SKIP() << "the firmware is not built";
  std::string error;
  const auto rows = testing::read_host_session_rows(error);
  ASSERT_TRUE(error.empty()) << error;
  // Keeps a rows file that reads as empty or nearly so from passing with nothing tested.
  ASSERT_GE(rows.size(), 5u);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // A new machine and session for each row, so no held key, recording or count carries over from
    // the last one.
    CoreDriver d;
    EXPECT_TRUE(testing::run_host_session_row(
        row, d,
        [](int line, const std::string& what, const std::string& want, const std::string& got) {
          ADD_FAILURE() << "line " << line << ": " << what << " is \"" << got << "\", not \""
                        << want << "\"";
        }));
  }
}

TEST(HostSession, AFileGivenByNameIsDueForTheFrontEndOnce) {
  if (!have_firmware()) GTEST_SKIP() << "the firmware is not built";
  CoreDriver d;
  d.host.load_at_start("hello.lvt");
  int due = 0, frames = 0;
  // The loop goes on through all 400 frames after the file falls due, so a second report would
  // make the sum 2.
  for (; frames < 400; ++frames) due += d.host.run(1).start_load == StartLoad::kDue;
  EXPECT_EQ(due, 1);
  EXPECT_FALSE(d.host.start_load().pending());
}

TEST(HostSession, ARefusedFileGivenAtStartIsToldWithItsName) {
  if (!have_firmware()) GTEST_SKIP() << "the firmware is not built";
  CoreDriver d;
  d.host.load_at_start("notes.lvt", {'n', 'o', 't', ' ', 'a', ' ', 't', 'a', 'p', 'e'});
  StartLoad seen = StartLoad::kNone;
  // Stops at the first report of any kind, so a wrong one is caught below as well as none in 400
  // frames.
  for (int i = 0; i < 400 && seen == StartLoad::kNone; ++i) seen = d.host.run(1).start_load;
  EXPECT_EQ(seen, StartLoad::kRefused);
  ASSERT_TRUE(d.host.start_load_error());
  EXPECT_EQ(d.host.start_load_error()->code(), io_code::kNotAnImage);
  EXPECT_EQ(d.host.start_load_error()->path(), "notes.lvt");
}

// No large file is made: the check takes a size and the first bytes, and those bytes decide which
// limit holds. A tape is held to the machine's file buffer, a recording to the limit set on the
// session. With that limit at 16 << 20, a recording of 16777216 bytes passes and one of 16777217
// is refused.
TEST(HostSession, TheFileSizeRule) {
  const std::vector<uint8_t> tape = {'L', 'V', 'O', 'V', '/', '2', '.', '0', '/'};
  const std::vector<uint8_t> recording(kRecordingSignature,
                                       kRecordingSignature + kRecordingSignatureSize);
  struct Row {
    const char* what;
    uint64_t size;
    const std::vector<uint8_t>* head;
    size_t max_recording;
    bool allowed;
  } rows[] = {
      {"an image as large as the buffer", Machine::kFileBufferSize, &tape, kMaxRecordingSize, true},
      {"one byte more", Machine::kFileBufferSize + 1, &tape, kMaxRecordingSize, false},
      {"a recording larger than an image", 1 << 20, &recording, kMaxRecordingSize, true},
      {"a recording at the page's bound", 16 << 20, &recording, 16 << 20, true},
      {"a recording past it", (16 << 20) + 1, &recording, 16 << 20, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    HostSession host;
    host.set_max_recording_size(r.max_recording);
    if (r.allowed) {
      EXPECT_NO_THROW(host.check_file_size(r.size, *r.head, "f"));
      continue;
    }
    try {
      host.check_file_size(r.size, *r.head, "big.lvt");
      ADD_FAILURE() << "allowed";
    } catch (const IoError& e) {
      EXPECT_EQ(e.code(), io_code::kFileTooLarge);
      EXPECT_EQ(e.path(), "big.lvt");
    }
  }
}

TEST(HostSession, APictureChangeIsToldOnceWhoeverDrewIt) {
  testing::TempDir dir;
  NullFrontend frontend;
  HostSession host(&frontend);
  host.emulator().set_rom_path(dir.write("bios.dat", testing::video_loop_rom()));
  host.emulator().start();
  const HostSession::Frame first = host.run(1);
  EXPECT_TRUE(first.drew);
  EXPECT_TRUE(first.picture_changed);
  // Reading picture_changed off the frame does not use up the change; the first take does, so the
  // second finds nothing.
  EXPECT_TRUE(host.take_picture_changed());
  EXPECT_FALSE(host.take_picture_changed());
  // The shown front end still gets every picture.
  EXPECT_EQ(frontend.presented, 1);
}

// A long recording opens over the ticks that follow its load, the machine running meanwhile,
// and each way it can end is told once: playing, refused, or dropped for the user's next load.
// The clock moves 3 ms a look, so that a tick's slice is a few megabytes whatever the machine.
TEST(HostSession, ALongRecordingOpensOverTicksWhileTheMachineRuns) {
  if (!have_firmware()) GTEST_SKIP() << "the firmware is not built";
  testing::TempDir dir;
  std::vector<uint8_t> file;
  {
    CoreDriver maker;
    maker.frames(5);
    file = testing::long_recording(maker.host.emulator(), 12);
  }
  std::vector<uint8_t> damaged = file;
  // The damage sits in the very last byte, so everything before it reads as in the good file.
  damaged.back() ^= 1;
  const std::string path = dir.write("long.lvr", file);
  const std::string damaged_path = dir.write("damaged.lvr", damaged);

  enum class How { kFile, kBytes, kAtStart, kDamaged, kTapeMeanwhile, kProgramMeanwhile };
  for (const How how : {How::kFile, How::kBytes, How::kAtStart, How::kDamaged, How::kTapeMeanwhile,
                        How::kProgramMeanwhile}) {
    SCOPED_TRACE(static_cast<int>(how));
    // The session's clock refers to this variable, so it is declared before the session and
    // outlives it.
    int64_t now = 0;
    NullFrontend frontend;
    HostSession host(&frontend, [&now] { return now += 3'000'000; });
    host.emulator().set_rom_path(kBin + "/bios.dat");
    host.emulator().start();
    host.run(100);
    const bool meanwhile = how == How::kTapeMeanwhile || how == How::kProgramMeanwhile;
    if (how == How::kFile || meanwhile) host.load_file(path);
    if (how == How::kBytes) host.load_image(file, "long.lvr");
    if (how == How::kDamaged) host.load_file(damaged_path);
    if (how == How::kAtStart) host.load_at_start("long.lvr", file);
    // Taken after the load call, so that the difference later counts only the frames of the ticks
    // below.
    const uint64_t before = host.emulator().frames_run();
    int ticks = 0, played = 0, refused = 0, loaded = 0;
    // Ends at the first report. When another load drops the opening none is expected, so all 200
    // ticks run and a late one would be caught.
    for (; ticks < 200 && !played && !refused && !loaded; ++ticks) {
      if (meanwhile && ticks == 2) {
        // Two ticks in, the recording must still be opening, or the load that follows would have
        // nothing to drop.
        ASSERT_TRUE(host.opening());
        // A tape opened, or a program the editor loaded itself.
        if (how == How::kTapeMeanwhile) host.load_file(kBin + "/hello.lvt");
        // This program goes straight to the emulator, past the session, so the session is told to
        // give up its own load. The tape above goes through load_file() and needs no such call.
        if (how == How::kProgramMeanwhile) {
          host.emulator().load_image(read_file_bytes(kBin + "/hello.lvt", 1 << 20, true), "p");
          host.cancel_load_at_start();
        }
      }
      const HostSession::Frame f = host.run(1);
      played += f.open_end == OpenEnd::kPlaying;
      refused += f.open_end == OpenEnd::kRefused;
      // A recording given at start tells its success here, not through open_end; the last check of
      // the loop holds the two apart.
      loaded += f.start_load == StartLoad::kLoaded;
      // Playing from the tick that tells it, and not before.
      EXPECT_EQ(host.emulator().time().playing(), played + loaded > 0);
    }
    EXPECT_FALSE(host.opening());
    if (meanwhile) {
      EXPECT_EQ(played + refused + loaded, 0);
      EXPECT_FALSE(host.emulator().time().playing());
      continue;
    }
    // Over ticks, each of which ran its frame before the recording's state came in.
    EXPECT_GT(ticks, 3);
    if (how == How::kDamaged) {
      EXPECT_EQ(refused, 1);
      ASSERT_TRUE(host.open_error());
      EXPECT_EQ(host.open_error()->code(), io_code::kRecordingDamaged);
      EXPECT_EQ(host.open_error()->path(), damaged_path);
      // The refused recording left the machine's own run alone, at one frame a tick. The tick that
      // told the refusal counts too: from 100 frames, six ticks must end at 106.
      EXPECT_EQ(host.emulator().frames_run(), before + ticks);
      continue;
    }
    EXPECT_EQ(played + loaded, 1);
    EXPECT_EQ(how == How::kAtStart, loaded == 1);
  }
}

}  // namespace
}  // namespace zemtar
