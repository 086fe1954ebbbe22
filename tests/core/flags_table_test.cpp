/*
 * Checks the 256-entry table of sign, zero and parity flags and the setters that apply it; the
 * masks must be set before either build call, because the build takes its bits from them.
 */
#include <gtest/gtest.h>

#include <bit>

#include "core/machine.h"

namespace zemtar {
namespace {

TEST(FlagsTable, KnownEntries) {
  auto m = make_machine();
  m->set_flag_masks();
  m->i8080_init();
  const struct {
    int index;
    uint16_t entry;
  } cases[] = {{0x00, 0x46}, {0x01, 0x02}, {0x03, 0x06}, {0x7F, 0x02}, {0x80, 0x82}, {0xFF, 0x86}};
  for (const auto& c : cases) EXPECT_EQ(m->flags_table[c.index], c.entry) << c.index;
}

TEST(FlagsTable, EveryEntryFollowsTheRule) {
  auto m = make_machine();
  m->set_flag_masks();
  m->i8080_init();
  for (int i = 0; i < 256; ++i) {
    // Bit 1 is set in every entry and an even count of ones adds 4: 0xFF has eight, so 2 + 4 +
    // 0x80 = 0x86.
    const int want = 2 | (std::popcount(static_cast<unsigned>(i)) % 2 == 0 ? 4 : 0) |
                     (i & 0x80 ? 0x80 : 0) | (i == 0 ? 0x40 : 0);
    ASSERT_EQ(m->flags_table[i], want) << i;
  }
}

TEST(FlagsTable, BothBuildsAgreeAndFollowTheMasks) {
  auto a = make_machine();
  auto b = make_machine();
  a->set_flag_masks();
  b->set_flag_masks();
  a->init_memory();
  b->i8080_init();
  for (int i = 0; i < 256; ++i) ASSERT_EQ(a->flags_table[i], b->flags_table[i]) << i;

  // Masks unset: the build leaves every entry 0.
  auto c = make_machine();
  c->i8080_init();
  for (uint16_t e : c->flags_table) ASSERT_EQ(e, 0);
}

TEST(FlagRules, KeepTheRightBit) {
  auto m = make_machine();
  m->set_flag_masks();
  m->i8080_init();
  int32_t f = 0xFF;
  // No bit of the old 0xFF survives unless entry 0 has it too.
  m->set_szp(f, 0x100);  // reduced to 0
  EXPECT_EQ(f, 0x46);
  f = 0x11;
  // Entry 0x82 plus the old carry bit 0x01 gives 0x83; the old 0x10 is dropped.
  m->set_szp_keep_cy(f, 0x80, m->flag_CY);
  EXPECT_EQ(f, 0x83);
  f = 0x11;
  // Here 0x10 survives and carry goes: 0x02 | 0x10 = 0x12.
  m->set_szp_keep_ac(f, 0x01, m->flag_AC);
  EXPECT_EQ(f, 0x12);
}

}  // namespace
}  // namespace zemtar
