/*
 * Turns a text of key assignments into places of the machine's key matrices and back, and tells
 * how each place looks on a drawn keyboard. A place is one number: 0 to 63 for the main matrix, 8
 * rows to a column, then 64 to 79 for the second, 4 rows to a column. load_key_map() picks the
 * file and hands its text to parse_key_map(), which fills the map that codes_for() consults and
 * to_text() writes out again. Keys the map leaves out go through the machine's own table.
 */
#include "key_map.h"

#include <algorithm>
#include <cctype>

#include "../base/byte_file.h"
#include "../base/io_error.h"
#include "../machine.h"

namespace zemtar {

namespace {

// A carriage return left over from a line end ("\r\r\n") is blank too: a legend must not keep it,
// or the map would read back otherwise once written.
bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

std::vector<std::string_view> words(std::string_view s) {
  std::vector<std::string_view> out;
  while (true) {
    // Trimming first means a run of blanks gives no empty word, and what is left starts with a
    // non-blank, so each round takes at least one character.
    s = trim(s);
    if (s.empty()) return out;
    size_t end = 0;
    while (end < s.size() && !is_blank(s[end])) ++end;
    out.push_back(s.substr(0, end));
    s.remove_prefix(end);
  }
}

std::optional<int> small_number(std::string_view s, int below) {
  // One digit only: with below 8, "7" passes while "8" and "07" are refused.
  if (s.size() != 1 || s[0] < '0' || s[0] - '0' >= below) return std::nullopt;
  return s[0] - '0';
}

// "main C R" or "second C R".
std::optional<int> parse_place(std::string_view text) {
  const auto w = words(text);
  if (w.size() != 3) return std::nullopt;
  const bool main = w[0] == "main";
  if (!main && w[0] != "second") return std::nullopt;
  const auto column = small_number(w[1], main ? 8 : 4);
  const auto row = small_number(w[2], main ? 8 : 4);
  if (!column || !row) return std::nullopt;
  // "main 7 2" gives 58 and "second 2 1" gives 73; key_place_name() undoes this.
  return main ? *column * 8 + *row : 64 + *column * 4 + *row;
}

int key_index(const PhysicalKey& key) {
  // The key must be an element of kPhysicalKeys itself, not a copy, since its index comes from its
  // address.
  return static_cast<int>(&key - kPhysicalKeys);
}

}  // namespace

int key_place_of(uint16_t code) {
  for (int p = 0; p < kKeyPlaceCount; ++p)
    if (key_place_code(p) == code) return p;
  return -1;
}

std::string key_place_name(int place) {
  if (place < kMainPlaceCount)
    return "main " + std::to_string(place / 8) + " " + std::to_string(place % 8);
  return "second " + std::to_string((place - 64) / 4) + " " + std::to_string((place - 64) % 4);
}

// The firmware's characters by place (keymap and keymap_shift in keyboard.a80); '\0' none.
const char kZemtarKeys[2][kMainPlaceCount + 1] = {
    "678-=+09"
    "G[]\r\0\0HZ"
    "ROL\b.\0VD"
    " B;'/\\\0,"
    "\0\0\0"
    "54321"
    "\0\0JNEKUC"
    "\0\0\0PAWYF"
    "\0Q`XTIMS",
    "^&*_+-)("
    "g{}\r\0\0hz"
    "rol\b>\0vd"
    " b:\"?|\0<"
    "\0\0\0"
    "%$#@!"
    "\0\0jnekuc"
    "\0\0\0pawyf"
    "\0q~xtims",
};

namespace {

// Places from left to right as drawn: kRow1 starts 42, 47, 46, which kZemtarKeys shows as J, C, U.
// The rows together hold each of the 80 places once.
constexpr int kRow0[] = {39, 38, 37, 36, 35, 0, 1, 2, 7, 6, 3, 4, 5, 19};
constexpr int kRow1[] = {42, 47, 46, 45, 44, 43, 8, 9, 10, 15, 14, 11};
constexpr int kRow2[] = {55, 54, 53, 52, 51, 16, 17, 18, 23, 22, 29, 26, 27};
constexpr int kRow3[] = {56, 57, 58, 63, 62, 61, 60, 59, 25, 31, 20, 28};
constexpr int kRow4[] = {12, 13, 21, 30, 32, 24, 33, 34, 40, 41, 48, 49, 50};
// Home and the function keys, the key codes, the arrows.
constexpr int kCursor0[] = {72, 75, 74, 73};
constexpr int kCursor1[] = {64, 65, 66, 67};
constexpr int kCursor2[] = {68, 69, 70, 71};
constexpr int kCursor3[] = {78, 77, 79, 76};
constexpr KeyboardRow kRows[] = {
    {0, kRow0},    {0, kRow1},    {0, kRow2},    {0, kRow3},    {0, kRow4},
    {1, kCursor0}, {1, kCursor1}, {1, kCursor2}, {1, kCursor3},
};

}  // namespace

std::span<const KeyboardRow> keyboard_rows() {
  return kRows;
}

// Widths count half keys: an ordinary key is 2, so Shift at 3 is one and a half keys wide.
int key_width(int place) {
  switch (place) {
    case 2 * 8 + 3:  // Backspace
    case 7 * 8 + 0:  // Shift
      return 3;
    case 1 * 8 + 3: return 4;  // Enter
    case 3 * 8 + 0: return 6;  // Space
    default: return 2;
  }
}

std::string zemtar_firmware_legend(int place) {
  // Keys that type no printable character: Enter, Backspace, Shift, Space, then the second
  // matrix as the firmware's key codes name them (api.a80).
  struct Named {
    int place;
    const char* legend;
  };
  static constexpr Named kNamed[] = {
      {1 * 8 + 3, "\u21B5"}, {2 * 8 + 3, "\u232B"}, {7 * 8 + 0, "\u21E7"}, {3 * 8 + 0, "\u2423"},
      {64 + 8, "Home"},      {64 + 9, "F5"},        {64 + 10, "F4"},       {64 + 11, "F3"},
      {64 + 12, "\u2192"},   {64 + 13, "\u2191"},   {64 + 14, "\u2190"},   {64 + 15, "\u2193"},
  };
  for (const Named& n : kNamed)
    if (n.place == place) return n.legend;
  // The named keys were matched above, so only 64 to 71 get here: 67 becomes "83h".
  if (place >= kMainPlaceCount) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    return std::string("8") + kHex[place - 64] + "h";
  }
  const char plain = kZemtarKeys[0][place], shifted = kZemtarKeys[1][place];
  if (plain < ' ' || plain == ' ') return "";
  // Letters type upper case and Shift lower case; a legend shows the capital alone.
  if ((plain >= 'A' && plain <= 'Z') || shifted == plain) return std::string(1, plain);
  // Place 0 shows "6 ^".
  return std::string(1, plain) + " " + shifted;
}

