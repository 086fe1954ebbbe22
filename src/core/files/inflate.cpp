/*
 * Expands a zlib stream in memory. After the two header bytes pass their checks, a bit reader
 * walks the deflate blocks one by one, and each block appends to a single output buffer that later
 * blocks may copy from. Compressed blocks first get a pair of Huffman tables, either constant or
 * read from the stream, and then share one decoding loop. A failure anywhere returns false or -1
 * up the chain and ends as an empty optional, so partial output is not handed out. The Adler-32 is
 * compared last, at the byte where the block reader stopped.
 */
#include "inflate.h"

#include <array>

namespace zemtar {

namespace {

constexpr int kMaxBits = 15;

// Canonical Huffman codes by length: how many codes each length has, and the symbols in
// code order.
struct Huffman {
  // Indexed by code length. count[0] holds the symbols that have no code, and decode() starts at
  // length 1, so it does not read it.
  std::array<uint16_t, kMaxBits + 1> count{};
  std::array<uint16_t, 320> symbol{};
};

class Inflater {
 public:
  Inflater(const uint8_t* data, size_t size, size_t max_size)
      : in_(data), size_(size), max_(max_size) {}

  // Runs blocks until one carries the last-block bit. With a first byte of 0x05, the lowest bit
  // gives last = 1 and the next two give type 2, a dynamic block.
  bool run() {
    bool last = false;
    while (!last) {
      if (!bits(1, last)) return false;
      uint32_t type = 0;
      if (!bits(2, type)) return false;
      bool ok = false;
      switch (type) {
        case 0: ok = stored(); break;
        case 1: ok = fixed(); break;
        case 2: ok = dynamic(); break;
        default: return false;
      }
      if (!ok) return false;
    }
    return true;
  }
  std::vector<uint8_t>& output() { return out_; }
  // Where the stream's last whole byte ends.
  size_t position() const { return at_; }

 private:
  // Takes n bits, lowest bit of each byte first, and the first bit read becomes bit 0 of value. n
  // = 0 gives 0 and consumes nothing, which the zero entries in the extra-bit tables rely on.
  bool bits(int n, uint32_t& value) {
    value = 0;
    for (int i = 0; i < n; ++i) {
      if (bit_count_ == 0) {
        if (at_ >= size_) return false;
        bit_buffer_ = in_[at_++];
        bit_count_ = 8;
      }
      value |= static_cast<uint32_t>(bit_buffer_ & 1) << i;
      bit_buffer_ >>= 1;
      --bit_count_;
    }
    return true;
  }
  bool bits(int n, bool& value) {
    uint32_t v = 0;
    if (!bits(n, v)) return false;
    value = v != 0;
    return true;
  }

  // Copies an uncompressed block. Its length comes with its ones' complement, so a length of 5
  // must read 05 00 FA FF. All three limits are tested before the insert, so neither the input nor
  // max_ is overrun.
  bool stored() {
    bit_count_ = 0;  // to the byte boundary
    if (size_ - at_ < 4) return false;
    const uint32_t len = in_[at_] | in_[at_ + 1] << 8;
    const uint32_t nlen = in_[at_ + 2] | in_[at_ + 3] << 8;
    at_ += 4;
    if ((len ^ 0xFFFF) != nlen || size_ - at_ < len || max_ - out_.size() < len) return false;
    out_.insert(out_.end(), in_ + at_, in_ + at_ + len);
    at_ += len;
    return true;
  }

  // Builds the code from the lengths; false for a set of lengths that is no code (too many
  // codes of a length). An incomplete code is allowed, as zlib allows one for a single
  // distance; a symbol outside it fails when it is decoded.
  static bool build(Huffman& h, const uint8_t* lengths, int n) {
    // dynamic() passes lengths of at most 15, which keeps this index inside count.
    h.count.fill(0);
    for (int s = 0; s < n; ++s) ++h.count[lengths[s]];
    if (h.count[0] == n) return true;
    int left = 1;
    for (int len = 1; len <= kMaxBits; ++len) {
      // left is the number of codes still free at this length; each further bit doubles it. Three
      // codes of length 1 give 2 - 3 = -1 and are refused.
      left = left * 2 - h.count[len];
      if (left < 0) return false;
    }
    std::array<uint16_t, kMaxBits + 1> offset{};
    // Each length's symbols start where those of the shorter length end. Filling in symbol order
    // then gives the order canonical codes are assigned in.
    for (int len = 1; len < kMaxBits; ++len) offset[len + 1] = offset[len] + h.count[len];
    for (int s = 0; s < n; ++s)
      if (lengths[s]) h.symbol[offset[lengths[s]]++] = static_cast<uint16_t>(s);
    return true;
  }

  // -1 when the input ends or the bits are no code.
  int decode(const Huffman& h) {
    int code = 0, first = 0, index = 0;
    for (int len = 1; len <= kMaxBits; ++len) {
      uint32_t b = 0;
      if (!bits(1, b)) return -1;
      code |= static_cast<int>(b);
      const int count = h.count[len];
      if (code - count < first) return h.symbol[index + (code - first)];
      index += count;
      first += count;
      first <<= 1;
      code <<= 1;
    }
    return -1;
  }

