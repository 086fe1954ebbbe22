/*
 * Maps names to 16-bit addresses and back, and reads the addresses and ranges a user types.
 * load_file passes its bytes to load_text, which parses either an assembler listing or plain NAME
 * = ADDR lines and hands the results to add. The symbols stay in a list in order of arrival, and
 * the other containers refer to them by index, so entries are changed in place and never removed
 * singly. parse_address tries a name first and then hexadecimal.
 */
#include "symbols.h"

#include <cctype>

#include "../base/byte_file.h"
#include "../base/io_error.h"

namespace zemtar {

namespace {

std::string upper(std::string_view s) {
  std::string out(s);
  // The cast matters: toupper is undefined for a negative char, which bytes above 0x7F can be.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

bool name_start(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '?' ||
         c == '@' || c == '$';
}

bool name_char(char c) {
  return name_start(c) || std::isdigit(static_cast<unsigned char>(c));
}

constexpr std::string_view kListingMark = " DEFINED AT LINE ";

// "NAME:   C024 DEFINED AT LINE 5 IN api.a80" from the table at the end of a listing.
bool parse_listing_line(std::string_view line, Symbol& out) {
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string_view name = line.substr(0, colon);
  if (!SymbolTable::valid_name(name)) return false;
  // Trimming also rejects a line with no value: the mark begins with a space, which is lost when
  // nothing stands before it.
  std::string_view rest = trim(line.substr(colon + 1));
  const size_t mark = rest.find(kListingMark);
  if (mark == std::string_view::npos) return false;
  const auto value = parse_hex_address(trim(rest.substr(0, mark)));
  if (!value) return false;
  out = {std::string(name), *value};
  return true;
}

// "NAME = ADDR".
bool parse_simple_line(std::string_view line, Symbol& out) {
  const size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  const std::string_view name = trim(line.substr(0, eq));
  if (!SymbolTable::valid_name(name)) return false;
  // The whole remainder must be a number, so a note after the address makes the line invalid.
  const auto value = parse_hex_address(trim(line.substr(eq + 1)));
  if (!value) return false;
  out = {std::string(name), *value};
  return true;
}

}  // namespace

// A name cannot start with a digit or contain a space, plus or minus, which lets parse_address
// split at a sign. C000 is a valid name, but 0C000 is not and so always reads as a number.
bool SymbolTable::valid_name(std::string_view name) {
  if (name.empty() || name.size() > kMaxNameLength || !name_start(name.front())) return false;
  for (char c : name)
    if (!name_char(c)) return false;
  return true;
}

void SymbolTable::add(const std::string& name, uint16_t value) {
  if (by_address_.empty()) by_address_.assign(65536, -1);
  // The key is upper case, so names differing only in case are one symbol, and the first spelling
  // is kept. The index stored is the one push_back below will fill.
  const auto [it, added] = by_name_.try_emplace(upper(name), symbols_.size());
  const size_t index = it->second;
  if (!added) {
    Symbol& old = symbols_[index];
    if (old.value == value) return;
    const uint16_t was = old.value;
    if (!indexed_) {
      // Made the first time a name moves: files that define each name once never pay for it.
      for (size_t i = 0; i < symbols_.size(); ++i) at_address_.insert({symbols_[i].value, i});
      indexed_ = true;
    }
    // The set orders by address and index together, so the old pair has to go before the new one
    // is added; otherwise the name would still be found at its former address.
    at_address_.erase({was, index});
    old.value = value;
    at_address_.insert({value, index});
    // The old address may have another name to show.
    show_first_at(was);
    show_first_at(value);
    return;
  }
  symbols_.push_back({name, value});
  if (indexed_) at_address_.insert({value, index});
  // The first name given to an address stays the one shown for it.
  if (by_address_[value] < 0) by_address_[value] = static_cast<int32_t>(index);
}

// Index 0 makes lower_bound land on the earliest symbol at the address, or on a higher address
// when none is left. If A and B are both at 0x100 and A moves to 0x200, then 0x100 shows B.
void SymbolTable::show_first_at(uint16_t address) {
  const auto first = at_address_.lower_bound({address, 0});
  by_address_[address] = first != at_address_.end() && first->first == address
                             ? static_cast<int32_t>(first->second)
                             : -1;
}

void SymbolTable::clear() {
  symbols_.clear();
  by_name_.clear();
  at_address_.clear();
  indexed_ = false;
  by_address_.clear();
}

std::optional<uint16_t> SymbolTable::find(std::string_view name) const {
  const auto it = by_name_.find(upper(name));
  if (it == by_name_.end()) return std::nullopt;
  return symbols_[it->second].value;
}

size_t SymbolTable::load_text(std::string_view text, const std::string& origin) {
  text = without_byte_order_mark(text);
  const bool listing = text.find(kListingMark) != std::string_view::npos;
  // Symbols are collected first and added after the loop, so a bad line throws with the table
  // unchanged.
  std::vector<Symbol> read;
  size_t number = 0;
  while (!text.empty()) {
    const std::string_view line = take_line(text);
    // Blank and comment lines count too, so the number in the error matches the file.
    ++number;
    Symbol s;
    if (listing) {
      // The listing's body and the "> USED AT" lines are not symbols.
      if (parse_listing_line(line, s)) read.push_back(std::move(s));
      continue;
    }
    const std::string_view t = trim(line);
    if (t.empty() || t.front() == ';' || t.front() == '#') continue;
    if (!parse_simple_line(t, s))
      throw IoError(io_code::kBadSymbolLine,
                    IoError::message_for(io_code::kBadSymbolLine) + " " + std::to_string(number))
          .with_path(origin);
    read.push_back(std::move(s));
  }
  for (const Symbol& s : read) add(s.name, s.value);
  // Counts the definitions read, so a name defined twice counts twice.
  return read.size();
}

size_t SymbolTable::load_file(const std::string& path) {
  // Listings of large programs run to a few hundred kilobytes.
  const std::vector<uint8_t> bytes = read_file_bytes(path, 16 << 20, true);
  // The view borrows from bytes, which is enough because each Symbol gets its own copy of the
  // name.
  return load_text(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                   path);
}

bool SymbolTable::load_optional_file(const std::string& path) {
  try {
    load_file(path);
  } catch (const IoError& e) {
    // Only a missing file or an unusable name counts as absent; a malformed line still reaches the
    // caller.
    if (e.code() == io_code::kFileNotFound || e.code() == io_code::kInvalidFilename) return false;
    throw;
  }
  return true;
}

// Digits are hexadecimal with or without a marker, so 10 means 16. Either 0x or a trailing h is
// removed, not both, and a marker alone is rejected.
std::optional<uint16_t> parse_hex_address(std::string_view text) {
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
  } else if (text.size() > 1 && (text.back() == 'h' || text.back() == 'H')) {
    text.remove_suffix(1);
  }
  // Eight digits just fit the 32-bit total, so it cannot overflow before the range test; 0000C000
  // is accepted and 10000 is not.
  if (text.empty() || text.size() > 8) return std::nullopt;
  uint32_t v = 0;
  for (char c : text) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    const int digit = std::isdigit(static_cast<unsigned char>(c))
                          ? c - '0'
                          : std::toupper(static_cast<unsigned char>(c)) - 'A' + 10;
    v = v * 16 + static_cast<uint32_t>(digit);
  }
  if (v > 0xFFFF) return std::nullopt;
  return static_cast<uint16_t>(v);
}

