#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zemtar {

// 0x00BBGGRR pixels as the bytes of an 8-bit RGB PNG, every row unfiltered, compressed by our
// own deflate: the same bytes from every front end.
std::vector<uint8_t> encode_png(const uint32_t* pixels, int width, int height);

// Writes 0x00BBGGRR pixels as encode_png does, through the atomic writer, which raises
// IoError when the file cannot be written.
void write_png(const std::string& path, const uint32_t* pixels, int width, int height);

}  // namespace zemtar
