// Key maps: which places of the machine's two key matrices each host key presses, read from a
// text file of "HOSTKEY = PLACE [+ PLACE ...]" lines (docs/key-maps.md). Keys a map does not
// name keep the machine's own table. Every front end reads maps through this one parser.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "physical_keys.h"

namespace zemtar {

// The machine's 80 key places, numbered as the firmware numbers them: main column c, row r
// is c * 8 + r (0..63); second column c, row r is 64 + c * 4 + r.
constexpr int kKeyPlaceCount = 80;
constexpr int kMainPlaceCount = 64;

// A place as a matrix code (the form the machine's key table uses).
constexpr uint16_t key_place_code(int place) {
  return place < kMainPlaceCount
             ? static_cast<uint16_t>((place / 8) << 12 | (place % 8) << 8 | 0xFF)
             : static_cast<uint16_t>(0xFF00 | ((place - 64) / 4) << 4 | (place - 64) % 4);
}
// The place a single-place matrix code names, or -1.
int key_place_of(uint16_t code);
// "main 3 2" or "second 0 1".
std::string key_place_name(int place);

// The machine's keyboard as it is laid out, which every on-screen keyboard draws: rows of
// places left to right, the main block's (its letters in JCUKEN order; the places the firmware
// types nothing on beside Space in the last row) then the cursor block's; a key's width in
// half-keys (a letter is 2).
struct KeyboardRow {
  int block;  // 0 main, 1 the cursor block
  std::span<const int> places;
};
std::span<const KeyboardRow> keyboard_rows();
int key_width(int place);
// The widest row of the main block, in half-keys.
inline constexpr int kMainBlockWidth = 30;

// What the Zemtar firmware types at a place, as a short UTF-8 legend: "A a", "1 !", a symbol
// for Enter, Shift and the like, "80h" for a key code; "" where it types nothing.
std::string zemtar_firmware_legend(int place);
// The firmware's own table behind the legends: [0] without Shift, [1] with, by main place.
extern const char kZemtarKeys[2][kMainPlaceCount + 1];
// Whether the ROM in ram (C000h on) is the Zemtar firmware, whose legends those are.
bool is_zemtar_firmware(const uint8_t* ram);

class KeyMap {
 public:
  // The places the key presses: the map's, or else the one of the machine's table for vk.
  // key may be nullptr (a key the physical table does not know): the machine's table then.
  std::vector<uint16_t> codes_for(const PhysicalKey* key, uint16_t vk) const;
  // What the map says for a key: nothing when it does not name it; an empty list is "none".
  const std::optional<std::vector<int>>& entry(const PhysicalKey& key) const;
  void set(const PhysicalKey& key, std::vector<int> places);
  bool empty() const;
  // A legend a map gives a place (for ROMs whose keys we cannot know), or "".
  const std::string& legend(int place) const { return legends_[place]; }
  void set_legend(int place, std::string text) { legends_[place] = std::move(text); }
  // The map as the text format, so that parse_key_map reads it back the same.
  std::string to_text() const;
  bool operator==(const KeyMap&) const = default;

 private:
  std::array<std::optional<std::vector<int>>, kPhysicalKeyCount> entries_;
  std::array<std::string, kKeyPlaceCount> legends_;
};

// Reads a map. A line that is not one of the format refuses the whole text: IoError
// "Bad key map line N" naming origin.
KeyMap parse_key_map(std::string_view text, const std::string& origin);

// The maps shipped beside the firmware, by name ("full"), and "machine" for no map.
inline constexpr const char* kMachineKeyMapName = "machine";
inline constexpr const char* kFullKeyMapName = "full";
// Whether an argument names a map (a bare word) rather than a file.
bool is_key_map_name(std::string_view arg);
// The file of a shipped map in folder (with its trailing '/').
std::string shipped_key_map_path(const std::string& folder, std::string_view name);
// A file, or a name looked up in folder ("machine": the empty map). IoError on failure.
KeyMap load_key_map(const std::string& file_or_name, const std::string& folder);

}  // namespace zemtar
