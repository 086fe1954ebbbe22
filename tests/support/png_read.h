// Reads back the 256 x 256 8-bit RGB PNG that the runner writes, with the system's zlib.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zemtar::testing {

inline uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// Reads the 8-bit RGB PNG that the runner writes, with zlib: no filters.
// Gives the pixels as 0x00BBGGRR, or an empty vector with the reason in `why`.
inline std::vector<uint32_t> read_png(const std::string& path, std::string& why) {
  auto fail = [&why](const char* reason) {
    why = reason;
    return std::vector<uint32_t>{};
  };
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> f((std::istreambuf_iterator<char>(in)), {});
  const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (f.size() < 8 || !std::equal(signature, signature + 8, f.begin())) return fail("signature");
  std::vector<uint8_t> z;
  uint32_t width = 0, height = 0;
  for (size_t at = 8; at + 12 <= f.size();) {
    const uint32_t len = be32(f, at);
    const std::string type(f.begin() + long(at) + 4, f.begin() + long(at) + 8);
    if (at + 12 + len > f.size()) return fail("truncated chunk");
    if (type == "IHDR") {
      width = be32(f, at + 8);
      height = be32(f, at + 12);
      if (f[at + 16] != 8 || f[at + 17] != 2) return fail("not 8-bit RGB");
    } else if (type == "IDAT") {
      z.insert(z.end(), f.begin() + long(at) + 8, f.begin() + long(at + 8 + len));
    }
    at += 12 + len;
  }
  if (width != 256 || height != 256) return fail("size");
  std::vector<uint8_t> raw(256 * (1 + 256 * 3) + 1);
  uLongf n = raw.size();
  if (uncompress(raw.data(), &n, z.data(), z.size()) != Z_OK) return fail("bad zlib stream");
  raw.resize(n);
  if (raw.size() != 256 * (1 + 256 * 3)) return fail("pixel data size");
  std::vector<uint32_t> pixels;
  for (size_t y = 0; y < 256; ++y) {
    const uint8_t* row = &raw[y * (1 + 256 * 3)];
    if (row[0] != 0) return fail("filtered row");
    for (size_t x = 0; x < 256; ++x)
      pixels.push_back(row[1 + 3 * x] | row[2 + 3 * x] << 8 | uint32_t(row[3 + 3 * x]) << 16);
  }
  return pixels;
}

}  // namespace zemtar::testing
