// The PNG reader against our own writer and against files zlib compresses in every colour
// type, depth and filter; and against damaged files, which it refuses without reading wild.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "core/base/io_error.h"
#include "core/files/png.h"

namespace {

using Bytes = std::vector<uint8_t>;

void put32(Bytes& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

void chunk(Bytes& out, const char* type, const Bytes& data) {
  put32(out, static_cast<uint32_t>(data.size()));
  Bytes body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  put32(out, static_cast<uint32_t>(::crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// A PNG of the given rows (each row's filter byte first), compressed by zlib.
Bytes png_file(uint32_t w, uint32_t h, uint8_t depth, uint8_t type, const Bytes& raw,
               const Bytes& palette = {}, uint8_t interlace = 0) {
  Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes ihdr;
  put32(ihdr, w);
  put32(ihdr, h);
  ihdr.insert(ihdr.end(), {depth, type, 0, 0, interlace});
  chunk(out, "IHDR", ihdr);
  if (!palette.empty()) chunk(out, "PLTE", palette);
  uLongf n = compressBound(static_cast<uLong>(raw.size()));
  Bytes z(n);
  compress2(z.data(), &n, raw.data(), static_cast<uLong>(raw.size()), 9);
  z.resize(n);
  // Two IDATs: a reader must join them.
  const Bytes first(z.begin(), z.begin() + long(n / 2)), second(z.begin() + long(n / 2), z.end());
  chunk(out, "IDAT", first);
  chunk(out, "IDAT", second);
  chunk(out, "IEND", {});
  return out;
}

// Filters a row of bytes the way the PNG format defines, against the row above.
Bytes filtered(const Bytes& row, const Bytes& above, uint8_t filter, size_t step) {
  Bytes out = {filter};
  for (size_t i = 0; i < row.size(); ++i) {
    const int a = i >= step ? row[i - step] : 0, b = above[i], c = i >= step ? above[i - step] : 0;
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    const int predictor[5] = {0, a, b, (a + b) / 2, pa <= pb && pa <= pc ? a : pb <= pc ? b : c};
    out.push_back(static_cast<uint8_t>(row[i] - predictor[filter]));
  }
  return out;
}

TEST(PngRead, ReadsBackWhatTheWriterWrote) {
  std::vector<uint32_t> pixels(256 * 256);
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
  const zemtar::Picture p = zemtar::decode_png(zemtar::encode_png(pixels.data(), 256, 256));
  EXPECT_EQ(p.width, 256);
  EXPECT_EQ(p.height, 256);
  EXPECT_EQ(p.pixels, pixels);
}

TEST(PngRead, EveryColourTypeDepthAndFilter) {
  // A 5x3 picture: each row's bytes made from the pixel values, then filtered with filter y+k.
  const struct {
    const char* name;
    uint8_t type, depth;
    size_t bytes_per_pixel_rounded;  // the filter's step
    // the bytes of pixel (x, y) and what it reads as
    Bytes (*bytes)(int x, int y);
    uint32_t (*expected)(int x, int y);
  } rows[] = {
      {"RGB 8", 2, 8, 3,
       [](int x, int y) {
         return Bytes{uint8_t(x * 50), uint8_t(y * 90), uint8_t(x ^ y)};
       },
       [](int x, int y) {
         return uint32_t(x * 50) | uint32_t(y * 90) << 8 | uint32_t(x ^ y) << 16;
       }},
      {"RGBA 8", 6, 8, 4,
       [](int x, int y) {
         return Bytes{uint8_t(x), uint8_t(y), 7, uint8_t(x * y)};
       },
       [](int x, int y) { return uint32_t(x) | uint32_t(y) << 8 | 7u << 16; }},
      {"RGB 16", 2, 16, 6,
       [](int x, int y) { return Bytes{uint8_t(x * 40), 1, uint8_t(y), 2, 200, 3}; },
       [](int x, int y) { return uint32_t(x * 40) | uint32_t(y) << 8 | 200u << 16; }},
      {"grey 8", 0, 8, 1, [](int x, int y) { return Bytes{uint8_t(x * 60 + y)}; },
       [](int x, int y) { return uint32_t(x * 60 + y) * 0x010101u; }},
      {"grey+alpha 8", 4, 8, 2,
       [](int x, int y) {
         return Bytes{uint8_t(x + 9 * y), 0};
       },
       [](int x, int y) { return uint32_t(x + 9 * y) * 0x010101u; }},
  };
  for (const auto& row : rows) {
    for (uint8_t k = 0; k < 5; ++k) {
      SCOPED_TRACE(std::string(row.name) + ", filters from " + std::to_string(k));
      Bytes raw, above(5 * row.bytes_per_pixel_rounded, 0);
      std::vector<uint32_t> expected;
      for (int y = 0; y < 3; ++y) {
        Bytes line;
        for (int x = 0; x < 5; ++x) {
          const Bytes b = row.bytes(x, y);
          line.insert(line.end(), b.begin(), b.end());
          expected.push_back(row.expected(x, y));
        }
        const Bytes f =
            filtered(line, above, static_cast<uint8_t>((y + k) % 5), row.bytes_per_pixel_rounded);
        raw.insert(raw.end(), f.begin(), f.end());
        above = line;
      }
      const zemtar::Picture p = zemtar::decode_png(png_file(5, 3, row.depth, row.type, raw));
      EXPECT_EQ(p.width, 5);
      EXPECT_EQ(p.pixels, expected);
    }
  }
}

TEST(PngRead, PackedGreyAndPalette) {
  // 2-bit grey: 0, 85, 170, 255; a 1-bit palette of two colours; rows padded to the byte.
  const zemtar::Picture grey =
      zemtar::decode_png(png_file(5, 1, 2, 0, {0, 0b00011011, 0b11000000}));
  EXPECT_EQ(grey.pixels, (std::vector<uint32_t>{0, 0x555555, 0xAAAAAA, 0xFFFFFF, 0xFFFFFF}));
  const zemtar::Picture pal =
      zemtar::decode_png(png_file(3, 1, 1, 3, {0, 0b10100000}, {1, 2, 3, 250, 251, 252}));
  EXPECT_EQ(pal.pixels, (std::vector<uint32_t>{0xFCFBFA, 0x030201, 0xFCFBFA}));
}

TEST(PngRead, RefusesWhatIsNoPictureItReads) {
  std::vector<uint32_t> pixels(16 * 16, 0x123456);
  const Bytes good = zemtar::encode_png(pixels.data(), 16, 16);
  auto code_of = [](const Bytes& b) {
    try {
      zemtar::decode_png(b);
      return 0;
    } catch (const zemtar::IoError& e) {
      return e.code();
    }
  };
  using namespace zemtar::io_code;
  EXPECT_EQ(code_of({}), kNotAPng);
  EXPECT_EQ(code_of(Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}), kNotAPng);
  EXPECT_EQ(code_of(png_file(1, 1, 8, 2, {0, 1, 2, 3}, {}, 1)), kPngUnsupported);
  EXPECT_EQ(code_of(png_file(1, 1, 8, 3, {0, 0})), kPngDamaged);  // a palette picture with none
  EXPECT_EQ(code_of(png_file(2, 1, 8, 3, {0, 0, 1}, {1, 2, 3})), kPngDamaged);  // index 1 of 1
  EXPECT_EQ(code_of(png_file(1, 1, 8, 2, {5, 1, 2, 3})), kPngDamaged);          // filter 5
  EXPECT_EQ(code_of(png_file(1, 1, 8, 2, {0, 1, 2})), kPngDamaged);             // a byte short
  EXPECT_EQ(code_of(png_file(1, 1, 3, 2, {0, 1, 2, 3})), kPngDamaged);          // depth 3
  // Every cut of the file, and every bit of it flipped: refused or read, never read wild (the
  // sanitizer builds watch); a flip outside the checks' reach may leave a picture.
  for (size_t cut = 0; cut < good.size(); ++cut)
    EXPECT_NE(code_of(Bytes(good.begin(), good.begin() + long(cut))), 0) << cut;
  int refused = 0;
  for (size_t bit = 64; bit < good.size() * 8; ++bit) {
    Bytes b = good;
    b[bit / 8] ^= static_cast<uint8_t>(1 << bit % 8);
    refused += code_of(b) != 0;
  }
  EXPECT_GT(refused, static_cast<int>(good.size() * 8 - 64) * 9 / 10);
}

// The inflater itself, through PNG files whose chunk checks hold: every byte of a compressed
// stream changed, with the CRC made right again, so that only the stream's own checks stand.
TEST(PngRead, DamagedStreamsBehindGoodChunkChecks) {
  Bytes raw;
  for (int y = 0; y < 8; ++y) {
    raw.push_back(0);
    for (int i = 0; i < 24; ++i) raw.push_back(static_cast<uint8_t>(i * y % 7));
  }
  const Bytes good = png_file(8, 8, 8, 2, raw);
  for (size_t at = 0; at < 40; ++at) {
    for (uint8_t v : {0x00, 0xFF, 0x5A}) {
      // Rebuild with the changed zlib bytes in one IDAT.
      uLongf n = compressBound(static_cast<uLong>(raw.size()));
      Bytes z(n);
      compress2(z.data(), &n, raw.data(), static_cast<uLong>(raw.size()), 9);
      z.resize(n);
      if (at >= z.size()) continue;
      z[at] = v;
      Bytes f(good.begin(), good.begin() + 33);  // signature and IHDR
      chunk(f, "IDAT", z);
      chunk(f, "IEND", {});
      try {
        const zemtar::Picture p = zemtar::decode_png(f);
        EXPECT_EQ(p.pixels.size(), 64u);
      } catch (const zemtar::IoError& e) {
        EXPECT_EQ(e.code(), zemtar::io_code::kPngDamaged) << at;
      }
    }
  }
}

}  // namespace
