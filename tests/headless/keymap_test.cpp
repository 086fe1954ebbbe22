// zemtar-headless --keymap: --key-down goes through the map by the physical key its code names.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/host/physical_keys.h"
#include "support/headless.h"
#include "support/images.h"
#include "support/temp_dir.h"

namespace {

using zemtar::testing::run_headless;

// The places held in each "key_matrix" of the dumps in out: main c*8+r, second 64+c*4+r.
std::vector<std::set<int>> held_places(const std::string& out) {
  std::vector<std::set<int>> dumps;
  for (size_t at = 0; (at = out.find("\"key_matrix\":[", at)) != std::string::npos;) {
    // 14 is the length of "key_matrix":[ with its quotes, so the stream starts at the first number
    // and the next search begins past this match.
    at += 14;
    std::istringstream in(out.substr(at));
    std::set<int> held;
    for (int i = 0; i < 16; ++i) {
      int byte = 0;
      char comma;
      in >> byte >> comma;
      for (int bit = 0; bit < 8; ++bit) {
        if (!(byte >> bit & 1)) continue;
        // Bytes 8 to 11 and the high bits of 12 to 15 belong to no place. A bit set there becomes
        // 1000, which no expected set holds, so the comparison fails. Byte 13 with bit 2 set gives
        // 64 + 1 * 4 + 2 = 70.
        held.insert(i < 8 ? i * 8 + bit : i >= 12 && bit < 4 ? 64 + (i - 12) * 4 + bit : 1000);
      }
    }
    dumps.push_back(held);
  }
  return dumps;
}

// dir must stay the first member: rom's initializer writes into it, and members are initialized in
// the order they are declared.
struct Fixture {
  zemtar::testing::TempDir dir;
  std::string rom = dir.write("bios.dat", zemtar::testing::rom_image({}));
  std::string map(const std::string& text) const {
    return dir.write("my.keymap", std::vector<uint8_t>(text.begin(), text.end()));
  }
};

TEST(HeadlessKeymap, KeyDownGoesThroughTheMap) {
  Fixture f;
  const std::string map = f.map(
      "# moved, chorded, silenced\nKeyA = second 1 2\nMinus = main 7 0 + main 0 3\n"
      "Backquote = none\n");
  const struct {
    int vk;
    std::set<int> held;
  } cases[] = {
      {'A', {64 + 1 * 4 + 2}},  // moved to the second matrix
      {0xBD, {56, 3}},          // Minus: two places at once
      {0xC0, {}},               // none
      {'B', {3 * 8 + 1}},       // not named: the machine's table
      {0x1B, {7 * 8 + 2}},      // Escape, not named: the table's every-other-key place
      {0x10, {7 * 8 + 0}},      // Shift
  };
  for (const auto& c : cases) {
    const std::string vk = std::to_string(c.vk);
    // The first dump is taken while the key is held, the second after it is let go. The second
    // must be empty, so Minus has to release both of its places.
    const auto r = run_headless("--rom '" + f.rom + "' --keymap '" + map + "' --key-down " + vk +
                                " --dump-state - --key-up " + vk + " --dump-state -");
    ASSERT_EQ(r.status, 0) << r.out;
    const auto dumps = held_places(r.out);
    // Stops the test here if a dump is missing, since dumps[0] and dumps[1] are read next.
    ASSERT_EQ(dumps.size(), 2u) << r.out;
    EXPECT_EQ(dumps[0], c.held) << vk;
    EXPECT_EQ(dumps[1], std::set<int>{}) << vk;
  }
}

TEST(HeadlessKeymap, FullMapReachesAllEightyPlaces) {
  Fixture f;
  std::string args = "--rom '" + f.rom + "' --keymap full";
  std::set<uint16_t> seen;
  for (const zemtar::PhysicalKey& k : zemtar::kPhysicalKeys) {
    // Physical keys can share a vk, and --key-down takes nothing but the vk, so a repeated one
    // would just press the same key again.
    if (!seen.insert(k.vk).second) continue;
    const std::string vk = std::to_string(k.vk);
    // The key goes up before the next goes down, so a dump shows the places of a single key.
    args += " --key-down " + vk + " --dump-state - --key-up " + vk;
  }
  const auto r = run_headless(args);
  ASSERT_EQ(r.status, 0) << r.out;
  std::set<int> reached;
  for (const auto& held : held_places(r.out)) {
    EXPECT_LE(held.size(), 1u);
    reached.insert(held.begin(), held.end());
  }
  // Places are never negative, so 80 different ones with 79 as the greatest are exactly 0 to 79:
  // 64 of the main matrix and 16 of the second. A stray 1000 would break the check on the
  // greatest.
  EXPECT_EQ(reached.size(), 80u);
  EXPECT_EQ(*reached.rbegin(), 79);
}

TEST(HeadlessKeymap, ABadMapIsOneMessageAndExitOne) {
  Fixture f;
  const std::string map = f.map("KeyA = main 6 4\nKeyB = main 6 8\n");
  const struct {
    std::string arg, message;
  } cases[] = {
      {map, "Zemtar: Bad key map line 2: " + map + ".\n"},
      {f.dir.file("missing.keymap"),
       "Zemtar: File not found: " + f.dir.file("missing.keymap") + ".\n"},
  };
  for (const auto& c : cases) {
    // The dump is asked for after the map, yet the output must be the message alone: a map that
    // cannot be used ends the run before any later option acts.
    const auto r = run_headless("--rom '" + f.rom + "' --keymap '" + c.arg + "' --dump-state -");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, c.message);
  }
}

}  // namespace
