// Exact results and flag bytes of the instructions that compute flags.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "cpu_fixture.h"

namespace zemtar {
namespace {

// Stands outside the range of a byte or a 16-bit address, so it can't collide with a real expected
// value, not even 0.
constexpr int kAny = -1;

// The table fills this by position, and a, f and b have no defaults of their own. The fields are
// plain ints so that the cases can be written as bare hex; the test narrows them when it loads the
// machine.
struct In {
  int a, f, b;
  // Far from the code at 0x0100. The test writes m at this address in every case, after the code,
  // so a case that sets hl must not point it into its own bytes.
  int hl = 0x2000;
  int m = 0;  // the byte at HL
  // Matters to DAD SP: 0x1234 + 0xF00F = 0x10243, which leaves 0x0243 in HL and sets the carry.
  int sp = 0;
};
// a and f are compared in every case, so an instruction that must leave A alone still states it. f
// is the whole byte, unused bits included. For SUB 0x00 - 0x01 it is sign 0x80, auxiliary carry
// 0x10, parity 0x04, the fixed bit 0x02 and carry 0x01, together 0x97.
struct Out {
  int a, f;
  int hl = kAny;
  int m = kAny;
};
struct FlagCase {
  const char* what;
  std::vector<uint8_t> code;  // at 0x0100; run instruction by instruction
  // Counts instructions, not bytes: ADI 99 then DAA is three bytes of code but two steps.
  int steps;
  In in;
  Out out;
};
// GoogleTest prints a parameter through this operator, so a failing case shows its description
// rather than a dump of its bytes.
std::ostream& operator<<(std::ostream& os, const FlagCase& c) {
  return os << c.what;
}

// Takes the machine and step() from CpuTest and adds the parameter through the interface, so the
// plain TEST_F tests below can share the same fixture.
class Flags : public CpuTest, public ::testing::WithParamInterface<FlagCase> {};

// Loads code, registers and memory, runs the given steps, then compares. Code goes in first and
// the byte at HL last. A new case has to be straight-line code, because the final check expects PC
// right behind its last byte.
TEST_P(Flags, GiveTheExactResultAndFlagByte) {
  const FlagCase& c = GetParam();
  for (size_t i = 0; i < c.code.size(); ++i) m->ram[0x0100 + i] = c.code[i];
  m->PC = 0x0100;
  m->A = c.in.a;
  m->F = c.in.f;
  m->B = c.in.b;
  // HL is kept as two byte registers: 0x1234 becomes H = 0x12 and L = 0x34.
  m->H = c.in.hl >> 8;
  m->L = c.in.hl & 0xFF;
  m->SP = c.in.sp;
  m->ram[c.in.hl] = static_cast<uint8_t>(c.in.m);
  for (int i = 0; i < c.steps; ++i) step();

  EXPECT_EQ(m->A, c.out.a);
  // Compares the bits that hold no flag too. RLC on 0x80 with F = 0x2A must give 0x2B: the carry
  // is added and bits 3 and 5 stay.
  EXPECT_EQ(m->F, c.out.f);
  if (c.out.hl != kAny) {
    EXPECT_EQ(m->H * 256 + m->L, c.out.hl);
  }
  if (c.out.m != kAny) {
    // Reads through HL as it is after the run, not as it was loaded, so a case that expects a
    // memory byte should leave HL on it.
    EXPECT_EQ(m->ram[m->H * 256 + m->L], c.out.m);
  }
  // Catches a wrong instruction length: an immediate operand that is not skipped would leave PC
  // one short.
  EXPECT_EQ(m->PC, 0x0100 + static_cast<int>(c.code.size()));
}

// F 0x02 is a flag byte with carry and auxiliary carry clear; 0x2A/0xEA also have bits 3 and 5
// set, which only an instruction that rebuilds F clears.
INSTANTIATE_TEST_SUITE_P(
    Alu, Flags,
    ::testing::Values(
        FlagCase{"ADD carry out of the low nibble", {0x80}, 1, {0x0F, 0x02, 0x01}, {0x10, 0x12}},
        FlagCase{"ADD to zero with both carries", {0x80}, 1, {0xFF, 0x02, 0x01}, {0x00, 0x57}},
        FlagCase{"ADC carries out of the low nibble with the carry-in",
                 {0x88},
                 1,
                 {0x0E, 0x03, 0x01},
                 {0x10, 0x12}},
        FlagCase{"ACI carry-in overflows", {0xCE, 0x00}, 1, {0xFF, 0x03, 0}, {0x00, 0x57}},
        FlagCase{"ADD M", {0x86}, 1, {0x0F, 0x02, 0, 0x2000, 0x01}, {0x10, 0x12}},
        FlagCase{"SUB borrow from bit 4 sets AC", {0x90}, 1, {0x10, 0x02, 0x01}, {0x0F, 0x16}},
        FlagCase{"SUB without a nibble borrow", {0x90}, 1, {0x11, 0x02, 0x01}, {0x10, 0x02}},
        FlagCase{"SUB below zero", {0x90}, 1, {0x00, 0x02, 0x01}, {0xFF, 0x97}},
        FlagCase{"SUI", {0xD6, 0x01}, 1, {0x10, 0x02, 0}, {0x0F, 0x16}},
        FlagCase{"SUB A", {0x97}, 1, {0x42, 0xD7, 0}, {0x00, 0x46}},
        FlagCase{"CMP keeps A", {0xB8}, 1, {0x10, 0x02, 0x01}, {0x10, 0x16}},
        FlagCase{"CPI below", {0xFE, 0x01}, 1, {0x00, 0x02, 0}, {0x00, 0x97}},
        FlagCase{"CMP M equal", {0xBE}, 1, {0x5A, 0x03, 0, 0x2000, 0x5A}, {0x5A, 0x46}},
        FlagCase{"SBB 0-0 with carry", {0x98}, 1, {0x00, 0x03, 0x00}, {0xFF, 0x97}},
        FlagCase{
            "SBB to zero, AC test without the carry", {0x98}, 1, {0x10, 0x03, 0x0F}, {0x00, 0x56}},
        FlagCase{"SBB A with carry", {0x9F}, 1, {0x42, 0x03, 0}, {0xFF, 0x97}},
        FlagCase{"SBB A without carry", {0x9F}, 1, {0x42, 0x02, 0}, {0x00, 0x46}},
        FlagCase{"SBI", {0xDE, 0x01}, 1, {0x05, 0x03, 0}, {0x03, 0x06}},
        // The auxiliary carry of a subtraction: the borrow of the low nibble with the carry-in,
        // tested on A before the result is stored, never kept from before.
        FlagCase{"SBB: the carry-in alone borrows from bit 4",
                 {0x98},
                 1,
                 {0x10, 0x03, 0x00},
                 {0x0F, 0x16}},
        FlagCase{
            "SBB with carry-in, no nibble borrow", {0x98}, 1, {0x1F, 0x03, 0x0E}, {0x10, 0x02}},
        FlagCase{"SBB clears an AC set before", {0x98}, 1, {0x22, 0x13, 0x11}, {0x10, 0x02}},
        FlagCase{"SBI below zero, nibble borrow", {0xDE, 0x0F}, 1, {0x00, 0x03, 0}, {0xF0, 0x97}},
        FlagCase{"SUB M, nibble borrow", {0x96}, 1, {0x20, 0x02, 0, 0x2000, 0x01}, {0x1F, 0x12}},
        FlagCase{"SUI clears an AC set before", {0xD6, 0x0F}, 1, {0x1F, 0x12, 0}, {0x10, 0x02}},
        FlagCase{"ANA keeps AC set, clears CY", {0xA0}, 1, {0xF0, 0x13, 0x3C}, {0x30, 0x16}},
        FlagCase{"ANA keeps AC clear", {0xA0}, 1, {0xF0, 0x01, 0x3C}, {0x30, 0x06}},
        FlagCase{"XRA A keeps AC", {0xAF}, 1, {0x5A, 0x13, 0}, {0x00, 0x56}},
        FlagCase{"ORA", {0xB0}, 1, {0x01, 0x2B, 0x80}, {0x81, 0x86}},
        FlagCase{"ANI", {0xE6, 0x0F}, 1, {0x3C, 0x01, 0}, {0x0C, 0x06}},
        FlagCase{"XRI", {0xEE, 0xFF}, 1, {0x0F, 0x11, 0}, {0xF0, 0x96}},
        FlagCase{"ORI", {0xF6, 0x00}, 1, {0x00, 0x01, 0}, {0x00, 0x46}},
        FlagCase{"INR FF", {0x3C}, 1, {0xFF, 0x02, 0}, {0x00, 0x56}},
        FlagCase{"INR FF keeps CY", {0x3C}, 1, {0xFF, 0x03, 0}, {0x00, 0x57}},
        FlagCase{"INR 0E clears AC", {0x3C}, 1, {0x0E, 0x12, 0}, {0x0F, 0x06}},
        FlagCase{"DCR 00", {0x3D}, 1, {0x00, 0x02, 0}, {0xFF, 0x96}},
        FlagCase{"DCR 00 keeps CY", {0x3D}, 1, {0x00, 0x03, 0}, {0xFF, 0x97}},
        FlagCase{"DCR 10 borrows", {0x3D}, 1, {0x10, 0x02, 0}, {0x0F, 0x16}},
        FlagCase{"DCR 01", {0x3D}, 1, {0x01, 0x12, 0}, {0x00, 0x46}},
        FlagCase{"INR M", {0x34}, 1, {0x00, 0x03, 0, 0x2000, 0xFF}, {0x00, 0x57, 0x2000, 0x00}},
        FlagCase{"DCR M", {0x35}, 1, {0x00, 0x02, 0, 0x2000, 0x10}, {0x00, 0x16, 0x2000, 0x0F}},
        FlagCase{"DAA 9A", {0x27}, 1, {0x9A, 0x02, 0}, {0x00, 0x57}},
        FlagCase{"ADI 99 then DAA", {0xC6, 0x99, 0x27}, 2, {0x99, 0x02, 0}, {0x98, 0x83}},
        FlagCase{"DAA with carry in", {0x27}, 1, {0x15, 0x03, 0}, {0x75, 0x03}},
        FlagCase{"DAA with AC in", {0x27}, 1, {0x12, 0x12, 0}, {0x18, 0x06}},
        FlagCase{"RLC 80", {0x07}, 1, {0x80, 0x2A, 0}, {0x01, 0x2B}},
        FlagCase{"RLC 01 clears CY", {0x07}, 1, {0x01, 0x2B, 0}, {0x02, 0x2A}},
        FlagCase{"RRC 01", {0x0F}, 1, {0x01, 0x2A, 0}, {0x80, 0x2B}},
        FlagCase{"RAL 80, carry clear", {0x17}, 1, {0x80, 0x2A, 0}, {0x00, 0x2B}},
        FlagCase{"RAL 40, carry set", {0x17}, 1, {0x40, 0x2B, 0}, {0x81, 0x2A}},
        FlagCase{"RAR 01, carry set", {0x1F}, 1, {0x01, 0x2B, 0}, {0x80, 0x2B}},
        FlagCase{"RAR 02, carry set", {0x1F}, 1, {0x02, 0x2B, 0}, {0x81, 0x2A}},
        FlagCase{"STC", {0x37}, 1, {0x00, 0x28, 0}, {0x00, 0x29}},
        FlagCase{"CMC", {0x3F}, 1, {0x00, 0x29, 0}, {0x00, 0x28}},
        FlagCase{"CMA", {0x2F}, 1, {0x5A, 0xFF, 0}, {0xA5, 0xFF}},
        FlagCase{"DAD H overflows", {0x29}, 1, {0x00, 0xEA, 0, 0x8000}, {0x00, 0xEB, 0x0000}},
        FlagCase{"DAD H carries between halves",
                 {0x29},
                 1,
                 {0x00, 0xFF, 0, 0x00FF},
                 {0x00, 0xFE, 0x01FE}},
        FlagCase{"DAD SP", {0x39}, 1, {0x00, 0x2A, 0, 0x1234, 0, 0xF00F}, {0x00, 0x2B, 0x0243}}));

// B = 0x01 and C = 0x00, so DAD B adds 0x0100.
TEST_F(CpuTest, DadBAddsTheHighHalfToH) {
  // 0xFF80 + 0x0100 = 0x10080: H wraps to 0x00, L stays 0x80, and the carry out of bit 15 is the
  // only change to F, 0x02 to 0x03.
  put(0, {0x09});
  m->B = 0x01;
  m->H = 0xFF;
  m->L = 0x80;
  m->F = 0x02;
  step();
  EXPECT_EQ(m->H, 0x00);
  EXPECT_EQ(m->L, 0x80);
  EXPECT_EQ(m->F, 0x03);
}

// The opcodes that rebuild F leave bits 1, 3 and 5 as 1, 0, 0 even after a POP PSW put
// other bits there; those that change only the carry keep them.
TEST_F(CpuTest, PoppedFlagBitsSurviveUntilAnInstructionRebuildsF) {
  // With A = 0x01, RRC moves the set bit 0 into the carry and gives 0x29, while RLC moves out a 0
  // and leaves 0x28. INR A makes 0x02, a single set bit and so odd parity, and the rebuilt F is
  // just 0x02.
  struct Case {
    uint8_t opcode;
    uint8_t f_after;
  };
  // Popped F = 0x28 (bits 3 and 5 set, bit 1 clear), A = 0x01.
  for (const Case c : {Case{0x37, 0x29}, Case{0x3F, 0x29}, Case{0x07, 0x28}, Case{0x0F, 0x29},
                       Case{0x17, 0x28}, Case{0x1F, 0x29}, Case{0x09, 0x28}, Case{0x2F, 0x28},
                       Case{0x3C, 0x02}, Case{0xA7, 0x02}, Case{0x87, 0x02}}) {
    // The cast makes the stream print a number; a uint8_t would come out as a character.
    SCOPED_TRACE(testing::Message() << "opcode " << std::hex << int(c.opcode));
    // A new machine for each opcode, so that no register or memory byte carries over from the one
    // before.
    m = make_bare_machine();
    m->SP = 0x3000;
    // POP PSW takes F from the lower address and A from the one above it.
    put(0x3000, {0x28, 0x01});
    // POP PSW, the opcode under test, PUSH PSW: one step() for each.
    put(0, {0xF1, c.opcode, 0xF5});
    step();
    // Fatal, because the values expected below mean nothing unless the pop delivered bits 3 and 5
    // set and bit 1 clear.
    ASSERT_EQ(m->F, 0x28);
    step();
    EXPECT_EQ(m->F, c.f_after);
    step();
    // The pop left SP at 0x3002, so the push puts F back in the byte it came from.
    EXPECT_EQ(m->ram[0x3000], c.f_after);  // PUSH PSW stores F as it is
  }
}

}  // namespace
}  // namespace zemtar
