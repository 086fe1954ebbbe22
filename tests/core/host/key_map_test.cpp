// The key-map parser: each kind of line it takes, each kind it refuses, and what a map sends.
#include "core/host/key_map.h"

#include <gtest/gtest.h>

#include "core/base/io_error.h"
#include "core/machine.h"

namespace {

using zemtar::IoError;
using zemtar::KeyMap;
using zemtar::parse_key_map;
using zemtar::physical_key_by_code;

std::vector<int> places_of(const KeyMap& map, const char* code) {
  const auto& e = map.entry(*physical_key_by_code(code));
  return e ? *e : std::vector<int>{-1};
}

TEST(KeyMap, ReadsEachKindOfLine) {
  const struct {
    const char* line;
    const char* key;
    std::vector<int> places;  // {-1}: the key is not named
  } cases[] = {
      {"Minus = main 0 3", "Minus", {3}},
      {"  F6=second 1 3  ", "F6", {64 + 4 + 3}},
      {"Tab = main 7 0 + main 2 2", "Tab", {56, 18}},  // a chord: Shift and L
      {"Tab = main 7 0+main 7 0", "Tab", {56}},        // one place named twice presses it once
      {"Escape = none", "Escape", {}},
      {"Quote = main 3 3   # ' and \"", "Quote", {27}},
      {"\tNumpad0 = second 0 0\r", "Numpad0", {64}},
      {"\xEF\xBB\xBFMinus = main 0 3", "Minus", {3}},  // a byte-order mark, as editors write it
      {"# Minus = main 0 3", "Minus", {-1}},
      {"", "Minus", {-1}},
  };
  for (const auto& c : cases) {
    const KeyMap map = parse_key_map(c.line, "map");
    EXPECT_EQ(places_of(map, c.key), c.places) << c.line;
  }
}

TEST(KeyMap, RefusesTheWholeTextAtTheFirstBadLine) {
  const char* bad_lines[] = {
      "Minus main 0 3",                      // no '='
      "Hyphen = main 0 3",                   // no such key
      "minus = main 0 3",                    // names are case-sensitive, as the browser's are
      "Minus = ",                            // nothing to press
      "Minus = main 8 0",                    // column out of range
      "Minus = main 0 8",                    // row out of range
      "Minus = second 4 0",                  // the second matrix has four columns
      "Minus = second 0 4",                  // and four rows
      "Minus = main 0",                      // a place needs both numbers
      "Minus = main 0 3 4",                  // and no more
      "Minus = main 0 3 +",                  // a '+' with nothing after it
      "Minus = left 0 3",                    // no such matrix
      "Minus = main -1 3",                   // no signs
      "Minus = none + main 0 3",             // none is alone
      "Minus = main 0 3\nMinus = main 0 4",  // a key named twice
      "legend main 0 3 =",                   // a legend needs its text
      "legend main 9 0 = X",                 // and a place
  };
  for (const char* text : bad_lines) {
    const std::string full = std::string("# a map\nKeyA = main 6 4\n") + text + "\nKeyB = none\n";
    try {
      parse_key_map(full, "/maps/my.keymap");
      ADD_FAILURE() << "accepted: " << text;
    } catch (const IoError& e) {
      const int line = std::string(text).find('\n') != std::string::npos ? 4 : 3;
      EXPECT_EQ(e.message_with_path(),
                "Bad key map line " + std::to_string(line) + ": /maps/my.keymap")
          << text;
    }
  }
}

TEST(KeyMap, UnnamedKeysKeepTheMachinesTable) {
  const KeyMap map = parse_key_map("KeyA = main 0 3 + second 1 2\nKeyB = none\n", "map");
  using C = std::vector<uint16_t>;
  EXPECT_EQ(map.codes_for(physical_key_by_code("KeyA"), 'A'), (C{0x03FF, 0xFF12}));
  EXPECT_EQ(map.codes_for(physical_key_by_code("KeyB"), 'B'), C{});
  EXPECT_EQ(map.codes_for(physical_key_by_code("KeyC"), 'C'), C{zemtar::Machine::readmask('C')});
  EXPECT_EQ(map.codes_for(nullptr, 0x1B), C{0x72FF});  // unknown key: the table's fallback
}

TEST(KeyMap, WrittenTextReadsBackTheSame) {
  const KeyMap map = parse_key_map(
      "Tab = main 7 0 + main 2 2\nEscape = none\nF12 = second 0 1\nlegend second 0 1 = F# \n"
      "legend main 5 3 =$none\r\r\n",  // a stray carriage return, found by the fuzzer
      "map");
  EXPECT_EQ(map.legend(64 + 1), "F#");
  EXPECT_EQ(map.legend(5 * 8 + 3), "$none");
  EXPECT_EQ(parse_key_map(map.to_text(), "again"), map);
  EXPECT_TRUE(KeyMap().empty());
  EXPECT_FALSE(map.empty());
}

TEST(KeyMap, PlaceNumbersAreTheFirmwaresAndTheirCodesTheTables) {
  // Main column 7 row 2 (the grave accent's place) and second column 3 row 1 (Up).
  EXPECT_EQ(zemtar::key_place_code(7 * 8 + 2), zemtar::Machine::readmask(0xC0));
  EXPECT_EQ(zemtar::key_place_code(64 + 3 * 4 + 1), zemtar::Machine::readmask(0x26));
  for (int p = 0; p < zemtar::kKeyPlaceCount; ++p)
    EXPECT_EQ(zemtar::key_place_of(zemtar::key_place_code(p)), p);
  EXPECT_EQ(zemtar::key_place_name(64 + 1 * 4 + 3), "second 1 3");
}

}  // namespace

// The keyboard's rows hold each of the 80 places once, the main block's within its width.
TEST(KeyMap, KeyboardRowsHoldEveryPlaceOnce) {
  std::vector<int> seen(zemtar::kKeyPlaceCount, 0);
  for (const zemtar::KeyboardRow& row : zemtar::keyboard_rows()) {
    int width = 0;
    for (int p : row.places) {
      ASSERT_GE(p, 0);
      ASSERT_LT(p, zemtar::kKeyPlaceCount);
      ++seen[p];
      EXPECT_EQ(row.block, p < zemtar::kMainPlaceCount ? 0 : 1) << p;
      width += zemtar::key_width(p);
    }
    if (row.block == 0) {
      EXPECT_LE(width, zemtar::kMainBlockWidth);
    }
  }
  for (int p = 0; p < zemtar::kKeyPlaceCount; ++p) EXPECT_EQ(seen[p], 1) << "place " << p;
}
