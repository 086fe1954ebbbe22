#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "support/headless.h"
#include "support/images.h"
#include "support/temp_dir.h"

namespace {

using Result = zemtar::testing::HeadlessResult;
using zemtar::testing::run_headless;
const auto run = run_headless;

// The whole dump is compared as text, so key order, spacing and the final newline count. All 256
// ports read 255 and all 16 key bytes 0.
std::string reset_json() {
  std::string s =
      "{\"A\":0,\"B\":0,\"C\":0,\"D\":0,\"E\":0,\"H\":0,\"L\":0,\"F\":0,\"PC\":0,\"SP\":0,"
      "\"paused\":false,\"cycles_per_frame\":56448,\"ports\":[";
  for (int i = 0; i < 256; ++i) s += i ? ",255" : "255";
  s += "],\"key_matrix\":[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]}\n";
  return s;
}

// No --frames is given, so no instruction has run and PC is still 0.
TEST(Headless, DumpStateAfterStartIsTheResetState) {
  zemtar::testing::TempDir dir;
  const std::string rom = dir.write("bios.dat", zemtar::testing::rom_image({}));
  const Result r = run("--rom '" + rom + "' --dump-state -");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, reset_json());
}

// A ROM of NOPs runs PC past 0xFFFF, where it grows until a jump; the state shows it as the
// processor reads it.
TEST(Headless, DumpStateShowsTheProgramCounterReduced) {
  zemtar::testing::TempDir dir;
  const std::string rom = dir.write("bios.dat", zemtar::testing::rom_image({}));
  const Result r = run("--rom '" + rom + "' --step 65539 --dump-state -");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("\"PC\":3,"), std::string::npos) << r.out;
}

TEST(Headless, MissingRomIsReportedAndTheRunGoesOn) {
  zemtar::testing::TempDir dir;
  const Result r = run("--rom '" + dir.file("nope.dat") + "' --pause --dump-state -");
  EXPECT_EQ(r.status, 1);
  // Position 0 means that the message comes before the dump. The dump then shows that --pause was
  // still carried out, though the final status stays 1.
  EXPECT_EQ(r.out.find("Zemtar: File not found: " + dir.file("nope.dat") + ".\n"), 0u) << r.out;
  EXPECT_NE(r.out.find("\"paused\":true"), std::string::npos) << r.out;
}

TEST(Headless, UsageErrorsStopBeforeAnythingRuns) {
  zemtar::testing::TempDir dir;
  const std::string out = dir.file("state.json");
  // Each bad argument goes after a valid --dump-state. If commands ran while the line was still
  // being parsed, state.json would exist by the time the error was found.
  for (const std::string bad :
       {"--frames", "--frames -1", "--frames 12x", "--key-down 0x10000", "--key-up 0x",
        "--frames ' 3'", "--key-down '0x 5'", "--frames +2", "--what", "--type",
        // An empty name names no file: not the default ROM, not a message about nothing.
        "--rom ''", "--load ''", "--screenshot ''", "--trace ''", "--symbols ''",
        "--save-snapshot ''"}) {
    const Result r = run("--dump-state '" + out + "' " + bad);
    EXPECT_EQ(r.status, 2) << bad << ": " << r.out;
    EXPECT_FALSE(std::filesystem::exists(out)) << bad;
  }
}

// --type waits for a machine that runs; a paused one would never take the keys.
TEST(Headless, TypingIntoAPausedMachineIsRefused) {
  const Result r = run("--pause --type AB --dump-state -");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("Zemtar: Cannot type while paused.\n"), std::string::npos) << r.out;
  // The dump after the refusal still appears, and its zero matrix shows that no key was left held.
  EXPECT_NE(r.out.find("\"key_matrix\":[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]"), std::string::npos)
      << r.out;
}

}  // namespace
