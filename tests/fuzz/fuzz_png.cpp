// The PNG reader on arbitrary bytes, and on the same bytes with every chunk's CRC made right,
// so that the inflater and the filters are reached. The oracle: a refusal is one of the
// reader's three errors; a picture has its stated size and 24-bit pixels.
#include <cstdint>
#include <vector>

#include "core/base/io_error.h"
#include "core/files/png.h"
#include "fuzz_support.h"

namespace {

uint32_t crc32(const uint8_t* data, size_t n) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
  }
  return ~crc;
}

void check(const std::vector<uint8_t>& bytes) {
  try {
    const zemtar::Picture p = zemtar::decode_png(bytes);
    FUZZ_CHECK(p.width >= 1 && p.width <= 4096 && p.height >= 1 && p.height <= 4096, "%dx%d",
               p.width, p.height);
    FUZZ_CHECK(p.pixels.size() == static_cast<size_t>(p.width) * p.height, "%zu pixels",
               p.pixels.size());
    for (uint32_t c : p.pixels) FUZZ_CHECK(c <= 0xFFFFFF, "pixel %08X", c);
  } catch (const zemtar::IoError& e) {
    using namespace zemtar::io_code;
    FUZZ_CHECK(e.code() == kNotAPng || e.code() == kPngDamaged || e.code() == kPngUnsupported,
               "code %d: %s", e.code(), e.what());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  check(bytes);
  for (size_t at = 8; at + 12 <= bytes.size();) {
    const uint32_t length = uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 |
                            uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
    if (length > bytes.size() - at - 12) break;
    const uint32_t crc = crc32(&bytes[at + 4], length + 4);
    for (int k = 0; k < 4; ++k)
      bytes[at + 8 + length + k] = static_cast<uint8_t>(crc >> (24 - 8 * k));
    at += 12 + length;
  }
  check(bytes);
  return 0;
}
