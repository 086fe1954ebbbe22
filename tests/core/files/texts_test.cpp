// The texts the front ends share, as tables: the error box, the listing line and the address
// range field.
#include "core/files/texts.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/debug/symbols.h"
#include "core/machine.h"
#include "support/images.h"

namespace zemtar {
namespace {

TEST(Texts, ErrorBox) {
  const struct {
    const char* message;
    const char* file;
    const char* text;
  } rows[] = {
      {"File not found", "/home/u/game.lvt", "File not found.\n/home/u/game.lvt"},
      {"Disk full", "", "Disk full."},
      // A name with blanks and a dot of its own stays as it is, on its own line.
      {"File access denied", "my tape v1.2.lvt", "File access denied.\nmy tape v1.2.lvt"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(error_box_text(row.message, row.file), row.text) << row.message;
}

TEST(Texts, ListingLine) {
  Machine m;
  const uint8_t code[] = {0x3E, 0x3F, 0xC3, 0x00, 0xC0, 0x00, 0xCD, 0x34, 0x12};
  for (size_t i = 0; i < sizeof code; ++i) m.ram[0xC000 + i] = code[i];
  m.ram[0xFFFF] = 0x3E;  // its operand comes from 0000
  SymbolTable names;
  names.add("START", 0xC000);
  const struct {
    uint16_t address;
    const SymbolTable* symbols;
    const char* line;
    int length;
  } rows[] = {
      {0xC000, nullptr, "C000  3E 3F     MVI A,3FH", 2},
      {0xC002, nullptr, "C002  C3 00 C0  JMP C000H", 3},
      {0xC002, &names, "C002  C3 00 C0  JMP START", 3},
      {0xC005, nullptr, "C005  00        NOP", 1},
      {0xC006, nullptr, "C006  CD 34 12  CALL 1234H", 3},
      {0xFFFF, nullptr, "FFFF  3E 00     MVI A,00H", 2},
  };
  for (const auto& row : rows) {
    int length = 0;
    EXPECT_EQ(listing_line(m, row.address, row.symbols, &length), row.line);
    EXPECT_EQ(length, row.length) << row.line;
  }
}

TEST(Texts, AddressRange) {
  SymbolTable names;
  names.add("BUF", 0x9000);
  using Range = std::optional<std::pair<uint16_t, uint16_t>>;
  const struct {
    const char* text;
    Range range;
  } rows[] = {
      {"4000-40FF", Range{{0x4000, 0x40FF}}},
      {"8000", Range{{0x8000, 0x8000}}},
      {"FFF0-0010", Range{{0xFFF0, 0x0010}}},  // wraps past FFFF
      {"BUF-BUF+FF", Range{{0x9000, 0x90FF}}},
      {"BUF+10", Range{{0x9010, 0x9010}}},  // the sign of an offset is no range
      {"4000-", std::nullopt},
      {"-4000", std::nullopt},
      {"4000-zz", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& row : rows)
    EXPECT_EQ(parse_address_range(row.text, &names), row.range) << row.text;
}

}  // namespace
}  // namespace zemtar
