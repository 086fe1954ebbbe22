// The debug run: a frame broken at any points and continued ends exactly as an unbroken one,
// and the stepping conditions stop where they should.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/base/io_error.h"
#include "core/emulator/emulator.h"

namespace zemtar {
namespace {

// A reset machine without a ROM image (the ROM area reads 0), frames of the usual budget.
std::unique_ptr<Emulator> bare_emulator() {
  auto emu = std::make_unique<Emulator>();
  emu->set_rom_path("/nonexistent/bios.dat");
  try {
    emu->start();
  } catch (const IoError&) {
  }
  return emu;
}

std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A CP/M exerciser whose BDOS calls return at once: deterministic, if silent.
std::unique_ptr<Emulator> exerciser(const std::string& name) {
  const std::string program = read_bytes(std::string(ZEMTAR_SHARED_DIR) + "/cpu_tests/" + name);
  if (program.empty()) return nullptr;
  auto emu = bare_emulator();
  Machine& m = emu->machine_for_testing();
  std::memcpy(m.ram + 0x100, program.data(), program.size());
  // JMP 0; the BDOS entry jumps to a RET at 0xBF00, which is also the top of memory.
  const uint8_t entry[] = {0xC3, 0x00, 0x00, 0x00, 0x00, 0xC3, 0x00, 0xBF};
  std::memcpy(m.ram, entry, sizeof entry);
  m.ram[0xBF00] = 0xC9;
  m.SP = 0xBEFE;
  m.PC = 0x100;
  return emu;
}

// Our firmware from power-on: it switches to video mode and back through OUT.
std::unique_ptr<Emulator> firmware() {
  const std::string rom = std::string(ZEMTAR_BIN_DIR) + "/bios.dat";
  if (read_bytes(rom).empty()) return nullptr;
  auto emu = std::make_unique<Emulator>();
  emu->set_rom_path(rom);
  emu->start();
  return emu;
}

using Workload = std::function<std::unique_ptr<Emulator>()>;

struct State {
  std::vector<uint8_t> snapshot;  // registers, memory, latches
  uint64_t tstates;
  int32_t cells[6];