bool is_zemtar_firmware(const uint8_t* ram) {
  // The signature at ZEMTAR_SIG (C01Eh) of the firmware's jump table.
  return std::string_view(reinterpret_cast<const char*>(ram + 0xC01E), 6) == "ZEMTAR";
}

std::vector<uint16_t> KeyMap::codes_for(const PhysicalKey* key, uint16_t vk) const {
  // An entry with no places ("none") returns no codes, so the key presses nothing. Only a key
  // without an entry, or a null key, falls through to the machine's table.
  if (key) {
    if (const auto& e = entries_[key_index(*key)]) {
      std::vector<uint16_t> codes;
      for (int p : *e) codes.push_back(key_place_code(p));
      return codes;
    }
  }
  return {Machine::readmask(vk)};
}

const std::optional<std::vector<int>>& KeyMap::entry(const PhysicalKey& key) const {
  return entries_[key_index(key)];
}

void KeyMap::set(const PhysicalKey& key, std::vector<int> places) {
  entries_[key_index(key)] = std::move(places);
}

bool KeyMap::empty() const {
  // A key set to "none" has an entry, so a map holding just that is not empty.
  return std::none_of(entries_.begin(), entries_.end(),
                      [](const auto& e) { return e.has_value(); }) &&
         std::all_of(legends_.begin(), legends_.end(), [](const auto& l) { return l.empty(); });
}

