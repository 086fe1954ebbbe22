// The run loop, the T-state grid, instruction lengths, the stack and the order of accesses.
#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>
#include <vector>

#include "cpu_fixture.h"
#include "support/images.h"
#include "support/temp_dir.h"

namespace zemtar {
namespace {

// T-states per opcode as published for this machine; "a/b" is condition false / true.
const char* const kTStates[16] = {
    "4 10 7 5 5 5 7 4 4 10 7 5 5 5 7 4",
    "4 10 7 5 5 5 7 4 4 10 7 5 5 5 7 4",
    "4 10 16 5 5 5 7 4 4 10 16 5 5 5 7 4",
    "4 10 13 5 10 10 10 4 4 10 13 5 5 5 7 4",
    "5 5 5 5 5 5 7 5 5 5 5 5 5 5 7 5",
    "5 5 5 5 5 5 7 5 5 5 5 5 5 5 7 5",
    "5 5 5 5 5 5 7 5 5 5 5 5 5 5 7 5",
    "7 7 7 7 7 7 4 7 5 5 5 5 5 5 7 5",
    "4 4 4 4 4 4 7 4 4 4 4 4 4 4 7 4",
    "4 4 4 4 4 4 7 4 4 4 4 4 4 4 7 4",
    "4 4 4 4 4 4 7 4 4 4 4 4 4 4 7 4",
    "4 4 4 4 4 4 7 4 4 4 4 4 4 4 7 4",
    "5/11 10 10 10 11/17 11 7 11 5/11 11 10 10 11/17 17 7 11",
    "5/11 10 10 10 11/17 11 7 11 5/11 11 10 10 11/17 17 7 11",
    "5/11 10 10 18 11/17 11 7 11 5/11 5 10 4 11/17 17 7 11",
    "5/11 10 10 4 11/17 11 7 11 5/11 5 10 4 11/17 17 7 11",
};

// Instruction lengths in bytes.
const char* const kLengths[16] = {
    "1311112111111121", "1311112111111121", "1331112111311121", "1331112111311121",
    "1111111111111111", "1111111111111111", "1111111111111111", "1111111111111111",
    "1111111111111111", "1111111111111111", "1111111111111111", "1111111111111111",
    "1133312111333321", "1132312111323321", "1131312111313321", "1131312111313321",
};

// T-states of opcode op with its condition false (when_false) or true.
int grid_tstates(int op, bool condition_true) {
  std::istringstream row(kTStates[op >> 4]);
  std::string cell;
  for (int i = 0; i <= (op & 15); ++i) row >> cell;
  const size_t slash = cell.find('/');
  if (slash == std::string::npos) return std::stoi(cell);
  return std::stoi(condition_true ? cell.substr(slash + 1) : cell.substr(0, slash));
}

bool is_conditional(int op) {
  const int low = op & 7;
  return op >= 0xC0 && (low == 0 || low == 2 || low == 4);
}

// Where PC goes after opcode op at 0x1000 with the operand 0x1234, 0x5678 on the stack and
// HL = 0x2000, when it transfers control; -1 when it just moves on.
int transfer_target(int op, bool condition_true) {
  if (op == 0xE9) return 0x2000;
  if (op >= 0xC0 && (op & 7) == 7) return op & 0x38;
  const bool jump_or_call =
      op == 0xC3 || op == 0xCB || op == 0xCD || op == 0xDD || op == 0xED || op == 0xFD;
  if (jump_or_call) return 0x1234;
  if (op == 0xC9 || op == 0xD9) return 0x5678;
  if (is_conditional(op) && condition_true) return (op & 7) == 0 ? 0x5678 : 0x1234;
  return -1;
}

// Every opcode once from a known state, with F all clear and with S, Z, AC, P and CY set, so
// that each condition is seen both ways.
TEST_F(CpuTest, EveryOpcodeTakesTheTStatesOfTheGridAndItsLength) {
  for (int op = 0; op < 256; ++op) {
    for (const int f : {0x02, 0xD7}) {
      SCOPED_TRACE(::testing::Message() << "opcode 0x" << std::hex << op << " F 0x" << f);
      m->A = 0;
      m->B = 0x21;
      m->C = 0x00;
      m->D = 0x22;
      m->E = 0x00;
      m->H = 0x20;
      m->L = 0x00;
      m->F = f;
      m->SP = 0x3000;
      m->PC = 0x1000;
      put(0x1000, {static_cast<uint8_t>(op), 0x34, 0x12});
      put(0x3000, {0x78, 0x56});
      // Conditions with an odd code (Z, C, PE, M) hold when the flags are set.
      const bool condition_true = (((op >> 3) & 1) != 0) == (f == 0xD7);

      EXPECT_EQ(step(), static_cast<uint64_t>(grid_tstates(op, condition_true)));
      const int target = transfer_target(op, condition_true);
      const int length = kLengths[op >> 4][op & 15] - '0';
      EXPECT_EQ(m->PC, target >= 0 ? target : 0x1000 + length);
    }
  }
}

TEST_F(CpuTest, ZeroMemoryRunsAsNops) {
  m->i8080_do_opcodes(1000);
  EXPECT_EQ(m->PC, 250);
  EXPECT_EQ(m->total_cycles, 1000u);
}

struct BudgetCase {
  int32_t budget;
  uint64_t spent;  // XTHL takes 18 T-states, the longest instruction
};

// Memory full of XTHL: the budget is tested before each instruction only.
TEST_F(CpuTest, BudgetIsTestedBeforeEachInstructionAndTheOvershootIsDropped) {
  for (const BudgetCase c :
       {BudgetCase{INT32_MIN, 0}, BudgetCase{-1, 0}, BudgetCase{0, 0}, BudgetCase{1, 18},
        BudgetCase{18, 18}, BudgetCase{19, 36}, BudgetCase{100, 108}}) {
    SCOPED_TRACE(::testing::Message() << "budget " << c.budget);
    m = make_bare_machine();
    for (int a = 0; a < 0xC000; ++a) m->ram[a] = 0xE3;
    m->SP = 0x9000;
    m->i8080_do_opcodes(c.budget);
    // An unsigned comparison would run for ever on -1: stop at the first wrong case.
    ASSERT_EQ(m->total_cycles, c.spent);
    EXPECT_EQ(m->PC, static_cast<int32_t>(c.spent / 18));
    // The next call starts from 0 whatever the overshoot was.
    EXPECT_EQ(step(), 18u);
  }
}

TEST_F(CpuTest, BudgetZeroStoresBackWhatItLoaded) {
  m->A = 0x11;
  m->B = 0x22;
  m->C = 0x33;
  m->D = 0x44;
  m->E = 0x55;
  m->H = 0x66;
  m->L = 0x77;
  m->F = 0x28;
  m->PC = 0x12345;
  m->SP = 0xFFFF;
  m->i8080_do_opcodes(0);
  EXPECT_EQ(m->A, 0x11);
  EXPECT_EQ(m->B, 0x22);
  EXPECT_EQ(m->C, 0x33);
  EXPECT_EQ(m->D, 0x44);
  EXPECT_EQ(m->E, 0x55);
  EXPECT_EQ(m->H, 0x66);
  EXPECT_EQ(m->L, 0x77);
  EXPECT_EQ(m->F, 0x28);
  EXPECT_EQ(m->PC, 0x12345);
  EXPECT_EQ(m->SP, 0xFFFF);
  EXPECT_EQ(m->flag_S, 128);
  EXPECT_EQ(m->flag_CY, 1);
  EXPECT_EQ(m->total_cycles, 0u);
}

struct PairCase {
  uint8_t opcode;
  int before, after;  // BC, DE, HL or SP
};

TEST_F(CpuTest, InxAndDcxWrapAround) {
  for (const PairCase c : {PairCase{0x03, 0xFFFF, 0x0000}, PairCase{0x0B, 0x0000, 0xFFFF},
                           PairCase{0x13, 0x00FF, 0x0100}, PairCase{0x1B, 0x0100, 0x00FF},
                           PairCase{0x23, 0x12FF, 0x1300}, PairCase{0x2B, 0x0000, 0xFFFF},
                           PairCase{0x33, 0xFFFF, 0x0000}, PairCase{0x3B, 0x0000, 0xFFFF}}) {
    SCOPED_TRACE(::testing::Message() << "opcode 0x" << std::hex << int(c.opcode));
    int32_t* regs[4][2] = {{&m->B, &m->C}, {&m->D, &m->E}, {&m->H, &m->L}, {nullptr, nullptr}};
    int32_t** pair = regs[c.opcode >> 4];
    m->PC = 0x1000;
    put(0x1000, {c.opcode});
    if (pair[0]) {
      *pair[0] = c.before >> 8;
      *pair[1] = c.before & 0xFF;
    } else {
      m->SP = c.before;
    }
    EXPECT_EQ(step(), 5u);
    EXPECT_EQ(pair[0] ? *pair[0] * 256 + *pair[1] : m->SP, c.after);
  }
}

TEST_F(CpuTest, PushAtSp1WrapsToTheTopAndThePushIntoRomIsRefused) {
  m->SP = 0x0001;
  m->B = 0x12;
  m->C = 0x34;
  m->ram[0xFFFF] = 0xEE;
  put(0x1000, {0xC5});
  m->PC = 0x1000;
  step();
  EXPECT_EQ(m->SP, 0xFFFF);
  EXPECT_EQ(m->ram[0x0000], 0x12);  // high byte at SP + 1 = 0x10000
  EXPECT_EQ(m->ram[0xFFFF], 0xEE);  // low byte at 0xFFFF, the ROM area
}

TEST_F(CpuTest, PopAtSpFfffReadsTheTopThenAddressZero) {
  m->SP = 0xFFFF;
  m->ram[0xFFFF] = 0x34;
  m->ram[0x0000] = 0x12;
  put(0x1000, {0xD1});
  m->PC = 0x1000;
  step();
  EXPECT_EQ(m->D, 0x12);
  EXPECT_EQ(m->E, 0x34);
  EXPECT_EQ(m->SP, 0x0001);
}

TEST_F(CpuTest, InstructionAtFfffTakesItsOperandsFromZeroAndRunsOnThere) {
  put(0xFFFF, {0x01});                    // LXI B, operand at 0x0000 and 0x0001
  put(0x0000, {0x34, 0x12, 0x3E, 0x99});  // then MVI A,0x99 at 0x0002
  m->PC = 0xFFFF;
  step();
  EXPECT_EQ(m->B, 0x12);
  EXPECT_EQ(m->C, 0x34);
  EXPECT_EQ(m->PC, 0x10002);  // not reduced; the bus reduces
  step();
  EXPECT_EQ(m->A, 0x99);
  EXPECT_EQ(m->PC, 0x10004);
}

struct PushCase {
  uint8_t opcode;
  int at;  // address of the instruction
  int target;
  int pushed;
};

// The pushed address is PC after the instruction: its low byte and bits 8 to 15.
TEST_F(CpuTest, CallsAndRestartsPushTheAddressAfterThem) {
  for (const PushCase c :
       {PushCase{0xCD, 0x1000, 0x1234, 0x1003}, PushCase{0xDD, 0x1000, 0x1234, 0x1003},
        PushCase{0xED, 0x1000, 0x1234, 0x1003}, PushCase{0xFD, 0x1000, 0x1234, 0x1003},
        PushCase{0xC4, 0x1000, 0x1234, 0x1003}, PushCase{0xCF, 0x1000, 0x0008, 0x1001},
        PushCase{0xFF, 0x1000, 0x0038, 0x1001}, PushCase{0xCD, 0xFFFF, 0x1234, 0x0002},
        PushCase{0xC7, 0xFFFF, 0x0000, 0x0000}}) {
    SCOPED_TRACE(::testing::Message()
                 << "opcode 0x" << std::hex << int(c.opcode) << " at 0x" << c.at);
    m = make_bare_machine();
    m->SP = 0x3000;
    m->PC = c.at;
    m->F = 0x02;
    put(c.at, {c.opcode, 0x34, 0x12});
    put(0x2FFE, {0xAA, 0xAA});
    step();
    EXPECT_EQ(m->PC, c.target);
    EXPECT_EQ(m->SP, 0x2FFE);
    EXPECT_EQ(m->ram[0x2FFE] + m->ram[0x2FFF] * 256, c.pushed);
  }
}

TEST_F(CpuTest, CallReadsItsTargetBeforePushingOverIt) {
  put(0x1000, {0xCD, 0x34, 0x12});
  m->PC = 0x1000;
  m->SP = 0x1003;  // the push lands on the operand bytes
  step();
  EXPECT_EQ(m->PC, 0x1234);
  EXPECT_EQ(m->ram[0x1001], 0x03);
  EXPECT_EQ(m->ram[0x1002], 0x10);
}

struct AccessCase {
  const char* what;
  uint8_t opcode;
  int f;
  int last_read;   // rmem_addr afterwards
  int last_write;  // wmem_addr afterwards, -1 for none
};
std::ostream& operator<<(std::ostream& os, const AccessCase& c) {
  return os << c.what;
}

// In all-RAM mode every read and write leaves its address in rmem_addr or wmem_addr, so the
// last of each shows where the instruction stopped reading and writing. Instruction at 0x1000
// with operand 0x1234, HL = 0x2000, SP = 0x3000.
class AccessOrder : public CpuTest, public ::testing::WithParamInterface<AccessCase> {};

TEST_P(AccessOrder, EndsWithTheAccessOfTheTable) {
  const AccessCase& c = GetParam();
  put(0x1000, {c.opcode, 0x34, 0x12});
  m->PC = 0x1000;
  m->F = c.f;
  m->H = 0x20;
  m->L = 0x00;
  m->SP = 0x3000;
  m->rmem_addr = -1;
  m->wmem_addr = -1;
  step();
  EXPECT_EQ(m->rmem_addr, c.last_read);
  EXPECT_EQ(m->wmem_addr, c.last_write);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AccessOrder,
    ::testing::Values(AccessCase{"false CNZ reads only its opcode", 0xC4, 0x42, 0x1000, -1},
                      AccessCase{"false CC reads only its opcode", 0xDC, 0x02, 0x1000, -1},
                      AccessCase{"true CNZ", 0xC4, 0x02, 0x1002, 0x2FFF},
                      AccessCase{"false JZ reads only its opcode", 0xCA, 0x02, 0x1000, -1},
                      AccessCase{"false RZ reads only its opcode", 0xC8, 0x02, 0x1000, -1},
                      AccessCase{"JMP reads low then high", 0xC3, 0x02, 0x1002, -1},
                      AccessCase{"LXI B reads PC+2 first", 0x01, 0x02, 0x1001, -1},
                      AccessCase{"LXI SP reads PC+2 first", 0x31, 0x02, 0x1001, -1},
                      AccessCase{"STA reads PC+2 then PC+1", 0x32, 0x02, 0x1001, 0x1234},
                      AccessCase{"LDA", 0x3A, 0x02, 0x1234, -1},
                      AccessCase{"SHLD reads PC+1 then PC+2", 0x22, 0x02, 0x1002, 0x1235},
                      AccessCase{"LHLD", 0x2A, 0x02, 0x1235, -1},
                      AccessCase{"MVI M", 0x36, 0x02, 0x1001, 0x2000},
                      AccessCase{"INR M", 0x34, 0x02, 0x2000, 0x2000},
                      AccessCase{"POP B", 0xC1, 0x02, 0x3001, -1},
                      AccessCase{"PUSH B", 0xC5, 0x02, 0x1000, 0x2FFF},
                      AccessCase{"XTHL", 0xE3, 0x02, 0x3001, 0x3001},
                      AccessCase{"RST 1", 0xCF, 0x02, 0x1000, 0x2FFF}));

TEST_F(CpuTest, PopPswThenPushPswKeepsEveryBitOfF) {
  for (int byte = 0; byte < 256; ++byte) {
    put(0x3000, {static_cast<uint8_t>(byte), 0x5A});
    put(0x1000, {0xF1, 0xF5});
    m->PC = 0x1000;
    m->SP = 0x3000;
    step();
    ASSERT_EQ(m->F, byte);
    ASSERT_EQ(m->A, 0x5A);
    put(0x3000, {0, 0});
    step();
    ASSERT_EQ(m->ram[0x3000], byte);
    ASSERT_EQ(m->ram[0x3001], 0x5A);
  }
}

TEST_F(CpuTest, PushPswRightAfterResetStoresFZero) {
  zemtar::testing::TempDir dir;
  m->bios_path = dir.write("bios.dat", zemtar::testing::rom_image({}));
  m->F = 0xD7;  // whatever the machine ran before
  m->ResetComp();
  put(0x0000, {0xF5});
  m->SP = 0x3000;
  put(0x2FFE, {0xAA, 0xAA});
  step();
  EXPECT_EQ(m->ram[0x2FFE], 0x00);  // F, with bit 1 clear
  EXPECT_EQ(m->ram[0x2FFF], 0x00);  // A
}

// One run switches to video mode and back through OUT, so the mode must follow every OUT.
TEST_F(CpuTest, MemoryModeFollowsOutWithinOneRun) {
  put(0x8000, {
                  0x3E, 0xFD,        // MVI A,0xFD
                  0xD3, 0xC2,        // OUT 0xC2: video mode
                  0x3E, 0x5A,        // MVI A,0x5A
                  0x32, 0x00, 0x40,  // STA 0x4000: vram[0]
                  0x3A, 0x34, 0x12,  // LDA 0x1234: hidden, reads 0
                  0x47,              // MOV B,A
                  0x3A, 0x00, 0x40,  // LDA 0x4000: vram[0]
                  0x4F,              // MOV C,A
                  0x3E, 0xFF,        // MVI A,0xFF
                  0xD3, 0xC2,        // OUT 0xC2: all-RAM mode
                  0x3A, 0x34, 0x12,  // LDA 0x1234: ram again
                  0x57,              // MOV D,A
                  0x3E, 0x11,        // MVI A,0x11
                  0x32, 0x00, 0x40,  // STA 0x4000: ram
                  0x32, 0x00, 0xC0,  // STA 0xC000: refused
              });
  m->ram[0x1234] = 0x77;
  m->ram[0x4000] = 0x33;
  m->ram[0xC000] = 0x44;
  m->PC = 0x8000;
  m->i8080_do_opcodes(141);  // exactly the 15 instructions
  EXPECT_EQ(m->PC, 0x8021);
  EXPECT_EQ(m->vram[0], 0x5A);
  EXPECT_EQ(m->B, 0x00);
  EXPECT_EQ(m->C, 0x5A);
  EXPECT_EQ(m->D, 0x77);
  EXPECT_EQ(m->ram[0x4000], 0x11);
  EXPECT_EQ(m->ram[0xC000], 0x44);
  EXPECT_EQ(m->ports[layout::kLatchMemory], 0xFF);
}

TEST_F(CpuTest, InAndOutGoThroughThePortLatches) {
  m->key_matrix[3] = 0x01;  // main matrix column 3, row 0
  put(0x1000, {
                  0x3E, 0xF7,  // MVI A,0xF7
                  0xD3, 0xD0,  // OUT 0xD0: select column 3
                  0xDB, 0xD1,  // IN 0xD1
                  0x47,        // MOV B,A
                  0x3E, 0x81,  // MVI A,0x81
                  0xD3, 0xED,  // OUT 0xED: the palette latch
                  0xDB, 0xC1,  // IN 0xC1
              });
  for (auto& entry : m->screen_cache) entry = 0;
  m->PC = 0x1000;
  m->i8080_do_opcodes(7 + 10 + 10 + 5 + 7 + 10 + 10);
  EXPECT_EQ(m->B, 0xFE);
  EXPECT_EQ(m->ports[layout::kLatchPalette], 0x81);
  EXPECT_EQ(m->screen_cache[0], 0x0101);
  EXPECT_EQ(m->screen_cache[16383], 0x0101);
  EXPECT_EQ(m->A, 0xFF);
}

TEST_F(CpuTest, HltDiAndEiOnlyMoveOn) {
  put(0x0000, {0x76, 0xF3, 0xFB, 0x3E, 0x42});
  m->i8080_do_opcodes(4 + 4 + 4 + 7);
  EXPECT_EQ(m->PC, 5);
  EXPECT_EQ(m->A, 0x42);
}

}  // namespace
}  // namespace zemtar