  bool operator==(const State&) const = default;
};

State state_of(const Emulator& emu) {
  const Machine& m = emu.machine();
  return State{
      emu.snapshot(),
      emu.total_cycles(),
      {m.rmem_addr, m.rmem_value, m.wmem_addr, m.wmem_value, m.rflags_index, m.rflags_result}};
}

// Runs `frames` whole frames; arm() sets conditions before each run and after each stop.
// Returns the number of stops.
int run_frames(Emulator& emu, int frames, const std::function<void(Emulator&)>& arm) {
  int stops = 0;
  for (int done = 0; done < frames;) {
    arm(emu);
    if (emu.run_frame() == StopReason::kNone)
      ++done;
    else
      ++stops;
  }
  return stops;
}

struct Pattern {
  const char* name;
  // Arms the debugger for the next run; called again after every stop.
  std::function<void(Emulator&, std::mt19937&)> arm;
};

struct PropertyCase {
  const char* workload;
  int frames;
};

// Ready-made workloads by name, so that the table stays readable.
std::unique_ptr<Emulator> make_workload(const std::string& name) {
  if (name == "firmware") return firmware();
  return exerciser(name);
}

class BrokenAndContinued : public ::testing::TestWithParam<PropertyCase> {};

TEST_P(BrokenAndContinued, EndsAsTheUnbrokenRun) {
  const PropertyCase c = GetParam();
  auto plain = make_workload(c.workload);
  if (!plain) GTEST_SKIP() << c.workload << " is not there (shared test data or firmware)";
  // The unbroken run, and where it goes: a few of its PCs become breakpoints below.
  std::vector<uint16_t> pcs;
  // Where the stack is when the run calls: SPs of a few CALLs, found by a traced run.
  std::vector<uint16_t> stacks;
  {
    struct CallFinder : TraceSink {
      const Emulator* emu;
      std::vector<uint16_t>* out;
      uint64_t n = 0;
      void instruction(const TraceRecord& r) override {
        if (emu->peek(r.pc) == 0xCD && ++n % 5000 == 1 && out->size() < 4) out->push_back(r.sp);
      }
    };
    auto traced = make_workload(c.workload);
    CallFinder finder;
    finder.emu = traced.get();
    finder.out = &stacks;
    traced->debugger().set_trace(&finder);
    for (int i = 0; i < c.frames; ++i) traced->run_frame();
  }
  for (int i = 0; i < c.frames; ++i) {
    plain->run_frame();
    pcs.push_back(plain->registers().pc);
  }
  const State expected = state_of(*plain);

  const std::vector<Pattern> patterns = {
      {"every instruction for the first thousand",
       [n = 0](Emulator& emu, std::mt19937&) mutable {
         if (n++ < 1000) emu.debugger().step();
       }},
      {"breakpoints at places the run passes",
       [&pcs, armed = false](Emulator& emu, std::mt19937&) mutable {
         if (armed) return;
         for (size_t i = 0; i < pcs.size(); i += 3) emu.debugger().set_breakpoint(pcs[i]);
         armed = true;
       }},
      {"random T-state counts, several inside one frame",
       [n = 0](Emulator& emu, std::mt19937& rng) mutable {
         if (n++ < 200) emu.debugger().stop_at_tstates(emu.total_cycles() + 1 + rng() % 20000);
       }},
      {"random step counts",
       [n = 0](Emulator& emu, std::mt19937& rng) mutable {
         if (n++ < 200) emu.debugger().step(1 + rng() % 3000);
       }},
      {"a write watch on the stack, which the CALLs there fire",
       [stacks, armed = false](Emulator& emu, std::mt19937&) mutable {
         if (armed) return;
         for (const uint16_t sp : stacks)
           emu.debugger().add_watch(WatchKind::kWrite, static_cast<uint16_t>(sp - 32),
                                    static_cast<uint16_t>(sp + 31));
         armed = true;
       }},
      {"read watches, OUT watches, step over and step out mixed",
       [n = 0](Emulator& emu, std::mt19937& rng) mutable {
         Debugger& d = emu.debugger();
         if (n == 0) {
           d.add_watch(WatchKind::kRead, 0x0100, 0x01FF);
           d.set_port_watch(0xC2, true, true);
         }
         if (n++ > 300) return;
         if (rng() % 2)
           d.step_over(emu.machine());
         else
           d.step_out(emu.machine());
         d.stop_at_tstates(emu.total_cycles() + 50000);
       }},
  };
  for (const Pattern& p : patterns) {
    SCOPED_TRACE(p.name);
    auto emu = make_workload(c.workload);
    std::mt19937 rng(14);
    const int stops = run_frames(*emu, c.frames, [&](Emulator& e) { p.arm(e, rng); });
    EXPECT_GT(stops, 0);
    EXPECT_FALSE(emu->frame_interrupted());
    EXPECT_TRUE(state_of(*emu) == expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Workloads, BrokenAndContinued,
                         ::testing::Values(PropertyCase{"TST8080.COM", 40},
                                           PropertyCase{"8080PRE.COM", 20},
                                           PropertyCase{"CPUTEST.COM", 60},
                                           PropertyCase{"8080EXM.COM", 40},
                                           PropertyCase{"firmware", 120}),
                         [](const auto& info) {
                           std::string n = info.param.workload;
                           return n.substr(0, n.find('.'));
                         });

// ---- Stepping, on a small program in all-RAM mode ----
class Stepping : public ::testing::Test {
 protected:
  void SetUp() override {
    emu = bare_emulator();
    Machine& m = emu->machine_for_testing();
    const uint8_t main[] = {
        0x31, 0x00, 0x90,  // 8000 LXI SP,9000
        0xCD, 0x20, 0x80,  // 8003 CALL 8020
        0xFF,              // 8006 RST 7
        0x06, 0x03,        // 8007 MVI B,3
        0xCD, 0x30, 0x80,  // 8009 CALL 8030 (recursive, three deep)
        0x00,              // 800C NOP
        0xC3, 0x0C, 0x80,  // 800D JMP 800C
    };
    const uint8_t sub[] = {
        0xCD, 0x28, 0x80,     // 8020 CALL 8028
        0xC9,                 // 8023 RET
        0,    0,    0,    0,  //
        0x3C,                 // 8028 INR A
        0xC9,                 // 8029 RET
    };
    const uint8_t recursive[] = {
        0x05,              // 8030 DCR B
        0xC8,              // 8031 RZ: returns only at the bottom
        0xCD, 0x30, 0x80,  // 8032 CALL 8030
        0xC9,              // 8035 RET
    };
    std::memcpy(m.ram + 0x8000, main, sizeof main);
    std::memcpy(m.ram + 0x8020, sub, sizeof sub);
    std::memcpy(m.ram + 0x8030, recursive, sizeof recursive);
    m.ram[0x0038] = 0x3C;  // RST 7: INR A; RET
    m.ram[0x0039] = 0xC9;
    m.PC = 0x8000;
  }
  Debugger& d() { return emu->debugger(); }
  Registers regs() const { return emu->registers(); }
  // Runs until a stop; frames that run out on the way are fine.
  StopReason go() {
    for (int i = 0; i < 100; ++i) {
      const StopReason r = emu->continue_frame();
      if (r != StopReason::kNone) return r;
    }
    return StopReason::kNone;
  }
  StopReason run_to(uint16_t pc) {
    d().run_to(pc);
    return go();
  }

  std::unique_ptr<Emulator> emu;
};

TEST_F(Stepping, StepRunsOneInstructionAndCountsItsTStates) {
  const uint64_t t0 = emu->total_cycles();
  d().step();
  EXPECT_EQ(go(), StopReason::kStep);
  EXPECT_EQ(regs().pc, 0x8003);
  EXPECT_EQ(emu->total_cycles() - t0, 10u);
  EXPECT_TRUE(emu->frame_interrupted());
  d().step(2);
  EXPECT_EQ(go(), StopReason::kStep);
  EXPECT_EQ(regs().pc, 0x8028);  // CALL, then the CALL inside
}

TEST_F(Stepping, StepOverCallAndRstStopsAfterThem) {
  ASSERT_EQ(run_to(0x8003), StopReason::kRunTo);
  d().step_over(emu->machine());
  EXPECT_EQ(go(), StopReason::kStepOver);
  EXPECT_EQ(regs().pc, 0x8006);
  EXPECT_EQ(regs().sp, 0x9000);
  EXPECT_EQ(regs().a, 1);  // the nested call ran
  d().step_over(emu->machine());
  EXPECT_EQ(go(), StopReason::kStepOver);
  EXPECT_EQ(regs().pc, 0x8007);
  EXPECT_EQ(regs().a, 2);
  // An instruction that is no call: one step.
  d().step_over(emu->machine());
  EXPECT_EQ(go(), StopReason::kStep);
  EXPECT_EQ(regs().pc, 0x8009);
}

TEST_F(Stepping, StepOverARecursiveCallWaitsForItsOwnReturn) {
  // Inside the recursion, at its CALL: the deeper calls come back to 8035 with SP lower.
  ASSERT_EQ(run_to(0x8032), StopReason::kRunTo);
  ASSERT_EQ(regs().sp, 0x8FFE);
  ASSERT_EQ(regs().b, 2);
  d().step_over(emu->machine());
  EXPECT_EQ(go(), StopReason::kStepOver);
  EXPECT_EQ(regs().pc, 0x8035);
  EXPECT_EQ(regs().sp, 0x8FFE);
  EXPECT_EQ(regs().b, 0);
}

TEST_F(Stepping, StepOutStopsAtTheReturnThatLeavesTheRoutine) {
  // In the nested routine: out of it to 8023, then out of its caller to 8006.
  ASSERT_EQ(run_to(0x8028), StopReason::kRunTo);
  d().step_out(emu->machine());
  EXPECT_EQ(go(), StopReason::kStepOut);
  EXPECT_EQ(regs().pc, 0x8023);
  d().step_out(emu->machine());
  EXPECT_EQ(go(), StopReason::kStepOut);
  EXPECT_EQ(regs().pc, 0x8006);
  EXPECT_EQ(regs().sp, 0x9000);
}

TEST_F(Stepping, StepOutOfARecursionPassesTheRzThatDoesNotReturn) {
  // Two levels deep (B = 1): the RZ there does not return; the deeper level's RZ does, to
  // 8035 with SP below ours, which is not our return either. Ours comes back to 8035 too.
  ASSERT_EQ(run_to(0x8032), StopReason::kRunTo);
  d().step();
  ASSERT_EQ(go(), StopReason::kStep);
  ASSERT_EQ(regs().pc, 0x8030);
  const uint16_t sp = regs().sp;  // 0x8FFC: our return address, 8035, is there
  d().step_out(emu->machine());
  EXPECT_EQ(go(), StopReason::kStepOut);
  EXPECT_EQ(regs().pc, 0x8035);
  EXPECT_EQ(regs().sp, sp + 2);
  EXPECT_EQ(regs().b, 0);
}

TEST_F(Stepping, BreakpointStopsBeforeAndContinuingMovesOn) {
  d().set_breakpoint(0x800C);
  EXPECT_EQ(go(), StopReason::kBreakpoint);
  EXPECT_EQ(regs().pc, 0x800C);
  EXPECT_EQ(d().last_stop().pc, 0x800C);
  // The loop comes back after NOP and JMP: 14 T-states later, in the same frame.
  const uint64_t t = emu->total_cycles();
  EXPECT_EQ(go(), StopReason::kBreakpoint);
  EXPECT_EQ(emu->total_cycles() - t, 14u);
}

TEST_F(Stepping, WriteWatchStopsAfterTheWritingInstruction) {
  d().add_watch(WatchKind::kWrite, 0x8FFE, 0x8FFF);
  EXPECT_EQ(go(), StopReason::kWatchWrite);
  EXPECT_EQ(regs().pc, 0x8020);  // after the CALL that pushed 8006
  EXPECT_EQ(d().last_stop().address, 0x8FFE);
  EXPECT_EQ(d().last_stop().value, 0x06);  // the low byte, written first
}

TEST_F(Stepping, BreakRequestStopsBeforeAnything) {
  d().request_break();
  EXPECT_EQ(emu->continue_frame(), StopReason::kBreak);
  EXPECT_EQ(regs().pc, 0x8000);
  EXPECT_EQ(emu->total_cycles(), 0u);
}

// Nothing armed after a stop: the rest of the frame runs in the normal run and draws.
TEST_F(Stepping, TheRestOfAFrameRunsWithoutTheDebugger) {
  d().step();
  ASSERT_EQ(go(), StopReason::kStep);
  EXPECT_FALSE(d().armed());
  EXPECT_EQ(emu->continue_frame(), StopReason::kNone);
  EXPECT_FALSE(emu->frame_interrupted());
  EXPECT_GE(emu->total_cycles(), static_cast<uint64_t>(emu->cycles_per_frame()));
  EXPECT_LE(emu->total_cycles(), static_cast<uint64_t>(emu->cycles_per_frame()) + 17);
}

}  // namespace
}  // namespace zemtar
