#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zemtar {

// 0x00BBGGRR pixels as the bytes of an 8-bit RGB PNG, every row unfiltered, compressed by our
// own deflate: the same bytes from every front end.
std::vector<uint8_t> encode_png(const uint32_t* pixels, int width, int height);

// A chunk of type (four letters) put just before the IEND of a whole PNG.
std::vector<uint8_t> add_png_chunk(std::vector<uint8_t> png, const char* type,
                                   std::span<const uint8_t> data);
// Where the one chunk of type (four letters) lies in a whole PNG: the offset of its length field
// and its whole size. nullopt when the signature, a length or any chunk's check sum is wrong,
// anything follows IEND, or the type is missing or there twice.
struct PngChunkPlace {
  size_t offset;
  size_t size;
};
std::optional<PngChunkPlace> find_png_chunk(std::span<const uint8_t> png, const char* type);

// Writes 0x00BBGGRR pixels as encode_png does, through the atomic writer, which raises
// IoError when the file cannot be written.
void write_png(const std::string& path, const uint32_t* pixels, int width, int height);

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0x00BBGGRR, row by row; transparency is dropped
};

// A PNG file's bytes, of any colour type and bit depth, not interlaced, up to 4096 pixels a
// side. IoError "Not a PNG image" for other bytes, "PNG image is damaged" for a file that is
// cut short or fails its checks, "PNG image of a kind Zemtar does not read" for an interlaced
// one; the path is the caller's to add.
Picture decode_png(const std::vector<uint8_t>& bytes);
// Reads the file (IoError naming it when it cannot be read or decoded).
Picture read_png(const std::string& path);

}  // namespace zemtar
