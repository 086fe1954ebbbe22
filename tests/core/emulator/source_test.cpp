// Programs loaded from a source: the tape they make, their labels, their line table, and the
// debugger's step over a line.
#include <gtest/gtest.h>

#include "core/base/io_error.h"
#include "core/emulator/emulator.h"
#include "support/images.h"
#include "support/temp_dir.h"

namespace zemtar {
namespace {

constexpr const char* kProgram =
    " ORG 9000h\n"      // 1
    "main: MVI A,3\n"   // 2  9000
    "loop: CALL sub\n"  // 3  9002
    " DCR A\n"          // 4  9005
    " JNZ loop\n"       // 5  9006
    "done: JMP done\n"  // 6  9009
    "sub: INR B\n"      // 7  900C
    " RET\n"            // 8  900D
    " END main\n";      // 9

class Loaded : public ::testing::Test {
 protected:
  void SetUp() override {
    emu.set_rom_path(dir.write("bios.dat", testing::rom_image({})));
    emu.start();
    emu.load_source(kProgram, "prog.a80");
  }
  uint16_t pc() const { return emu.registers().pc; }
  testing::TempDir dir;
  NullFrontend frontend;
  Emulator emu{&frontend};
};

TEST_F(Loaded, RunsAtItsEntryWithItsLabelsAndLines) {
  EXPECT_EQ(pc(), 0x9000);
  EXPECT_EQ(emu.ram()[0x9002], 0xCD);
  EXPECT_EQ(emu.symbols().find("SUB"), 0x900C);
  EXPECT_EQ(emu.symbols().find("main"), 0x9000);
  ASSERT_NE(emu.program(), nullptr);
  const AsmLine* l = emu.source_line_at(0x9007);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->file, "prog.a80");
  EXPECT_EQ(l->line, 5);
  EXPECT_EQ(emu.source_line_at(0x8FFF), nullptr);
}

TEST_F(Loaded, StepLineGoesLineByLineOverCalls) {
  struct Step {
    uint16_t pc;
    int line;
    StopReason why;
  };
  const Step steps[] = {{0x9002, 3, StopReason::kStep},
                        {0x9005, 4, StopReason::kStepOver},
                        {0x9006, 5, StopReason::kStep},
                        {0x9002, 3, StopReason::kStep},
                        {0x9005, 4, StopReason::kStepOver}};
  for (const Step& s : steps) {
    EXPECT_EQ(emu.step_line(), s.why);
    EXPECT_EQ(pc(), s.pc);
    ASSERT_NE(emu.source_line_at(pc()), nullptr);
    EXPECT_EQ(emu.source_line_at(pc())->line, s.line);
  }
  EXPECT_EQ(emu.registers().b, 2);  // the call ran twice, stepped over
  EXPECT_EQ(emu.registers().a, 2);
}

TEST_F(Loaded, StepLineStopsAtABreakpointOnTheWayAndEndsALineThatNeverEnds) {
  emu.step_line();  // to the CALL
  emu.debugger().set_breakpoint(0x900C);
  EXPECT_EQ(emu.step_line(), StopReason::kBreakpoint);
  EXPECT_EQ(pc(), 0x900C);
  emu.debugger().clear_breakpoints();
  emu.set_register(Reg::kPC, 0x9009);
  EXPECT_EQ(emu.step_line(), StopReason::kStep);
  EXPECT_EQ(pc(), 0x9009);
}

TEST_F(Loaded, ASourceWithErrorsIsRefusedAndTheMachineUntouched) {
  const std::vector<uint8_t> before(emu.ram().begin(), emu.ram().end());
  try {
    emu.load_source(" ORG 8000h\n NOP\n MOV A,Q\n FOO\n", "bad.a80");
    FAIL() << "loaded";
  } catch (const IoError& e) {
    EXPECT_EQ(e.code(), io_code::kSourceErrors);
    EXPECT_STREQ(e.what(), "Errors in the source: bad.a80:3:8: error: bad operand Q");
    EXPECT_EQ(e.path(), "bad.a80");
  }
  EXPECT_TRUE(std::equal(before.begin(), before.end(), emu.ram().begin()));
  EXPECT_EQ(emu.program()->source_name, "prog.a80");
}

TEST_F(Loaded, ATapeFileLoadedAfterwardsLeavesNoSourceLines) {
  const std::string lvt = dir.write("t.lvt", emu.program()->tape());
  emu.load_file(lvt);
  EXPECT_EQ(emu.program(), nullptr);
  EXPECT_EQ(emu.source_line_at(0x9000), nullptr);
}

}  // namespace
}  // namespace zemtar
