#pragma once

#include <cstdint>
#include <string>

namespace zemtar {

// Writes 0x00BBGGRR pixels as an 8-bit RGB PNG (uncompressed deflate: exact, no zlib).
// Returns false when the file cannot be written.
bool write_png(const std::string& path, const uint32_t* pixels, int width, int height);

}  // namespace zemtar
