// Names for addresses: the labels of the firmware (bios.sym, written by its build) or of a
// user's own program. Two file formats are read:
//   - "LABEL = ADDR" lines: ADDR in hex as an address field takes it (C024, C024h, 0xC024);
//     blank lines and lines starting with ';' or '#' are skipped;
//   - an asm80 listing (.lst): its symbol table at the end, "LABEL:  C024 DEFINED AT LINE 5".
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zemtar {

struct Symbol {
  std::string name;
  uint16_t value;
};

class SymbolTable {
 public:
  static constexpr size_t kMaxNameLength = 40;

  // Adds a name; a name already there takes the new value. At an address that has several
  // names, the first one added is the one shown.
  void add(const std::string& name, uint16_t value);
  void clear();

  // Reads either format. A line that is neither raises IoError "Bad symbol line N" naming
  // origin; nothing is added then. Returns how many names were read.
  size_t load_text(std::string_view text, const std::string& origin);
  size_t load_file(const std::string& path);
  // As load_file, but a file that is not there (nor its folder) is no error: returns false.
  bool load_optional_file(const std::string& path);

  // The name shown for an address, or nullptr.
  const std::string* name_at(uint16_t address) const {
    if (by_address_.empty()) return nullptr;
    const int32_t i = by_address_[address];
    return i < 0 ? nullptr : &symbols_[static_cast<size_t>(i)].name;
  }
  // By name, ignoring case (asm80 stores names in capitals).
  std::optional<uint16_t> find(std::string_view name) const;

  const std::vector<Symbol>& symbols() const { return symbols_; }
  size_t size() const { return symbols_.size(); }
  bool empty() const { return symbols_.empty(); }

  static bool valid_name(std::string_view name);

 private:
  void show_first_at(uint16_t address);

  std::vector<Symbol> symbols_;
  std::map<std::string, size_t> by_name_;  // names in capitals
  // Every name by address, then by the order added: the first at an address is found at once
  // when the one shown there moves, however many names there are.
  std::set<std::pair<uint16_t, size_t>> at_address_;
  bool indexed_ = false;             // at_address_ is made when a name first moves
  std::vector<int32_t> by_address_;  // 65536 entries once a name is added, -1 for none
};

// A number in hex as address fields take it: "8000", "8000h", "8000H", "0x8000". Digits
// only (no sign, no blanks); at most 0xFFFF.
std::optional<uint16_t> parse_hex_address(std::string_view text);

// An address field: a symbol name first (so a label called "BEEF" is the label), then a hex
// number; either may be followed by "+HEX" or "-HEX", taken modulo 65536. Blanks around it
// are ignored.
std::optional<uint16_t> parse_address(std::string_view text, const SymbolTable* symbols);

// An address range field: "FIRST-LAST", split at the first dash after the first character
// (so "-8" is one field; a range may wrap past FFFF), or one address, which is both ends.
struct AddressRangeText {
  std::string_view first, last;
  bool single;  // no dash: last is first
};
AddressRangeText split_address_range(std::string_view text);
// Both ends through parse_address; nothing when either is no address.
std::optional<std::pair<uint16_t, uint16_t>> parse_address_range(std::string_view text,
                                                                 const SymbolTable* symbols);

}  // namespace zemtar
