// Programs loaded from a source: the tape they make, their labels, their line table, and the
// debugger's step over a line.
#include <gtest/gtest.h>

#include "core/base/io_error.h"
#include "core/emulator/emulator.h"
#include "support/images.h"
#include "support/temp_dir.h"

namespace zemtar {
namespace {

// The digits in the trailing comments are the source line and the address of its first byte, and
// the tests below rely on both. MVI takes two bytes, CALL, JNZ and JMP three, the others one, so
// an instruction added or resized moves each later address expected here.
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
    // The ROM path is set before start(), and the source is loaded into the machine once it runs,
    // so each test begins at 9000.
    emu.set_rom_path(dir.write("bios.dat", testing::rom_image({})));
    emu.start();
    emu.load_source(kProgram, "prog.a80");
  }
  uint16_t pc() const { return emu.registers().pc; }
  testing::TempDir dir;
  NullFrontend frontend;
  // Declared after frontend because it is given that object's address: it is built later and
  // destroyed earlier.
  Emulator emu{&frontend};
};

TEST_F(Loaded, RunsAtItsEntryWithItsLabelsAndLines) {
  EXPECT_EQ(pc(), 0x9000);
  EXPECT_EQ(emu.ram()[0x9002], 0xCD);
  // The source spells the label in lower case; the lookup finds it in capitals too.
  EXPECT_EQ(emu.symbols().find("SUB"), 0x900C);
  EXPECT_EQ(emu.symbols().find("main"), 0x9000);
  ASSERT_NE(emu.program(), nullptr);
  // 9007 is the second byte of the JNZ at 9006, so an address inside an instruction still gives
  // that instruction's line.
  const AsmLine* l = emu.source_line_at(0x9007);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->file, "prog.a80");
  EXPECT_EQ(l->line, 5);
  EXPECT_EQ(emu.source_line_at(0x8FFF), nullptr);
}

TEST_F(Loaded, StepLineGoesLineByLineOverCallsPausedOrNot) {
  struct Step {
    uint16_t pc;
    int line;
    StopReason why;
  };
  // From 9000, MVI leads to 9002, the CALL is run whole to 9005, DCR makes A 2, and JNZ therefore
  // goes back to 9002. A line with a call ends with kStepOver, the others with kStep.
  const Step steps[] = {{0x9002, 3, StopReason::kStep},
                        {0x9005, 4, StopReason::kStepOver},
                        {0x9006, 5, StopReason::kStep},
                        {0x9002, 3, StopReason::kStep},
                        {0x9005, 4, StopReason::kStepOver}};
  for (const bool paused : {false, true}) {
    SCOPED_TRACE(paused ? "paused" : "running");
    emu.load_source(kProgram, "prog.a80");
    // Nothing in the program sets B, so it is cleared here to let the count of 2 below hold in
    // both passes.
    emu.set_register(Reg::kB, 0);
    emu.set_paused(paused);
    for (const Step& s : steps) {
      EXPECT_EQ(emu.step_line(), s.why);
      EXPECT_EQ(pc(), s.pc);
      ASSERT_NE(emu.source_line_at(pc()), nullptr);
      EXPECT_EQ(emu.source_line_at(pc())->line, s.line);
    }
    EXPECT_EQ(emu.registers().b, 2);  // the call ran twice, stepped over
    EXPECT_EQ(emu.registers().a, 2);
    EXPECT_EQ(emu.paused(), paused);
  }
}

// A call that takes some thirty frames: the step runs the rest of one frame, then goes on in
// the frame ticks, through a pause too, until the line after the call.
TEST_F(Loaded, ALongLineGoesOnInTheFrameTicksPausedOrNot) {
  // DCX sets no flags, so the loop ORs D with E to find out whether DE has reached zero; from FFFF
  // that takes 65535 rounds.
  constexpr const char* kLong =
      " ORG 9000h\n"          // 1
      "main: CALL wait\n"     // 2  9000
      " INR B\n"              // 3  9003
      "done: JMP done\n"      // 4  9004
      "wait: LXI D,0FFFFh\n"  // 5  9007
      "w: DCX D\n"            // 6  900A
      " MOV A,D\n"            // 7
      " ORA E\n"              // 8
      " JNZ w\n"              // 9
      " RET\n"                // 10
      " END main\n";
  for (const bool paused : {false, true}) {
    SCOPED_TRACE(paused ? "paused" : "running");
    emu.load_source(kLong, "long.a80");
    emu.set_paused(paused);
    const uint64_t frames = emu.frames_run();
    // kNone here means that the line is not finished yet: the program counter is still inside
    // wait, and stepping_line() says so.
    EXPECT_EQ(emu.step_line(), StopReason::kNone);
    EXPECT_LE(emu.frames_run(), frames + 1);
    EXPECT_TRUE(emu.stepping_line());
    EXPECT_GE(pc(), 0x9007);
    StopReason why = StopReason::kNone;
    int ticks = 0;
    // The frame that ends the step leaves the loop before ticks is raised. The limit of 200 turns
    // a step that never ends into a failure, not a hang.
    while ((why = emu.run_frame()) == StopReason::kNone && ++ticks < 200) {
    }
    EXPECT_EQ(why, StopReason::kStepOver);
    EXPECT_GT(ticks, 10);
    EXPECT_EQ(pc(), 0x9003);
    EXPECT_FALSE(emu.stepping_line());
    EXPECT_EQ(emu.paused(), paused);
  }
  // Its step cancelled (the debugger closed), a paused machine stays where it is.
  emu.load_source(kLong, "long.a80");
  emu.set_paused(true);
  emu.step_line();
  emu.debugger().cancel_steps();
  EXPECT_FALSE(emu.stepping_line());
  const uint64_t frames = emu.frames_run();
  const uint16_t at = pc();
  // With no step pending, a frame tick on a paused machine runs nothing, unlike the ticks in the
  // loop above.
  EXPECT_EQ(emu.run_frame(), StopReason::kNone);
  EXPECT_EQ(emu.frames_run(), frames);
  EXPECT_EQ(pc(), at);
}

TEST_F(Loaded, StepLineStopsAtABreakpointOnTheWayAndEndsALineThatNeverEnds) {
  emu.step_line();  // to the CALL
  // 900C is the first instruction of sub, so the breakpoint is met in the middle of stepping over
  // the CALL and wins over the step.
  emu.debugger().set_breakpoint(0x900C);
  EXPECT_EQ(emu.step_line(), StopReason::kBreakpoint);
  EXPECT_EQ(pc(), 0x900C);
  emu.debugger().clear_breakpoints();
  // The jump at 9009 goes to itself, so the program counter never reaches another line; the step
  // still has to end, with kStep, at the same address.
  emu.set_register(Reg::kPC, 0x9009);
  // In the frame ticks, some twenty frames of the jump to itself.
  StopReason why = emu.step_line();
  for (int ticks = 0; why == StopReason::kNone && ticks < 100; ++ticks) why = emu.run_frame();
  EXPECT_EQ(why, StopReason::kStep);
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
  // The tape holds the same program, so 9000 has code again after the load, but a tape carries no
  // lines and the earlier table must not answer for it.
  const std::string lvt = dir.write("t.lvt", emu.program()->tape());
  emu.load_file(lvt);
  EXPECT_EQ(emu.program(), nullptr);
  EXPECT_EQ(emu.source_line_at(0x9000), nullptr);
}

}  // namespace
}  // namespace zemtar
