// Port decoding onto the eight latches, the palette invalidation and the keyboard scans.
#include <gtest/gtest.h>

#include <cstring>

#include "core/machine.h"

namespace zemtar {
namespace {

class Ports : public ::testing::Test {
 protected:
  // The member initializer of m runs before this body, although it stands below it, so the machine
  // already exists here.
  Ports() { std::memset(m->ports, 0xFF, sizeof m->ports); }  // the latches after a reset
  std::unique_ptr<Machine> m = make_machine();
};

// Every port number p reaches latch 0xC0 + (p AND 0x13), for output and input alike.
TEST_F(Ports, EveryPortNumberReachesItsDecodedLatch) {
  for (int p = 0; p < 256; ++p) {
    SCOPED_TRACE(testing::Message() << "port 0x" << std::hex << p);
    // Refilled for each port, so that a value left by the previous one cannot hide a wrong latch.
    std::memset(m->ports, 0xFF, sizeof m->ports);
    m->do_output(static_cast<uint8_t>(p), 0x5A);
    const int latch = 0xC0 + (p & 0x13);
    // The whole array is compared, so a write that also landed at the undecoded number fails: port
    // 0xE6 must change 0xC2 and leave 0xE6 alone.
    for (int n = 0; n < 256; ++n) ASSERT_EQ(m->ports[n], n == latch ? 0x5A : 0xFF) << n;
  }
}

TEST_F(Ports, OnlyLatchC2ReadsBackAsWritten) {
  // D1 and D2 are left out because reading them scans the keyboard.
  for (const int p : {0xC0, 0xC1, 0xC2, 0xC3, 0xD0, 0xD3}) m->do_output(p, 0x5A);
  for (const int p : {0xC2, 0x02, 0xE6}) EXPECT_EQ(m->do_input(p), 0x5A) << p;
  for (const int p : {0xC0, 0xC1, 0xC3, 0xD0, 0xD3, 0x00, 0x01, 0xFF})
    EXPECT_EQ(m->do_input(p), 0xFF) << p;
}

TEST_F(Ports, EveryPaletteOutputInvalidatesTheScreen) {
  for (const int p : {0x01, 0xC1, 0xED}) {
    // The filler differs from 0x0101, so finding that value afterwards proves that this very
    // output wrote it.
    for (auto& entry : m->screen_cache) entry = 0x0042;
    m->do_output(p, m->ports[layout::kLatchPalette]);  // the same value as before counts too
    EXPECT_EQ(m->screen_cache[0], 0x0101) << p;
    EXPECT_EQ(m->screen_cache[16383], 0x0101) << p;
  }
  // The other half of the rule: outputs to latches C2 and D1 leave the cached entries as they
  // were.
  for (auto& entry : m->screen_cache) entry = 0x0042;
  m->do_output(0xC2, 0x00);
  m->do_output(0xD1, 0x00);
  EXPECT_EQ(m->screen_cache[0], 0x0042);
}

struct ScanCase {
  const char* what;
  // -1 stands for no key at all.
  int column;  // key_matrix byte with a pressed key
  uint8_t rows;
  uint8_t latch_d0, latch_d2;
  // D1 gives the inverted OR of the selected main columns. D2 gives inverted rows 0 to 3 in its
  // high nibble and the low nibble of latch D2 beneath.
  uint8_t from_d1, from_d2;
};
// Lets a failure message show the case by its description.
std::ostream& operator<<(std::ostream& os, const ScanCase& c) {
  return os << c.what;
}

class Scan : public Ports, public ::testing::WithParamInterface<ScanCase> {};

TEST_P(Scan, ReadsTheSelectedColumnsActiveLow) {
  const ScanCase& c = GetParam();
  if (c.column >= 0) m->key_matrix[c.column] = c.rows;
  m->do_output(0xD0, c.latch_d0);
  m->do_output(0xD2, c.latch_d2);
  EXPECT_EQ(m->do_input(0xD1), c.from_d1);
  EXPECT_EQ(m->do_input(0xD2), c.from_d2);
  EXPECT_EQ(m->do_input(0xF5), c.from_d1);  // 0xF5 AND 0x13 = 0x11
}

// A clear latch bit selects its column. For second matrix column 3, latch F7 selects byte 15,
// whose rows 0x02 invert to D above the latch's 7, giving D7.
INSTANTIATE_TEST_SUITE_P(
    Cases, Scan,
    ::testing::Values(
        ScanCase{"nothing pressed", -1, 0, 0x00, 0xA5, 0xFF, 0xF5},
        ScanCase{"column 3 selected", 3, 0x01, 0xF7, 0xFF, 0xFE, 0xFF},
        ScanCase{"column 3 not selected", 3, 0x01, 0xFF, 0xFF, 0xFF, 0xFF},
        ScanCase{"all columns selected", 3, 0x01, 0x00, 0xFF, 0xFE, 0xFF},
        ScanCase{"other column selected", 3, 0x81, 0xFB, 0xFF, 0xFF, 0xFF},
        ScanCase{"column 7", 7, 0x81, 0x7F, 0xFF, 0x7E, 0xFF},
        ScanCase{"second matrix column 3", 15, 0x02, 0xFF, 0xF7, 0xFF, 0xD7},
        ScanCase{"second matrix not selected", 15, 0x02, 0x00, 0xFF, 0xFF, 0xFF},
        ScanCase{"second matrix high rows unseen", 12, 0xF0, 0xFF, 0xFE, 0xFF, 0xFE},
        ScanCase{"second matrix all rows", 12, 0x0F, 0xFF, 0xF0, 0xFF, 0x00},
        ScanCase{"latch D2 high bits select nothing", 12, 0x01, 0xFF, 0x0F, 0xFF, 0xFF},
        ScanCase{"main matrix byte 8 is not scanned", 8, 0xFF, 0x00, 0x00, 0xFF, 0xF0}));

TEST_F(Ports, PressedKeysInTwoSelectedColumnsCombine) {
  m->key_matrix[1] = 0x04;
  m->key_matrix[6] = 0x10;
  m->key_matrix[13] = 0x01;
  m->key_matrix[14] = 0x08;
  m->do_output(0xD0, 0xBD);  // columns 1 and 6
  m->do_output(0xD2, 0xF9);  // columns 1 and 2 of the second matrix
  // 0x04 OR 0x10 is 0x14, inverted 0xEB.
  EXPECT_EQ(m->do_input(0xD1), 0xEB);
  // 0x01 OR 0x08 is 9, inverted 6 in the high nibble, above the 9 from latch D2.
  EXPECT_EQ(m->do_input(0xD2), 0x69);
}

TEST_F(Ports, AnOutputToD1DoesNotChangeWhatItReads) {
  m->key_matrix[0] = 0x01;
  m->do_output(0xD0, 0xFE);
  m->do_output(0xD1, 0x00);
  // The output is stored in the latch, but the input is worked out from latch D0 and the matrix:
  // row 0 pressed gives FE.
  EXPECT_EQ(m->do_input(0xD1), 0xFE);
}

}  // namespace
}  // namespace zemtar