namespace zemtar {
namespace {

struct CellCase {
  const char* what;
  std::vector<uint8_t> code;  // at 0x1000; HL = 0x2000 holding 0x41, SP = 0x3000 holding 77 88
  int32_t read_addr, read_value, write_addr, write_value;
  int32_t flags_index;  // -1: the run sets no flag, and the cells keep what they held
};
std::ostream& operator<<(std::ostream& os, const CellCase& c) {
  return os << c.what;
}

// The run keeps the cells in locals; afterwards they hold what the last access through them
// left, even where a later write changed the byte that was read.
class Cells : public CpuTest, public ::testing::WithParamInterface<CellCase> {};

TEST_P(Cells, HoldTheLastAccessThroughThemAfterTheRun) {
  const CellCase& c = GetParam();
  for (size_t i = 0; i < c.code.size(); ++i) m->ram[0x1000 + i] = c.code[i];
  m->ram[0x2000] = 0x41;
  put(0x3000, {0x77, 0x88});
  m->PC = 0x1000;
  m->H = 0x20;
  m->L = 0x00;
  m->SP = 0x3000;
  m->wmem_addr = m->wmem_value = -1;
  m->rflags_index = 0x99;  // deliberately not matching the table
  m->rflags_result = 0x1234;
  m->i8080_do_opcodes(1);
  EXPECT_EQ(m->rmem_addr, c.read_addr);
  EXPECT_EQ(m->rmem_value, c.read_value);
  EXPECT_EQ(m->wmem_addr, c.write_addr);
  EXPECT_EQ(m->wmem_value, c.write_value);
  if (c.flags_index < 0) {
    EXPECT_EQ(m->rflags_index, 0x99);
    EXPECT_EQ(m->rflags_result, 0x1234);
  } else {
    EXPECT_EQ(m->rflags_index, c.flags_index);
    EXPECT_EQ(m->rflags_result, m->flags_table[c.flags_index]);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Cells,
    ::testing::Values(
        CellCase{
            "INR M reads the old byte, writes the new", {0x34}, 0x2000, 0x41, 0x2000, 0x42, 0x42},
        CellCase{"XTHL ends with a read, then a write, of SP + 1",
                 {0xE3},
                 0x3001,
                 0x88,
                 0x3001,
                 0x20,
                 -1},
        CellCase{"CALL reads its target, then pushes over it",
                 {0xCD, 0x34, 0x12},
                 0x1002,
                 0x12,
                 0x2FFF,
                 0x10,
                 -1},
        CellCase{"ADI sets the flag cells", {0xC6, 0xFF}, 0x1001, 0xFF, -1, -1, 0xFF},
        CellCase{"a write into the ROM area leaves the write cells",
                 {0x32, 0x00, 0xC0},
                 0x1001,
                 0x00,
                 -1,
                 -1,
                 -1}));

}  // namespace
}  // namespace zemtar
