// --break, --watch-write, --step and --trace through the headless runner.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "support/headless.h"
#include "support/images.h"
#include "support/temp_dir.h"

namespace {

using zemtar::testing::run_headless;

// A loop in the ROM: the NOPs of the empty RAM run into it after the reset.
//   C000 MVI A,00   C002 INR A   C003 STA 8000   C006 JMP C002
class HeadlessDebug : public ::testing::Test {
 protected:
  void SetUp() override {
    rom = dir.write("bios.dat", zemtar::testing::rom_image(
                                    {0x3E, 0x00, 0x3C, 0x32, 0x00, 0x80, 0xC3, 0x02, 0xC0}));
  }
  zemtar::testing::HeadlessResult run(const std::string& args) {
    return run_headless("--rom '" + rom + "' " + args);
  }
  std::string pc_and_a(const std::string& json) {
    const auto num = [&](const char* key) {
      const size_t at = json.find(std::string("\"") + key + "\":");
      return at == std::string::npos ? -1
                                     : std::stol(json.substr(at + std::string(key).size() + 3));
    };
    std::ostringstream s;
    s << std::hex << num("PC") << " " << num("A");
    return s.str();
  }
  zemtar::testing::TempDir dir;
  std::string rom;
};

TEST_F(HeadlessDebug, BreakStopsBeforeTheInstructionAndTheNextCommandsRunThere) {
  for (const char* a : {"C003", "c003h", "0xC003"}) {
    const auto r = run(std::string("--break ") + a + " --frames 100 --dump-state -");
    EXPECT_EQ(r.status, 3) << a;
    EXPECT_EQ(pc_and_a(r.out), "c003 1") << a;
  }
  // Each --frames after that goes on to the next stop.
  const auto r = run("--break C003 --frames 100 --frames 100 --frames 1 --dump-state -");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(pc_and_a(r.out), "c003 3");
  // Frames that run out: status 0.
  EXPECT_EQ(run("--break D000 --frames 5").status, 0);
}

TEST_F(HeadlessDebug, StepRunsExactlyNInstructionsAcrossFrames) {
  // 49152 NOPs to reach the ROM, then MVI and 3 rounds of INR, STA, JMP: 49162 instructions.
  const auto r = run("--step 49150 --step 12 --dump-state -");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(pc_and_a(r.out), "c002 3");
}

TEST_F(HeadlessDebug, WatchWriteStopsAfterTheWritingInstruction) {
  const auto r = run("--watch-write 7000-8000 --frames 100 --dump-state -");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(pc_and_a(r.out), "c006 1");
  EXPECT_EQ(run("--watch-write 8001 --frames 10").status, 0);
  EXPECT_EQ(run("--watch-write 8000- --frames 1").status, 2);
}

TEST_F(HeadlessDebug, TraceWritesALinePerInstructionOfTheCommandsAfterIt) {
  const std::string file = dir.file("trace.txt");
  const auto r = run("--break C000 --frames 100 --trace '" + file + "' --step 4");
  EXPECT_EQ(r.status, 0) << r.out;
  std::ifstream in(file);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text,
            "      196608 C000  3E 00     MVI A,00H      A=00 F=----- BC=0000 DE=0000 HL=0000 "
            "SP=0000\n"
            "      196615 C002  3C        INR A          A=00 F=----- BC=0000 DE=0000 HL=0000 "
            "SP=0000\n"
            "      196620 C003  32 00 80  STA 8000H      A=01 F=----- BC=0000 DE=0000 HL=0000 "
            "SP=0000\n"
            "      196633 C006  C3 02 C0  JMP C002H      A=01 F=----- BC=0000 DE=0000 HL=0000 "
            "SP=0000\n");
  EXPECT_EQ(run("--trace /nonexistent/dir/t.txt --step 1").status, 1);
}

}  // namespace