std::optional<uint16_t> parse_address(std::string_view text, const SymbolTable* symbols) {
  text = trim(text);
  auto term = [&](std::string_view t) -> std::optional<uint16_t> {
    t = trim(t);
    if (symbols)
      if (auto v = symbols->find(t)) return v;
    return parse_hex_address(t);
  };
  // The whole text goes first, so a symbol called BEEF wins over the number 0xBEEF.
  if (auto whole = term(text)) return whole;
  // NAME+HEX or NAME-HEX: the last sign splits, so a name cannot hold one.
  const size_t sign = text.find_last_of("+-");
  if (sign == std::string_view::npos || sign == 0) return std::nullopt;
  const auto base = term(text.substr(0, sign));
  // The offset is always a number, even if a symbol has the same spelling.
  const auto offset = parse_hex_address(trim(text.substr(sign + 1)));
  if (!base || !offset) return std::nullopt;
  const uint32_t v = text[sign] == '+' ? *base + *offset : *base - *offset;
  // Results wrap within 64K: 0000-1 gives 0xFFFF.
  return static_cast<uint16_t>(v & 0xFFFF);
}

AddressRangeText split_address_range(std::string_view text) {
  // The search starts at 1, so a leading dash does not separate. The first later dash does, so
  // NAME-10 is a range here, while parse_address reads it as a subtraction.
  const size_t dash = text.find('-', 1);
  if (dash == std::string_view::npos) return {text, text, true};
  return {text.substr(0, dash), text.substr(dash + 1), false};
}

std::optional<std::pair<uint16_t, uint16_t>> parse_address_range(std::string_view text,
                                                                 const SymbolTable* symbols) {
  const AddressRangeText parts = split_address_range(text);
  const auto first = parse_address(parts.first, symbols);
  const auto last = parts.single ? first : parse_address(parts.last, symbols);
  if (!first || !last) return std::nullopt;
  // The order is not checked; a first address above the last is what a Debugger watch takes as
  // wrapping past 0xFFFF.
  return std::pair{*first, *last};
}

}  // namespace zemtar
