#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zemtar {

// 0x00BBGGRR pixels as the bytes of an 8-bit RGB PNG (uncompressed deflate: exact, no zlib).
std::vector<uint8_t> encode_png(const uint32_t* pixels, int width, int height);

// Writes 0x00BBGGRR pixels as an 8-bit RGB PNG (uncompressed deflate: exact, no zlib).
// Returns false when the file cannot be written.
bool write_png(const std::string& path, const uint32_t* pixels, int width, int height);

}  // namespace zemtar
