/*
 * Checks how symbol names are read from text and files, looked up both ways, and used in typed
 * addresses. Loading returns the number of names read; find() goes from name to address, and
 * name_at() from an address to the one name shown there, or null. Refused input surfaces as an
 * IoError carrying a code and the path. parse_address() builds on the table, trying labels before
 * hex digits.
 */
#include "core/debug/symbols.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/base/io_error.h"
#include "support/temp_dir.h"

namespace zemtar {
namespace {

TEST(Symbols, ReadsTheSimpleFormat) {
  SymbolTable t;
  const size_t n = t.load_text(
      "; the firmware\n"
      "COLD = C024\n"
      "  warm=0xC045  \r\n"
      "\n"
      "# another comment\n"
      "Stack = BF00h\n"
      "COLTAB = BF00\n",
      "x.sym");
  // Counts names, not addresses: Stack and COLTAB share BF00 and both count.
  EXPECT_EQ(n, 4u);
  EXPECT_EQ(t.find("COLD"), 0xC024);
  EXPECT_EQ(t.find("Warm"), 0xC045);  // names ignore case
  // Two names at one address: the first read is shown.
  ASSERT_NE(t.name_at(0xBF00), nullptr);
  EXPECT_EQ(*t.name_at(0xBF00), "Stack");
  // Only an exact address has a name; the nearest symbol below is not offered.
  EXPECT_EQ(t.name_at(0xBF01), nullptr);
}

// Some editors start a file with a UTF-8 byte-order mark; only at the start is it no name.
TEST(Symbols, AByteOrderMarkAtTheStartIsNoPartOfTheFirstLine) {
  SymbolTable t;
  // The literal is split after the mark because a hex escape swallows every hex digit that
  // follows, and the C of COLD is one.
  EXPECT_EQ(t.load_text("\xEF\xBB\xBF"
                        "COLD = C024\nWARM = C045\n",
                        "x.sym"),
            2u);
  EXPECT_EQ(t.find("COLD"), 0xC024);
  EXPECT_THROW(t.load_text("COLD = C024\n\xEF\xBB\xBF"
                           "WARM = C045\n",
                           "x.sym"),
               IoError);
}

// The table at the end of an asm80 listing; the listing's body is not read for names.
TEST(Symbols, ReadsAnAsm80Listing) {
  SymbolTable t;
  const size_t n = t.load_text(
      "C024   31 00 BF     COLD:     LXI   SP,STACK   \n"
      "0000                KB_RAW:   EQU   0BF2Ah   ; 10, KB_STB must follow it\n"
      "\n"
      "\n"
      "ZEMTAR_WARM:        C003 DEFINED AT LINE 5 IN api.a80\n"
      "COLD:               C024 DEFINED AT LINE 27\n"
      "                    > USED AT LINE 30\n"
      "K_HOME:             0088 DEFINED AT LINE 17 IN api.a80\n",
      "zemtar.lst");
  // Only the three DEFINED AT lines count; the USED AT line adds nothing.
  EXPECT_EQ(n, 3u);
  EXPECT_EQ(t.find("ZEMTAR_WARM"), 0xC003);
  EXPECT_EQ(t.find("COLD"), 0xC024);
  EXPECT_EQ(t.find("K_HOME"), 0x0088);
  // KB_RAW appears only in the listing's body, so it must stay unknown.
  EXPECT_FALSE(t.find("KB_RAW"));
}

TEST(Symbols, ABadLineIsRefusedWithItsNumberAndAddsNothing) {
  // In turn: no equals sign, no value, a value above FFFF, a name starting with a digit, a space
  // inside the number, a sign.
  const char* bad[] = {"COLD C024\n",   "COLD = \n",      "COLD = 10000\n",
                       "1ABC = 0010\n", "COLD = C0 24\n", "COLD = -1\n"};
  for (const char* line : bad) {
    SymbolTable t;
    try {
      // The blank line counts, which puts the bad one at 3. The good first line shows that a
      // failed load leaves nothing behind.
      t.load_text(std::string("OK = 0001\n\n") + line, "mine.sym");
      ADD_FAILURE() << "accepted: " << line;
    } catch (const IoError& e) {
      EXPECT_EQ(e.code(), io_code::kBadSymbolLine);
      EXPECT_STREQ(e.what(), "Bad symbol line 3") << line;
      EXPECT_EQ(e.path(), "mine.sym");
    }
    EXPECT_TRUE(t.empty()) << line;
  }
}

TEST(Symbols, LoadsAFileAndNamesAMissingOne) {
  testing::TempDir dir;
  const std::string path = dir.file("prog.sym");
  // The temporary stream is closed at the end of this statement, so the text is on disk before
  // load_file() reads it.
  std::ofstream(path) << "START = 8000\n";
  SymbolTable t;
  EXPECT_EQ(t.load_file(path), 1u);
  EXPECT_EQ(t.find("start"), 0x8000);
  try {
    t.load_file(dir.file("none.sym"));
    ADD_FAILURE();
  } catch (const IoError& e) {
    EXPECT_EQ(e.code(), io_code::kFileNotFound);
    EXPECT_EQ(e.path(), dir.file("none.sym"));
  }
}

TEST(Symbols, ARenamedValueMovesTheName) {
  SymbolTable t;
  t.add("A1", 0x10);
  t.add("B1", 0x10);
  // Adding a known name replaces its address, so 0x10 is left to B1.
  t.add("A1", 0x20);
  ASSERT_NE(t.name_at(0x10), nullptr);
  EXPECT_EQ(*t.name_at(0x10), "B1");
  EXPECT_EQ(*t.name_at(0x20), "A1");
  // Where a name moves in, the one added first is shown; where it leaves, the next.
  t.add("C1", 0x30);
  // A1 wins over C1 although it arrives later: its place in the order dates from its first add and
  // survives each move.
  t.add("A1", 0x30);
  EXPECT_EQ(*t.name_at(0x30), "A1");
  EXPECT_EQ(t.name_at(0x20), nullptr);
  t.add("A1", 0x10);
  EXPECT_EQ(*t.name_at(0x10), "A1");
  EXPECT_EQ(*t.name_at(0x30), "C1");
  t.add("B1", 0x40);
  t.add("A1", 0x40);
  // Both names have left, so the address has none again.
  EXPECT_EQ(t.name_at(0x10), nullptr);
  EXPECT_EQ(*t.name_at(0x40), "A1");
}

struct AddressCase {
  const char* text;
  int expected;  // -1: refused
};

// Offsets are hex, so BANNER+10 is C110. A sum wraps at 16 bits, FFFF+2 giving 0001, but a literal
// 10000 is refused. The 0x prefix and h suffix can't be combined.
TEST(AddressField, HexFormsLabelsAndOffsets) {
  SymbolTable t;
  t.add("BANNER", 0xC100);
  t.add("BEEF", 0x1234);  // a label that reads like hex is the label
  const AddressCase cases[] = {
      {"8000", 0x8000},     {"8000h", 0x8000},  {"8000H", 0x8000},  {"0x8000", 0x8000},
      {" c123 ", 0xC123},   {"BANNER", 0xC100}, {"banner", 0xC100}, {"BANNER+10", 0xC110},
      {"BANNER-1", 0xC0FF}, {"BEEF", 0x1234},   {"FFFF+2", 0x0001}, {"0", 0},
      {"10000", -1},        {"", -1},           {"0x", -1},         {"-5", -1},
      {"NOPE", -1},         {"8000g", -1},      {"BANNER+", -1},    {"0x8000h", -1},
  };
  for (const AddressCase& c : cases) {
    const auto v = parse_address(c.text, &t);
    if (c.expected < 0) {
      // The message is evaluated only when the check fails, which is when v holds a value to
      // dereference.
      EXPECT_FALSE(v) << "'" << c.text << "' gave " << *v;
    } else {
      EXPECT_EQ(v, c.expected) << "'" << c.text << "'";
    }
  }
  // With no table, hex only.
  EXPECT_FALSE(parse_address("BANNER", nullptr));
  // The same text gave 0x1234 above, where the table had a label BEEF.
  EXPECT_EQ(parse_address("BEEF", nullptr), 0xBEEF);
}

}  // namespace
}  // namespace zemtar
