#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace zemtar {

// The bytes of a zlib stream (deflate's stored, fixed and dynamic blocks, the Adler-32 at the
// end checked), or nothing when the stream is damaged, ends early or would give more than
// max_size bytes. Reads what a user hands the runner, so every length and code is checked.
std::optional<std::vector<uint8_t>> zlib_decompress(const uint8_t* data, size_t size,
                                                    size_t max_size);

}  // namespace zemtar
