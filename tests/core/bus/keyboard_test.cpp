/*
 * Checks the keyboard path in stages: the mapping from a key code to a 16-bit place code, the
 * change that such a code makes in the 16-byte key matrix, and whole key events as an 8080 program
 * sees them through its ports. Machine::readmask makes the place code and kbd consumes it: the
 * high byte names a place in the main matrix, the low byte one in the second, and FF in either
 * half means none. Matrix bytes 0 to 7 hold the main columns, bytes 12 to 15 the second ones. The
 * later tests need the fixture's set-up first, because a key-down there also runs emulated code.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "core/machine.h"
#include "support/images.h"
#include "support/temp_dir.h"

namespace zemtar {
namespace {

// The key table seen by place: which PC key reaches which switch.
struct Place {
  uint16_t key;
  bool main;  // main matrix, else the second one
  // The column counts within its own matrix, so second column 3 is key_matrix byte 12 + 3 = 15.
  int column, row;
};
// Two codes can share a place, as 0x6B and 0x6D do, so a place does not lead back to a single key.
const Place kPlaces[] = {
    {0x36, true, 0, 0},  {0x37, true, 0, 1},  {0x38, true, 0, 2},  {0x6B, true, 0, 5},
    {0x6D, true, 0, 5},  {0x30, true, 0, 6},  {0x39, true, 0, 7},  {0x47, true, 1, 0},
    {0xDB, true, 1, 1},  {0xDD, true, 1, 2},  {0x0D, true, 1, 3},  {0x48, true, 1, 6},
    {0x5A, true, 1, 7},  {0x52, true, 2, 0},  {0x4F, true, 2, 1},  {0x4C, true, 2, 2},
    {0x08, true, 2, 3},  {0xBE, true, 2, 4},  {0x56, true, 2, 6},  {0x44, true, 2, 7},
    {0x20, true, 3, 0},  {0x42, true, 3, 1},  {0xBC, true, 3, 7},  {0x35, true, 4, 3},
    {0x34, true, 4, 4},  {0x33, true, 4, 5},  {0x32, true, 4, 6},  {0x31, true, 4, 7},
    {0x4A, true, 5, 2},  {0x4E, true, 5, 3},  {0x45, true, 5, 4},  {0x4B, true, 5, 5},
    {0x55, true, 5, 6},  {0x43, true, 5, 7},  {0x50, true, 6, 3},  {0x41, true, 6, 4},
    {0x57, true, 6, 5},  {0x59, true, 6, 6},  {0x46, true, 6, 7},  {0x10, true, 7, 0},
    {0x51, true, 7, 1},  {0xC0, true, 7, 2},  {0x58, true, 7, 3},  {0x54, true, 7, 4},
    {0x49, true, 7, 5},  {0x4D, true, 7, 6},  {0x53, true, 7, 7},  {0x24, false, 2, 0},
    {0x74, false, 2, 1}, {0x73, false, 2, 2}, {0x72, false, 2, 3}, {0x27, false, 3, 0},
    {0x26, false, 3, 1}, {0x25, false, 3, 2}, {0x28, false, 3, 3},
};

TEST(Readmask, EveryListedKeyNamesItsPlace) {
  // The count catches a lost row at compile time, even that of 0xC0, whose place the next test
  // would accept as the default.
  static_assert(std::size(kPlaces) == 55);
  for (const Place& p : kPlaces) {
    // Each half packs the column in its high nibble and the row in its low one: 0x41 at main 6,4
    // gives 0x64FF, and 0x26 at second 3,1 gives 0xFF31.
    const uint16_t want = p.main ? static_cast<uint16_t>(p.column << 12 | p.row << 8 | 0xFF)
                                 : static_cast<uint16_t>(0xFF00 | p.column << 4 | p.row);
    EXPECT_EQ(Machine::readmask(p.key), want) << "key " << p.key;
  }
}

TEST(Readmask, EveryOtherCodeIsTheGraveAccentPlace) {
  std::set<uint16_t> listed;
  for (const Place& p : kPlaces) listed.insert(p.key);
  // The counter is wider than a key code because a uint16_t would wrap from 0xFFFF to 0 and the
  // loop would not end.
  for (uint32_t key = 0; key <= 0xFFFF; ++key) {
    if (listed.count(static_cast<uint16_t>(key))) continue;
    // 0x72FF is main column 7, row 2. ASSERT stops at the first wrong code instead of reporting
    // thousands.
    ASSERT_EQ(Machine::readmask(static_cast<uint16_t>(key)), 0x72FF) << "key " << key;
  }
}

using Matrix = std::array<uint8_t, 16>;

Matrix matrix_of(const Machine& m) {
  Matrix out;
  std::memcpy(out.data(), m.key_matrix, 16);
  return out;
}

TEST(Kbd, KeyEventSequences) {
  struct Case {
    const char* name;
    std::vector<std::pair<uint16_t, bool>> events;  // key, pressed
    std::vector<std::pair<int, uint8_t>> want;      // matrix bytes that end non-zero
  };
  // A place is one bit with no count of the keys holding it, so releasing keypad - also clears the
  // bit that + had set.
  const Case cases[] = {
      {"Shift with a letter", {{0x10, true}, {0x41, true}}, {{7, 0x01}, {6, 0x10}}},
      {"Shift released, letter held", {{0x10, true}, {0x41, true}, {0x10, false}}, {{6, 0x10}}},
      {"keypad + and - share a place", {{0x6B, true}, {0x6D, true}, {0x6D, false}}, {}},
      {"Ctrl presses column 7 row 2", {{0x11, true}}, {{7, 0x04}}},
      {"Ctrl released", {{0x11, true}, {0x11, false}}, {}},
      {"grave and Escape share a place", {{0xC0, true}, {0x1B, true}, {0x1B, false}}, {}},
      {"Up arrow is in the second matrix", {{0x26, true}}, {{15, 0x02}}},
      {"all arrows and Home",
       {{0x25, true}, {0x26, true}, {0x27, true}, {0x28, true}, {0x24, true}},
       {{15, 0x0F}, {14, 0x01}}},
      {"one arrow released", {{0x25, true}, {0x28, true}, {0x25, false}}, {{15, 0x08}}},
      {"the rest of a column is kept", {{0x51, true}, {0x58, true}, {0x51, false}}, {{7, 0x08}}},
      {"key-up without key-down", {{0x41, false}}, {}},
  };
  for (const Case& c : cases) {
    auto m = make_machine();
    for (const auto& [key, pressed] : c.events) m->kbd(Machine::readmask(key), pressed);
    // Bytes a case does not list are expected to be zero, so a stray bit in another column fails
    // it too.
    Matrix want{};
    for (const auto& [byte, value] : c.want) want[byte] = value;
    EXPECT_EQ(matrix_of(*m), want) << c.name;
  }
}

TEST(Kbd, RawCodes) {
  struct Case {
    uint16_t code;
    std::vector<std::pair<int, int>> places;  // matrix byte, bit that the code reaches
  };
  // These codes go straight to kbd, without readmask. 0x7737 splits into 77, which is byte 7 bit
  // 7, and 37, which is byte 15 bit 7. A half that is out of range must change nothing.
  const Case cases[] = {
      {0xFFFF, {}},
      {0x7FFF, {}},
      {0x0000, {{0, 0}, {12, 0}}},  // names a place in both matrices
      {0x7737, {{7, 7}, {15, 7}}},
      {0x80FF, {}},  // main column 8 does not exist
      {0x78FF, {}},  // nor main row 8
      {0xFF40, {}},  // nor second column 4
      {0xFF38, {}},  // nor second row 8
  };
  for (const Case& c : cases) {
    for (const bool pressed : {true, false}) {
      auto m = make_machine();
      // Start from the opposite state, so that each reached bit must flip and nothing else.
      std::memset(m->key_matrix, pressed ? 0x00 : 0xFF, 16);
      Matrix want = matrix_of(*m);
      // XOR serves both directions: for bit 0 a press turns 0x00 into 0x01, and a release turns
      // 0xFF into 0xFE.
      for (const auto& [byte, bit] : c.places) want[byte] ^= static_cast<uint8_t>(1 << bit);
      m->kbd(c.code, pressed);
      EXPECT_EQ(matrix_of(*m), want) << "code " << c.code << (pressed ? " pressed" : " released");
    }
  }
}

// Keeps count of presents, which a key event must not cause.
class KeyEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    m = make_machine(&frontend);
    m->bios_path = dir.write("bios.dat", testing::rom_image({}));
    m->CalculateColor();
    m->create_screen_bitmap();
    m->ResetComp();
  }
  testing::TempDir dir;
  NullFrontend frontend;
  // Declared last and so destroyed first, before the frontend whose address it was given.
  std::unique_ptr<Machine> m;
};

TEST_F(KeyEvents, KeyDownRunsOneFrameEvenWhenPausedAndDoesNotDraw) {
  for (const bool paused : {false, true}) {
    m->paused = paused;
    const uint64_t before = m->total_cycles;
    m->FormKeyDown(0x41);
    const uint64_t spent = m->total_cycles - before;
    EXPECT_GE(spent, static_cast<uint64_t>(m->cycles_per_frame)) << paused;
    // A frame ends on an instruction boundary, so it may run over, but by less than 18 T-states,
    // the length of the longest 8080 instruction.
    EXPECT_LT(spent, static_cast<uint64_t>(m->cycles_per_frame) + 18) << paused;
    EXPECT_EQ(m->key_matrix[6], 0x10);
  }
  EXPECT_EQ(frontend.presented, 0);
}

TEST_F(KeyEvents, KeyUpOnlyReleases) {
  m->FormKeyDown(0x26);
  const uint64_t before = m->total_cycles;
  m->FormKeyUp(0x26);
  // A release changes the matrix at once but runs no code, so a program notices it only in the
  // next frame.
  EXPECT_EQ(m->total_cycles, before);
  EXPECT_EQ(m->key_matrix[15], 0);
  EXPECT_EQ(frontend.presented, 0);
}

TEST_F(KeyEvents, ScanProgramSeesTheKeyThroughThePorts) {
  // Scans main column 6 and second column 3 for ever, storing the rows at 0x8000 and 0x8001.
  const uint8_t program[] = {
      0x3E, 0xBF, 0xD3, 0xD0,        // MVI A,0BFh ; OUT 0D0h  (column 6)
      0xDB, 0xD1, 0x32, 0x00, 0x80,  // IN 0D1h ; STA 8000h
      0x3E, 0xF7, 0xD3, 0xD2,        // MVI A,0F7h ; OUT 0D2h  (second column 3)
      0xDB, 0xD2, 0x32, 0x01, 0x80,  // IN 0D2h ; STA 8001h
      0xC3, 0x00, 0x00,              // JMP 0
  };
  std::memcpy(m->ram, program, sizeof program);
  m->TimerMainTimer();
  EXPECT_EQ(m->ram[0x8000], 0xFF);
  // Port D2 returns the rows inverted in its high nibble and the latch's own low nibble below:
  // with no key down, F and 7.
  EXPECT_EQ(m->ram[0x8001], 0xF7);

  m->FormKeyDown(0x41);  // A: main column 6, row 4
  m->FormKeyDown(0x26);  // Up: second column 3, row 1
  // Each key-down has already run a frame, so the program has stored fresh values. Row 4 clears
  // bit 4 of FF, giving EF; row 1 clears bit 5 of F7, giving D7.
  EXPECT_EQ(m->ram[0x8000], 0xEF);
  EXPECT_EQ(m->ram[0x8001], 0xD7);

  m->FormKeyUp(0x41);
  m->FormKeyUp(0x26);
  // The releases ran no frame, so one is needed here before the stored bytes can change.
  m->TimerMainTimer();
  EXPECT_EQ(m->ram[0x8000], 0xFF);
  EXPECT_EQ(m->ram[0x8001], 0xF7);
}

}  // namespace
}  // namespace zemtar
