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
// The chunks of a PNG in order, IEND last; nullopt when the signature, a length or a check sum
// is wrong, or anything follows IEND.
struct PngChunk {
  std::string type;
  std::span<const uint8_t> data;
  size_t offset;  // of its length field in the file
  size_t size;    // of the whole chunk: length, type, data and check sum
};
std::optional<std::vector<PngChunk>> read_png_chunks(std::span<const uint8_t> png);

// Writes 0x00BBGGRR pixels as encode_png does, through the atomic writer, which raises
// IoError when the file cannot be written.
void write_png(const std::string& path, const uint32_t* pixels, int width, int height);

}  // namespace zemtar