  // Decodes literals and copies until symbol 256. A copy is a base plus extra bits: symbol 266 is
  // entry 9, so base 13 and one extra bit give length 13 or 14.
  bool codes(const Huffman& lengths, const Huffman& distances) {
    static constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                 15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    static constexpr uint16_t kDistanceBase[30] = {
        1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
        193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    static constexpr uint8_t kDistanceExtra[30] = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                   4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                   9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
    for (;;) {
      const int symbol = decode(lengths);
      if (symbol < 0) return false;
      if (symbol < 256) {
        if (out_.size() >= max_) return false;
        out_.push_back(static_cast<uint8_t>(symbol));
        continue;
      }
      if (symbol == 256) return true;
      const int l = symbol - 257;
      if (l >= 29) return false;
      uint32_t extra = 0;
      if (!bits(kLengthExtra[l], extra)) return false;
      const size_t length = kLengthBase[l] + extra;
      const int d = decode(distances);
      if (d < 0 || d >= 30) return false;
      if (!bits(kDistanceExtra[d], extra)) return false;
      const size_t distance = kDistanceBase[d] + extra;
      // out_ never grows past max_, so the subtraction cannot wrap. A distance may reach into
      // earlier blocks but not before the first byte of output.
      if (distance > out_.size() || max_ - out_.size() < length) return false;
      // Byte by byte: a copy may overlap what it writes.
      for (size_t i = 0; i < length; ++i) out_.push_back(out_[out_.size() - distance]);
    }
  }

  bool fixed() {
    // Built once, on the first fixed block. Only 30 of the 32 five-bit distance codes are
    // assigned, so the other two make decode() return -1.
    static const auto tables = [] {
      std::array<Huffman, 2> t;
      uint8_t lengths[288];
      for (int s = 0; s < 288; ++s) lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
      build(t[0], lengths, 288);
      for (int s = 0; s < 30; ++s) lengths[s] = 5;
      build(t[1], lengths, 30);
      return t;
    }();
    return codes(tables[0], tables[1]);
  }

  bool dynamic() {
    uint32_t nlen = 0, ndist = 0, ncode = 0;
    if (!bits(5, nlen) || !bits(5, ndist) || !bits(4, ncode)) return false;
    nlen += 257;
    ndist += 1;
    ncode += 4;
    if (nlen > 286 || ndist > 30) return false;
    static constexpr uint8_t kOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                           11, 4,  12, 3, 13, 2, 14, 1, 15};
    uint8_t lengths[320] = {};
    for (uint32_t i = 0; i < ncode; ++i) {
      uint32_t v = 0;
      if (!bits(3, v)) return false;
      // The lengths arrive in kOrder's order, and those not sent stay 0, meaning unused.
      lengths[kOrder[i]] = static_cast<uint8_t>(v);
    }
    Huffman code_lengths;
    if (!build(code_lengths, lengths, 19)) return false;
    uint32_t index = 0;
    // Literal and distance lengths form one run, so a repeat may cross from the first table into
    // the second. Writing over the 19 lengths above is harmless, because code_lengths is already
    // built from them.
    while (index < nlen + ndist) {
      const int symbol = decode(code_lengths);
      if (symbol < 0) return false;
      if (symbol < 16) {
        lengths[index++] = static_cast<uint8_t>(symbol);
        continue;
      }
      uint8_t value = 0;
      uint32_t repeat = 0;
      if (symbol == 16) {
        if (index == 0) return false;
        value = lengths[index - 1];
        if (!bits(2, repeat)) return false;
        repeat += 3;
      } else if (symbol == 17) {
        if (!bits(3, repeat)) return false;
        repeat += 3;
      } else {
        if (!bits(7, repeat)) return false;
        repeat += 11;
      }
      if (index + repeat > nlen + ndist) return false;
      while (repeat--) lengths[index++] = value;
    }
    if (lengths[256] == 0) return false;  // no end of block
    Huffman literal, distance;
    if (!build(literal, lengths, static_cast<int>(nlen)) ||
        !build(distance, lengths + nlen, static_cast<int>(ndist)))
      return false;
    return codes(literal, distance);
  }

  const uint8_t* in_;
  size_t size_;
  size_t max_;
  // Next byte to load, already past the one in bit_buffer_. It never exceeds size_, so size_ - at_
  // cannot wrap.
  size_t at_ = 0;
  uint32_t bit_buffer_ = 0;
  int bit_count_ = 0;
  std::vector<uint8_t> out_;
};

}  // namespace

std::optional<std::vector<uint8_t>> zlib_decompress(const uint8_t* data, size_t size,
                                                    size_t max_size) {
  // The header: deflate with a window of at most 32 KiB, no preset dictionary, its check.
  if (size < 6 || (data[0] & 0x0F) != 8 || (data[0] >> 4) > 7 || (data[1] & 0x20) ||
      ((data[0] << 8) | data[1]) % 31 != 0)
    return std::nullopt;
  // The inflater is also given the four checksum bytes; position() then tells where they begin.
  // For header bytes 78 9C, the check above sees 30876 = 31 x 996.
  Inflater inflater(data + 2, size - 2, max_size);
  if (!inflater.run()) return std::nullopt;
  const size_t end = 2 + inflater.position();
  if (size - end < 4) return std::nullopt;
  std::vector<uint8_t>& out = inflater.output();
  uint32_t a = 1, b = 0;
  for (uint8_t byte : out) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  const uint32_t adler = uint32_t(data[end]) << 24 | uint32_t(data[end + 1]) << 16 |
                         uint32_t(data[end + 2]) << 8 | data[end + 3];
  if (adler != (b << 16 | a)) return std::nullopt;
  return std::move(out);
}

}  // namespace zemtar
