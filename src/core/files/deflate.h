#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zemtar {

// A zlib stream of the bytes: LZ77 matches over a 32 KiB window, then per block the smallest of
// dynamic Huffman codes, the fixed codes or stored bytes. Our own encoder rather than zlib, so
// that the window, zemtar-headless and the page (which has no zlib) write the same bytes.
std::vector<uint8_t> zlib_compress(const uint8_t* data, size_t size);

}  // namespace zemtar
