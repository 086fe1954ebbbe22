#include "png.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "deflate.h"
#include "file_write.h"

namespace zemtar {

namespace {

uint32_t crc32(const uint8_t* data, size_t n, uint32_t crc = 0) {
  static uint32_t table[256];
  static bool ready = false;
  if (!ready) {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[i] = c;
    }
    ready = true;
  }
  crc = ~crc;
  for (size_t i = 0; i < n; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 24));
  out.push_back(static_cast<uint8_t>(v >> 16));
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  put32(out, static_cast<uint32_t>(data.size()));
  std::vector<uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  put32(out, crc32(body.data(), body.size()));
}

}  // namespace

std::vector<uint8_t> encode_png(const uint32_t* pixels, int width, int height) {
  std::vector<uint8_t> raw;
  raw.reserve(static_cast<size_t>(height) * (1 + width * 3));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // filter: none
    for (int x = 0; x < width; ++x) {
      const uint32_t c = pixels[y * width + x];
      raw.push_back(static_cast<uint8_t>(c));
      raw.push_back(static_cast<uint8_t>(c >> 8));
      raw.push_back(static_cast<uint8_t>(c >> 16));
    }
  }
  const std::vector<uint8_t> z = zlib_compress(raw.data(), raw.size());

  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> ihdr;
  put32(ihdr, static_cast<uint32_t>(width));
  put32(ihdr, static_cast<uint32_t>(height));
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
  chunk(out, "IHDR", ihdr);
  chunk(out, "IDAT", z);
  chunk(out, "IEND", {});
  return out;
}

std::vector<uint8_t> add_png_chunk(std::vector<uint8_t> png, const char* type,
                                   std::span<const uint8_t> data) {
  constexpr size_t kIendSize = 12;
  std::vector<uint8_t> c;
  chunk(c, type, std::vector<uint8_t>(data.begin(), data.end()));
  png.insert(png.end() - kIendSize, c.begin(), c.end());
  return png;
}

std::optional<PngChunkPlace> find_png_chunk(std::span<const uint8_t> png, const char* type) {
  static constexpr uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (png.size() < 8 || !std::equal(kSignature, kSignature + 8, png.begin())) return std::nullopt;
  const auto get32 = [&](size_t at) {
    return uint32_t(png[at]) << 24 | uint32_t(png[at + 1]) << 16 | uint32_t(png[at + 2]) << 8 |
           png[at + 3];
  };
  std::optional<PngChunkPlace> found;
  size_t at = 8;
  while (true) {
    if (png.size() - at < 12) return std::nullopt;
    const uint32_t length = get32(at);
    if (length > png.size() - at - 12) return std::nullopt;
    if (crc32(png.data() + at + 4, length + 4) != get32(at + 8 + length)) return std::nullopt;
    const uint8_t* name = png.data() + at + 4;
    if (std::equal(name, name + 4, type)) {
      if (found) return std::nullopt;
      found = PngChunkPlace{at, size_t(length) + 12};
    }
    at += size_t(length) + 12;
    if (std::equal(name, name + 4, "IEND")) break;
  }
  if (at != png.size()) return std::nullopt;
  return found;
}

void write_png(const std::string& path, const uint32_t* pixels, int width, int height) {
  write_file_atomically(path, encode_png(pixels, width, height));
}

}  // namespace zemtar
