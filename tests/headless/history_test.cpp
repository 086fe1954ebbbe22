// --history, --rewind, --step-back, --record and --replay through the headless runner: each
// command line that goes back must leave exactly what a shorter one leaves.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "support/headless.h"
#include "support/images.h"
#include "support/temp_dir.h"

namespace {

using zemtar::testing::run_headless;

class HeadlessHistory : public ::testing::Test {
 protected:
  void SetUp() override { rom = dir.write("bios.dat", zemtar::testing::video_loop_rom()); }
  // What a command line leaves: the registers and latches, both memories, the picture, and
  // the T-states and registers of the next instructions (a trace).
  std::string outcome(const std::string& args, int want_status = 0) {
    const std::string f = dir.file("x");
    const auto r = run_headless("--rom '" + rom + "' " + args + " --dump-state '" + f +
                                ".json' --dump-ram '" + f + ".ram' --dump-vram '" + f +
                                ".vram' --screenshot '" + f + ".png' --trace - --step 6");
    EXPECT_EQ(r.status, want_status) << args << "\n" << r.out;
    std::string all = r.out;
    for (const char* ext : {".json", ".ram", ".vram", ".png"}) {
      all += '|';
      all += read(f + ext);
    }
    return all;
  }
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  zemtar::testing::TempDir dir;
  std::string rom;
};

struct Row {
  const char* name;
  const char* back;
  const char* shorter;
};

// The video-loop ROM runs a loop, a CALL and port writes in every frame.
TEST_F(HeadlessHistory, GoingBackEqualsTheShorterRun) {
  const Row rows[] = {
      {"step back", "--step 100 --step-back 40", "--step 60"},
      {"step back over the loop's jump", "--frames 1 --step 57 --step-back 1",
       "--frames 1 --step 56"},
      {"step back into the CALL", "--frames 1 --step 30 --step-back 4", "--frames 1 --step 26"},
      {"step back over an OUT", "--frames 1 --step 13 --step-back 2", "--frames 1 --step 11"},
      {"step back across frames", "--step 60000 --step-back 50000", "--step 10000"},
      {"rewind", "--frames 30 --rewind 10", "--frames 20"},
      {"rewind over keys",
       "--frames 20 --key-down 65 --frames 10 --key-up 65 --frames 5 --rewind 12",
       "--frames 20 --key-down 65 --frames 3"},
      {"rewind with a history asked for", "--history 2 --frames 130 --rewind 90", "--frames 40"},
  };
  for (const Row& r : rows) EXPECT_EQ(outcome(r.back), outcome(r.shorter)) << r.name;
}

// A second of history reaches back to the last keyframe before that second: a rewind goes
// that far and says so.
TEST_F(HeadlessHistory, RewindStopsWhereTheHistoryEnds) {
  const std::string note =
      "zemtar-headless: --rewind: 100 frame(s) back, as far as the history "
      "reaches\n";
  const std::string got = outcome("--history 1 --frames 200 --rewind 150");
  ASSERT_EQ(got.rfind(note, 0), 0u) << got.substr(0, 200);
  EXPECT_EQ(got.substr(note.size()), outcome("--frames 100"));
}

// A recording replayed anywhere ends where the recorded run ended, and the commands after
// --replay run on from there.
TEST_F(HeadlessHistory, ReplayEndsWhereTheRecordedRunEnded) {
  const auto recorded = [](const std::string& file) {
    std::string s = "--frames 5 --record '";
    s += file;
    s += "' --key-down 65 --frames 20 --key-up 65 --pause --frames 3 --pause --frames 10";
    return s;
  };
  const std::string rec = dir.file("run.zrec");
  EXPECT_EQ(run_headless("--rom '" + rom + "' " + recorded(rec)).status, 0);
  const std::string want = outcome(recorded(dir.file("other.zrec")) + " --frames 7");
  EXPECT_EQ(outcome("--frames 2 --replay '" + rec + "' --frames 7"), want);
  // --load takes a recording for what it is.
  EXPECT_EQ(outcome("--load '" + rec + "' --frames 7"), want);
}

// A file that is no recording, or is cut short, is refused naming it, and the machine is as it
// was: the commands after it run on the same machine as without it.
TEST_F(HeadlessHistory, BadRecordingsAreRefusedAndChangeNothing) {
  const std::string rec = dir.file("run.zrec");
  EXPECT_EQ(run_headless("--rom '" + rom + "' --record '" + rec + "' --frames 4").status, 0);
  const std::string whole = read(rec);
  ASSERT_GT(whole.size(), 100u);
  std::ofstream(dir.file("short.zrec"), std::ios::binary) << whole.substr(0, whole.size() - 1);
  std::ofstream(dir.file("text.zrec"), std::ios::binary) << "hello";
  const std::string plain = outcome("--frames 3");
  for (const auto& [name, message] :
       {std::pair<std::string, std::string>{"short.zrec", "Recording is incomplete"},
        {"text.zrec", "Not a recording"}}) {
    const std::string path = dir.file(name);
    const std::string got = outcome("--frames 3 --replay '" + path + "'", 1);
    const std::string line = "Zemtar: " + message + ": " + path + ".\n";
    ASSERT_EQ(got.rfind(line, 0), 0u) << got.substr(0, 200);
    EXPECT_EQ(got.substr(line.size()), plain) << name;
  }
}

TEST_F(HeadlessHistory, StepBackFurtherThanTheHistoryIsAnError) {
  const auto r = run_headless("--rom '" + rom + "' --history 1 --frames 200 --step-back 10000000");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(
      r.out.find("Zemtar: --step-back: the history does not reach 10000000 instructions back."),
      std::string::npos)
      << r.out;
}

}  // namespace
