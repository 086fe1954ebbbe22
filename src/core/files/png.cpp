/*
 * Writes pictures as 8-bit RGB PNG and reads PNG of several colour types back into the same pixel
 * layout, red in the low byte. Encoding puts a filter byte before each row, compresses the rows as
 * one zlib stream and wraps it in checksummed chunks. Decoding goes the other way: it walks the
 * chunks, joins the compressed parts, inflates them to an exactly known size, undoes the row
 * filters and then converts samples to pixels. Two further functions insert and locate a single
 * chunk without touching the image data. The decoder reports bad input by throwing IoError, while
 * the chunk search returns an empty optional.
 */
#include "png.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "../base/byte_file.h"
#include "../base/io_error.h"
#include "deflate.h"
#include "file_write.h"
#include "inflate.h"

namespace zemtar {

namespace {

// The inversion on entry and exit cancels out between calls, so a result passed back as crc
// continues the sum over the next bytes.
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

// type must point to at least four characters. The checksum covers type and data but not the
// length, which is why those two are gathered in body first.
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
  // One filter byte and three bytes a pixel: a row two pixels wide takes 7 bytes.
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

// Inserts the chunk just before the end chunk. png must end with an empty IEND: 4 bytes of length,
// 4 of type and 4 of checksum make the 12 stepped back over. Nothing here checks that.
std::vector<uint8_t> add_png_chunk(std::vector<uint8_t> png, const char* type,
                                   std::span<const uint8_t> data) {
  constexpr size_t kIendSize = 12;
  std::vector<uint8_t> c;
  chunk(c, type, std::vector<uint8_t>(data.begin(), data.end()));
  png.insert(png.end() - kIendSize, c.begin(), c.end());
  return png;
}

// Gives the chunk's offset and whole size, its 12 bytes of framing included. The result is empty
// when the chunk is absent or occurs twice, when any checksum fails, or when bytes follow IEND, so
// the entire file is walked even after a match.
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
    // Must come before the checksum is read, since length decides where that lies. The test above
    // guarantees 12 bytes, so this subtraction cannot wrap.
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

namespace {

uint32_t be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Picks the neighbour closest to a + b - c, with ties going to a, then b. For a = 50, b = 60, c =
// 50 the estimate is 60, so b is returned.
uint8_t paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

}  // namespace

Picture decode_png(const std::vector<uint8_t>& bytes) {
  static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (bytes.size() < 8 || !std::equal(kSignature, kSignature + 8, bytes.begin()))
    throw IoError(io_code::kNotAPng);
  const IoError damaged(io_code::kPngDamaged);
  uint32_t width = 0, height = 0;
  // -1 means no IHDR has been seen yet; it forces IHDR to come first and to come only once.
  int depth = 0, type = -1;
  std::vector<uint8_t> palette, z;
  bool ended = false;
  for (size_t at = 8; !ended;) {
    if (bytes.size() - at < 12) throw damaged;
    const uint32_t length = be32(&bytes[at]);
    if (length > bytes.size() - at - 12) throw damaged;
    const uint8_t* type_and_data = &bytes[at + 4];
    const uint8_t* data = type_and_data + 4;
    if (crc32(type_and_data, length + 4) != be32(data + length)) throw damaged;
    const std::string name(type_and_data, type_and_data + 4);
    if (type < 0 && name != "IHDR") throw damaged;
    if (name == "IHDR") {
      if (type >= 0 || length != 13) throw damaged;
      width = be32(data);
      height = be32(data + 4);
      depth = data[8];
      type = data[9];
      // The limit of 4096 a side also bounds the sizes computed and allocated further down.
      if (width == 0 || height == 0 || width > 4096 || height > 4096 || data[10] || data[11])
        throw damaged;
      const bool valid =
          (type == 0 && (depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16)) ||
          (type == 3 && (depth == 1 || depth == 2 || depth == 4 || depth == 8)) ||
          ((type == 2 || type == 4 || type == 6) && (depth == 8 || depth == 16));
      if (!valid || data[12] > 1) throw damaged;
      // Interlacing is valid PNG that this decoder does not handle, so it gets an error code of
      // its own.
      if (data[12] == 1) throw IoError(io_code::kPngUnsupported);
    } else if (name == "PLTE") {
      if (length % 3 || length > 768 || length == 0) throw damaged;
      palette.assign(data, data + length);
    } else if (name == "IDAT") {
      // The image is one zlib stream that may be cut at any byte between IDAT chunks, so the parts
      // are joined before inflating. Chunks with other names are skipped once their checksum has
      // passed.
      z.insert(z.end(), data, data + length);
    } else if (name == "IEND") {
      ended = true;
    }
    at += 12 + length;
  }
  if (z.empty() || (type == 3 && palette.empty())) throw damaged;

  const int channels = type == 2 ? 3 : type == 4 ? 2 : type == 6 ? 4 : 1;
  const size_t bits_per_pixel = static_cast<size_t>(channels) * depth;
  // Rows are padded to whole bytes: 10 pixels of 1 bit take (10 + 7) / 8 = 2 bytes.
  const size_t stride = (width * bits_per_pixel + 7) / 8;
  const size_t raw_size = height * (stride + 1);
  // raw_size serves as the ceiling for the inflater, and the next line also refuses a shorter
  // result, so the row loops can index without further checks.
  const auto raw = zlib_decompress(z.data(), z.size(), raw_size);
  if (!raw || raw->size() != raw_size) throw damaged;

  // Undo each row's filter, against the row above (zeros above the first).
  const size_t step = std::max<size_t>(1, bits_per_pixel / 8);
  // above holds the previous row after its filter was undone, not as stored, because the
  // predictors work on finished bytes. Filters work on bytes, not samples, so step is 3 for 8-bit
  // RGB and 1 for any depth under 8.
  std::vector<uint8_t> rows(height * stride), above(stride, 0);
  for (size_t y = 0; y < height; ++y) {
    const uint8_t filter = (*raw)[y * (stride + 1)];
    const uint8_t* in = &(*raw)[y * (stride + 1) + 1];
    uint8_t* row = &rows[y * stride];
    for (size_t i = 0; i < stride; ++i) {
      const int a = i >= step ? row[i - step] : 0;
      const int b = above[i];
      const int c = i >= step ? above[i - step] : 0;
      int predictor = 0;
      switch (filter) {
        case 0: break;
        case 1: predictor = a; break;
        case 2: predictor = b; break;
        case 3: predictor = (a + b) / 2; break;
        case 4: predictor = paeth(a, b, c); break;
        default: throw damaged;
      }
      // The sum wraps modulo 256, as the filters require: 200 + 100 gives 44.
      row[i] = static_cast<uint8_t>(in[i] + predictor);
    }
    std::copy(row, row + stride, above.begin());
  }

  Picture picture;
  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(height);
  picture.pixels.resize(static_cast<size_t>(width) * height);
  const int max_sample = (1 << depth) - 1;
  for (size_t y = 0; y < height; ++y) {
    const uint8_t* row = &rows[y * stride];
    // A sample as 8 bits: the high byte of 16, or the bits of 1, 2 or 4 (a palette index as it is).
    auto sample = [&](size_t x, int channel, bool scale) -> int {
      const size_t index = x * channels + channel;
      if (depth == 8) return row[index];
      if (depth == 16) return row[index * 2];
      const size_t bit = index * depth;
      // The leftmost sample sits in the highest bits. At depth 2, sample 1 starts at bit 2 and is
      // shifted right by 8 - 2 - 2 = 4; a value of 2 then scales to 2 x 255 / 3 = 170.
      const int v = (row[bit / 8] >> (8 - depth - bit % 8)) & max_sample;
      return scale ? v * 255 / max_sample : v;
    };
    for (size_t x = 0; x < width; ++x) {
      int r, g, b;
      if (type == 3) {
        const size_t i = static_cast<size_t>(sample(x, 0, false)) * 3;
        // A palette may have fewer entries than the depth can address. Only a pixel that uses a
        // missing entry fails: with two colours (6 bytes), index 2 gives i = 6 and throws.
        if (i + 2 >= palette.size()) throw damaged;
        r = palette[i];
        g = palette[i + 1];
        b = palette[i + 2];
      } else if (type == 2 || type == 6) {
        r = sample(x, 0, true);
        g = sample(x, 1, true);
        b = sample(x, 2, true);
      } else {
        // Grey types fill all three channels from the first sample. The alpha of types 4 and 6 is
        // never read, so transparent pixels keep their stored colour.
        r = g = b = sample(x, 0, true);
      }
      picture.pixels[y * width + x] = uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16;
    }
  }
  return picture;
}

Picture read_png(const std::string& path) {
  try {
    // Far more than the largest picture read needs; a larger file is no picture of ours.
    return decode_png(read_file_bytes(path, size_t{64} << 20, true));
  } catch (IoError& e) {
    // decode_png() knows no file name, so the path is added here, unless the error already carries
    // one. The catch is by reference, so the bare throw passes on the changed object.
    if (e.path().empty()) e.with_path(path);
    throw;
  }
}

}  // namespace zemtar
