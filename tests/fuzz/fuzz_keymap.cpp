// The key-map parser on arbitrary text. The oracle:
// - a refused text raises "Bad key map line N" naming its origin, N a line of the text;
// - an accepted map writes out a text that reads back as the same map, and every key it names
//   presses only places of the two matrices.
#include <algorithm>
#include <string>
#include <string_view>

#include "core/base/io_error.h"
#include "core/host/key_map.h"
#include "core/host/physical_keys.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  zemtar::KeyMap map;
  try {
    map = zemtar::parse_key_map(text, "fuzz input");
  } catch (const zemtar::IoError& e) {
    FUZZ_CHECK(e.code() == zemtar::io_code::kBadKeyMapLine, "code %d", e.code());
    const std::string_view said = e.what();
    FUZZ_CHECK(said.rfind("Bad key map line ", 0) == 0, "%s", e.what());
    FUZZ_CHECK(e.path() == "fuzz input", "path %s", e.path().c_str());
    const size_t line = std::stoul(std::string(said.substr(17)));
    const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    FUZZ_CHECK(line >= 1 && line <= lines, "line %zu of %zu", line, lines);
    return 0;
  }
  const std::string written = map.to_text();
  const zemtar::KeyMap again = zemtar::parse_key_map(written, "written");
  FUZZ_CHECK(again == map, "written map reads back otherwise:\n%s", written.c_str());
  for (const zemtar::PhysicalKey& key : zemtar::kPhysicalKeys) {
    const auto& entry = map.entry(key);
    if (!entry) continue;
    for (int place : *entry)
      FUZZ_CHECK(place >= 0 && place < zemtar::kKeyPlaceCount, "%s presses %d", key.code, place);
    for (uint16_t code : map.codes_for(&key, key.vk))
      FUZZ_CHECK(zemtar::key_place_of(code) >= 0, "%s gives code %04X", key.code, code);
  }
  return 0;
}
