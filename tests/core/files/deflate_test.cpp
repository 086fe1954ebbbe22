// Our deflate, read back by the system's zlib: every input comes back whole, and what repeats
// is stored small.
#include "core/files/deflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes random_bytes(size_t n, uint32_t seed) {
  Bytes b(n);
  for (uint8_t& v : b) {
    seed = seed * 1664525u + 1013904223u;
    v = uint8_t(seed >> 24);
  }
  return b;
}

Bytes repeated(const Bytes& unit, size_t n) {
  Bytes b;
  while (b.size() < n) b.push_back(unit[b.size() % unit.size()]);
  return b;
}

// A picture's rows: runs of two colours of three bytes, each row a little shifted.
Bytes rows_of_runs() {
  Bytes b;
  for (int y = 0; y < 256; ++y) {
    b.push_back(0);
    for (int x = 0; x < 256; ++x) {
      const bool ink = ((x + y / 8) / 13) % 3 == 0;
      for (uint8_t c : {uint8_t(ink ? 0x00 : 0xFF), uint8_t(ink ? 0x80 : 0xFF), uint8_t(0xFF)})
        b.push_back(c);
    }
  }
  return b;
}

struct Case {
  const char* name;
  Bytes input;
  // The stream may be at most this many bytes.
  size_t at_most;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

std::vector<Case> cases() {
  std::vector<Case> c;
  c.push_back({"Empty", {}, 16});
  c.push_back({"OneByte", {0x42}, 16});
  c.push_back({"AllSame100000", Bytes(100000, 0xAB), 1000});
  // Noise does not shrink; it must not grow by more than the stored blocks' headers.
  c.push_back({"Random100000", random_bytes(100000, 7), 100000 + 100});
  c.push_back({"RgbPeriodOfThree", repeated({0x10, 0x20, 0x30}, 200000), 2000});
  c.push_back({"RowsOfRuns", rows_of_runs(), 16000});
  // A match at the farthest distance, 32768, and matches of the longest length, 258.
  {
    Bytes b = random_bytes(32768, 3);
    const Bytes copy = b;
    b.insert(b.end(), copy.begin(), copy.end());
    c.push_back({"RepeatAtTheWindowsEdge", b, 32768 + 1200});
  }
  // Text: many short matches, literals between, several blocks.
  {
    std::string text;
    for (int i = 0; i < 6000; ++i)
      text += "line " + std::to_string(i * 7919 % 1000) + (i % 3 ? " of the tape\n" : " ok\n");
    c.push_back({"Text", Bytes(text.begin(), text.end()), text.size() / 3});
  }
  return c;
}

class DeflateTest : public ::testing::TestWithParam<Case> {};

TEST_P(DeflateTest, ZlibReadsBackTheInput) {
  const Case& c = GetParam();
  const Bytes z = zemtar::zlib_compress(c.input.data(), c.input.size());
  EXPECT_LE(z.size(), c.at_most);
  Bytes back(c.input.size() + 1);
  uLongf n = back.size();
  ASSERT_EQ(uncompress(back.data(), &n, z.data(), z.size()), Z_OK);
  back.resize(n);
  EXPECT_TRUE(back == c.input) << "the bytes read back differ";
}

INSTANTIATE_TEST_SUITE_P(Inputs, DeflateTest, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
