// --disasm and --symbols through the headless runner.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/headless.h"
#include "support/images.h"
#include "support/temp_dir.h"

namespace {

using zemtar::testing::run_headless;

class HeadlessDisasm : public ::testing::Test {
 protected:
  // bios.sym stands beside bios.dat under the same base name, and the runner picks it up without
  // being told to: no command line here names it.
  void SetUp() override {
    // MVI A,3FH; LXI H,8000H; JMP C000H at the start of the ROM, named by the ROM's symbols.
    rom = dir.write("bios.dat",
                    zemtar::testing::rom_image({0x3E, 0x3F, 0x21, 0x00, 0x80, 0xC3, 0x00, 0xC0}));
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // test starts the runner.
    std::ofstream(dir.file("bios.sym")) << "; ours\nSTART = C000\n";
  }
  zemtar::testing::HeadlessResult run(const std::string& args) {
    return run_headless("--rom '" + rom + "' " + args);
  }
  zemtar::testing::TempDir dir;
  std::string rom;
};

// The JMP operand C000 prints as START, while 8000 in the LXI has no symbol and stays a hex
// number.
TEST_F(HeadlessDisasm, PrintsAddressBytesAndTextWithTheRomsLabels) {
  const auto r = run("--disasm C000 3");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out,
            "C000  3E 3F     MVI A,3FH\n"
            "C002  21 00 80  LXI H,8000H\n"
            "C005  C3 00 C0  JMP START\n");
}

// START is C000, so START+2 is C002, the LXI. Labels match in either case.
TEST_F(HeadlessDisasm, AddressesInEveryHexFormAndByLabel) {
  std::ofstream(dir.file("mine.sym")) << "MINE = C005\n";
  for (const char* a : {"C002", "c002h", "0xC002", "START+2", "start+2"}) {
    const auto r = run(std::string("--disasm ") + a + " 1");
    EXPECT_EQ(r.out, "C002  21 00 80  LXI H,8000H\n") << a;
  }
  // The target still prints as START, so a file given with --symbols adds to the ROM's own
  // symbols.
  const auto r = run("--symbols '" + dir.file("mine.sym") + "' --disasm MINE 1");
  EXPECT_EQ(r.out, "C005  C3 00 C0  JMP START\n");
}

// The break stops before C005 executes, so PC still names the JMP. Status 3 survives the --disasm
// that follows.
TEST_F(HeadlessDisasm, AtPcAfterABreak) {
  const auto r = run("--break C005 --frames 10 --disasm PC 1");
  EXPECT_EQ(r.out, "C005  C3 00 C0  JMP START\n");
  EXPECT_EQ(r.status, 3) << "a stop at a breakpoint";
}

// Malformed arguments give status 2. NOSUCH is well formed and fails only at the lookup, which
// gives 1, as does a symbol file that cannot be parsed.
TEST_F(HeadlessDisasm, BadAddressesAndCounts) {
  EXPECT_EQ(run("--disasm 'C0 00' 1").status, 2);
  EXPECT_EQ(run("--disasm C000").status, 2);
  EXPECT_EQ(run("--disasm C000 -1").status, 2);
  const auto r = run("--disasm NOSUCH 1");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Zemtar: unknown address NOSUCH.\n");
  const auto bad = run("--symbols '" + dir.file("bios.dat") + "' --disasm C000 1");
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.out.find("Zemtar: Bad symbol line 1: " + dir.file("bios.dat") + "."),
            std::string::npos)
      << bad.out;
}

}  // namespace