std::string KeyMap::to_text() const {
  std::string out;
  for (int k = 0; k < kPhysicalKeyCount; ++k) {
    const auto& e = entries_[k];
    if (!e) continue;
    out += std::string(kPhysicalKeys[k].code) + " =";
    // The parser refuses an empty right side, so a key without places has to be written as a word.
    if (e->empty()) out += " none";
    for (size_t i = 0; i < e->size(); ++i) out += (i ? " + " : " ") + key_place_name((*e)[i]);
    out += "\n";
  }
  for (int p = 0; p < kKeyPlaceCount; ++p)
    if (!legends_[p].empty()) out += "legend " + key_place_name(p) + " = " + legends_[p] + "\n";
  return out;
}

// The first bad line throws and no partial map gets out. Keys and legends may each be given once.
KeyMap parse_key_map(std::string_view text, const std::string& origin) {
  text = without_byte_order_mark(text);
  KeyMap map;
  std::array<bool, kPhysicalKeyCount> named{};
  size_t number = 0;
  while (!text.empty()) {
    std::string_view line = take_line(text);
    // Counted before blank and comment lines are skipped, so the number in an error matches the
    // line in the file.
    ++number;
    auto bad = [&] {
      return IoError(io_code::kBadKeyMapLine,
                     IoError::message_for(io_code::kBadKeyMapLine) + " " + std::to_string(number))
          .with_path(origin);
    };
    line = trim(line);
    if (line.empty() || line.front() == '#') continue;
    // The first '=' splits the line, so a legend may hold more of them: "legend main 0 4 = = +"
    // gives the legend "= +".
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) throw bad();
    const std::string_view left = trim(line.substr(0, eq));
    std::string_view right = trim(line.substr(eq + 1));
    // A legend's text is the rest of the line as it stands, '#' and all.
    if (left.substr(0, 7) == "legend ") {
      const auto place = parse_place(left.substr(7));
      // An empty stored legend means none was given, which is how a repeat is noticed and why an
      // empty text is refused.
      if (!place || right.empty() || !map.legend(*place).empty()) throw bad();
      map.set_legend(*place, std::string(right));
      continue;
    }
    if (const size_t hash = right.find('#'); hash != std::string_view::npos)
      right = trim(right.substr(0, hash));
    const PhysicalKey* key = physical_key_by_code(left);
    // The comment is cut off by now, so a line with nothing but a comment after '=' is refused
    // too.
    if (!key || named[key_index(*key)] || right.empty()) throw bad();
    named[key_index(*key)] = true;
    std::vector<int> places;
    if (right != "none") {
      while (true) {
        const size_t plus = right.find('+');
        // Without a further '+' this takes the whole rest. After a trailing '+' the next round
        // finds no words, and the line is refused.
        const auto place = parse_place(right.substr(0, plus));
        if (!place) throw bad();
        // A place repeated within one line is dropped quietly; the others keep their order.
        if (std::find(places.begin(), places.end(), *place) == places.end())
          places.push_back(*place);
        if (plus == std::string_view::npos) break;
        right.remove_prefix(plus + 1);
      }
    }
    map.set(*key, std::move(places));
  }
  return map;
}

// A dot, a slash or a capital makes the argument a path, so a file called "mine" in the current
// folder has to be given as "./mine".
bool is_key_map_name(std::string_view arg) {
  return !arg.empty() && std::all_of(arg.begin(), arg.end(), [](char c) {
    return std::islower(static_cast<unsigned char>(c)) ||
           std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '_';
  });
}

std::string shipped_key_map_path(const std::string& folder, std::string_view name) {
  // Joined without a separator, so folder must end with its own.
  return folder + std::string(name) + ".keymap";
}

KeyMap load_key_map(const std::string& file_or_name, const std::string& folder) {
  // An empty map sends every key to the machine's table, and no file is read.
  if (file_or_name == kMachineKeyMapName) return {};
  const std::string path =
      is_key_map_name(file_or_name) ? shipped_key_map_path(folder, file_or_name) : file_or_name;
  // A map is a page of text; anything far larger is not one.
  const std::vector<uint8_t> bytes = read_file_bytes(path, 1 << 20, true);
  // The parser copies legends into strings of its own, so the map outlives bytes.
  return parse_key_map(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                       path);
}

}  // namespace zemtar
