/*
 * Compresses a byte buffer into a zlib stream. An encoder walks the input once, finds earlier
 * copies of the coming bytes through hash chains, and queues literals and matches as tokens. When
 * enough tokens are queued, or the input ends, the block is priced in three forms (stored, fixed
 * codes, codes built for the block) and the cheapest goes through the bit writer straight into the
 * output vector. The bit writer carries its unfinished byte from block to block, so blocks must be
 * written in order, and only the alignment after the last one lets the checksum follow as whole
 * bytes.
 */
#include "deflate.h"

#include <algorithm>
#include <array>

namespace zemtar {

namespace {

constexpr int kWindow = 32768;
constexpr int kMinMatch = 3;
constexpr int kMaxMatch = 258;
// How many earlier places with the same three bytes a match is looked for at; more finds little
// on pictures and costs time on noise.
constexpr int kMaxChain = 128;
// A match this long is taken without looking one byte further for a longer one.
constexpr int kGoodEnough = 64;
constexpr size_t kBlockTokens = 1u << 15;
constexpr int kHashBits = 15;

// 256 byte values, the end-of-block symbol and 29 length codes.
constexpr int kLitLenCodes = 286;
constexpr int kDistCodes = 30;
constexpr int kEndOfBlock = 256;

// Entry k belongs to symbol 257 + k and gives the shortest length it covers; the extra bits add to
// it. Length 20 falls under base 19 (k = 12), so it is symbol 269 with extra value 1 in 2 bits.
constexpr std::array<uint16_t, 29> kLengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                  15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                  67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<uint16_t, 30> kDistBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<uint8_t, 30> kDistExtra = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order the code-length code's lengths are sent in.
constexpr std::array<uint8_t, 19> kCodeLengthOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                      11, 4,  12, 3, 13, 2, 14, 1, 15};

// The last base not above the length. 258 gets the final entry, which needs no extra bits, though
// 227 plus 31 would reach it too. Lengths below 3 have no code and must not come here.
int length_code(int length) {
  const auto* at = std::upper_bound(kLengthBase.begin(), kLengthBase.end(), length);
  return int(at - kLengthBase.begin()) - 1;
}

int dist_code(int dist) {
  const auto* at = std::upper_bound(kDistBase.begin(), kDistBase.end(), dist);
  return int(at - kDistBase.begin()) - 1;
}

// A literal (length 0) or a match.
struct Token {
  uint16_t length;
  uint16_t value;  // the byte, or the distance
};

// Between calls fewer than 8 bits wait in acc_, so a put of up to 32 bits cannot overflow it. A
// value must have no bits set above its stated width, or they would be mixed into what is written
// next.
class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
  // Values go in from their lowest bit, as deflate reads them.
  void put(uint32_t value, int bits) {
    acc_ |= uint64_t(value) << count_;
    count_ += bits;
    while (count_ >= 8) {
      out_.push_back(uint8_t(acc_));
      acc_ >>= 8;
      count_ -= 8;
    }
  }
  void align() {
    if (count_ > 0) put(0, 8 - count_);
  }
  int pending_bits() const { return count_; }

 private:
  std::vector<uint8_t>& out_;
  uint64_t acc_ = 0;
  int count_ = 0;
};

// Code lengths of at most `limit` bits for the frequencies. Ties break by symbol, so the result
// depends on nothing but the counts. Fewer than two symbols in use get two, as decoders expect
// a complete code.
std::vector<uint8_t> code_lengths(std::vector<uint32_t> freq, int limit) {
  // freq is taken by value because the counts are changed below, both by the fillers and by the
  // flattening.
  const int n = int(freq.size());
  int used = int(std::count_if(freq.begin(), freq.end(), [](uint32_t f) { return f > 0; }));
  for (int s = 0; used < 2 && s < n; ++s)
    if (freq[s] == 0) {
      freq[s] = 1;
      ++used;
    }
  std::vector<uint8_t> lengths(n, 0);
  for (;;) {
    std::vector<int> leaves;
    for (int s = 0; s < n; ++s)
      if (freq[s] > 0) leaves.push_back(s);
    std::stable_sort(leaves.begin(), leaves.end(), [&](int a, int b) { return freq[a] < freq[b]; });
    // Two queues: the sorted leaves, and the internal nodes in the order they are made (which
    // is also by weight). Nodes 0..m-1 are leaves, m.. internal.
    const int m = int(leaves.size());
    std::vector<uint64_t> weight(2 * m);
    std::vector<int> parent(2 * m, -1);
    for (int i = 0; i < m; ++i) weight[i] = freq[leaves[i]];
    int next_leaf = 0, next_node = m, made = m;
    auto take = [&] {
      // On equal weights the leaf goes first, which keeps the tree shallower. The test for an
      // empty node queue must come before weight[next_node] is read, as that node is not made yet.
      if (next_leaf < m && (next_node == made || weight[next_leaf] <= weight[next_node]))
        return next_leaf++;
      return next_node++;
    };
    while (made < 2 * m - 1) {
      const int a = take(), b = take();
      weight[made] = weight[a] + weight[b];
      parent[a] = parent[b] = made;
      ++made;
    }
    std::vector<int> depth(2 * m, 0);
    int longest = 0;
    // A parent is made after its children and so has the higher index; going downwards, its depth
    // is known before theirs. The root, 2m - 2, keeps depth 0.
    for (int i = 2 * m - 2; i >= 0; --i) {
      if (parent[i] >= 0) depth[i] = depth[parent[i]] + 1;
      if (i < m) longest = std::max(longest, depth[i]);
    }
    // Halving rounds up, so a used symbol never drops to zero and loses its code (5 becomes 3, 1
    // stays 1). The loop ends because at all ones even 286 symbols need only 9 bits, and the 19
    // code-length symbols only 5.
    if (longest <= limit) {
      for (int i = 0; i < m; ++i) lengths[leaves[i]] = uint8_t(depth[i]);
      return lengths;
    }
    // Too deep: flatten the counts and build again; all ones give a balanced tree.
    for (uint32_t& f : freq)
      if (f > 0) f = (f + 1) / 2;
  }
}

// Canonical codes for the lengths, bit-reversed for writing from the lowest bit.
std::vector<uint16_t> canonical_codes(const std::vector<uint8_t>& lengths) {
  std::array<int, 16> count{};
  for (uint8_t l : lengths) ++count[l];
  // Unused symbols have length 0 and must not take up code space, or the first code of each length
  // would be shifted.
  count[0] = 0;
  std::array<int, 16> next{};
  // The first code of each length follows from the shorter ones. Lengths {2, 1, 3, 3} give first
  // codes 0, 2 and 6 for 1, 2 and 3 bits, hence the codes 10, 0, 110 and 111 before the reversal.
  for (int bits = 1, code = 0; bits < 16; ++bits) {
    code = (code + count[bits - 1]) << 1;
    next[bits] = code;
  }
  std::vector<uint16_t> codes(lengths.size(), 0);
  for (size_t s = 0; s < lengths.size(); ++s) {
    const int l = lengths[s];
    if (l == 0) continue;
    int code = next[l]++, reversed = 0;
    for (int i = 0; i < l; ++i, code >>= 1) reversed = reversed << 1 | (code & 1);
    codes[s] = uint16_t(reversed);
  }
  return codes;
}

struct Tables {
  std::vector<uint8_t> lit_len, dist;
};

// Symbols 286 and 287 never occur in the data but must be counted: without them the 9-bit codes
// would start at 396 instead of 400.
Tables fixed_tables() {
  Tables t{std::vector<uint8_t>(288), std::vector<uint8_t>(32, 5)};
  for (int s = 0; s < 288; ++s) t.lit_len[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
  return t;
}

// The run-length form of the two tables' lengths: code-length symbols, each with its extra bits.
struct LengthSymbol {
  uint8_t symbol;
  uint8_t extra;
};

// Symbol 18 stands for 11 to 138 zeros, 17 for 3 to 10 zeros, and 16 repeats the previous length 3
// to 6 times, so a nonzero length is sent once before it. Eight fives become 5, 16 (six more), 5.
// Runs too short for a repeat are written out one by one.
std::vector<LengthSymbol> run_lengths(const std::vector<uint8_t>& lengths) {
  std::vector<LengthSymbol> out;
  for (size_t i = 0; i < lengths.size();) {
    const uint8_t l = lengths[i];
    size_t run = 1;
    while (i + run < lengths.size() && lengths[i + run] == l) ++run;
    i += run;
    if (l == 0) {
      while (run >= 11) {
        const size_t r = std::min<size_t>(run, 138);
        out.push_back({18, uint8_t(r - 11)});
        run -= r;
      }
      if (run >= 3) {
        out.push_back({17, uint8_t(run - 3)});
        run = 0;
      }
    } else {
      out.push_back({l, 0});
      --run;
      while (run >= 3) {
        const size_t r = std::min<size_t>(run, 6);
        out.push_back({16, uint8_t(r - 3)});
        run -= r;
      }
    }
    for (; run > 0; --run) out.push_back({l, 0});
  }
  return out;
}

int extra_bits_of_length_symbol(int symbol) {
  return symbol == 16 ? 2 : symbol == 17 ? 3 : symbol == 18 ? 7 : 0;
}

class Encoder {
 public:
  Encoder(const uint8_t* data, size_t size, std::vector<uint8_t>& out)
      : data_(data), size_(size), bits_(out), head_(size_t(1) << kHashBits, -1), prev_(kWindow) {}

  // Matching is lazy: a match found at i - 1 is held in pending until the one at i is known, and
  // is used only if that one is not longer. Every position is inserted exactly once and in order,
  // which the chains rely on.
  void run() {
    tokens_.reserve(kBlockTokens);
    size_t i = 0, block_start = 0;
    Match pending{};
    auto flush_if_full = [&](size_t end) {
      if (tokens_.size() < kBlockTokens) return;
      write_block(block_start, end, false);
      block_start = end;
    };
    while (i < size_) {
      // The search must come before the insert, or position i would find itself at distance 0 and
      // overwrite the slot of the position exactly one window back.
      const Match m = find(i);
      insert(i);
      if (pending.length) {
        // One byte later was better: the byte before goes as a literal.
        if (m.length > pending.length) {
          literal(i - 1);
          pending = m;
          // The block ends at i, not after the pending match, whose token is not queued yet and
          // goes into the next block.
          flush_if_full(i);
          ++i;
          continue;
        }
        const size_t from = i - 1, end = from + pending.length;
        tokens_.push_back({uint16_t(pending.length), uint16_t(pending.dist)});
        // Positions i - 1 and i are already in the chains, so only the rest of the match is added.
        for (size_t k = i + 1; k < end; ++k) insert(k);
        pending = {};
        i = end;
        flush_if_full(i);
        continue;
      }
      if (m.length >= kGoodEnough) {
        tokens_.push_back({uint16_t(m.length), uint16_t(m.dist)});
        for (size_t k = i + 1; k < i + m.length; ++k) insert(k);
        i += m.length;
      } else if (m.length >= kMinMatch) {
        // No match can be left pending at the end of the input: it covers at least 3 bytes, so i +
        // 1 is still inside the data and the next turn settles it.
        pending = m;
        ++i;
        continue;
      } else {
        literal(i);
        ++i;
      }
      flush_if_full(i);
    }
    // Runs even with no tokens queued, for empty input or when the last full block ended exactly
    // at the end, since the stream needs a block marked as last.
    write_block(block_start, size_, true);
    bits_.align();
  }

 private:
  struct Match {
    int length = 0;
    int dist = 0;
  };

  // Different byte triples may share a hash; that costs only time, as find() compares the bytes
  // themselves.
  uint32_t hash(size_t i) const {
    return (uint32_t(data_[i]) << 10 ^ uint32_t(data_[i + 1]) << 5 ^ data_[i + 2]) &
           ((1u << kHashBits) - 1);
  }

  void insert(size_t i) {
    if (i + kMinMatch > size_) return;
    const uint32_t h = hash(i);
    prev_[i % kWindow] = head_[h];
    head_[h] = int32_t(i);
  }

  Match find(size_t i) const {
    Match best;
    if (i + kMinMatch > size_) return best;
    const int limit = int(std::min<size_t>(kMaxMatch, size_ - i));
    int32_t at = head_[hash(i)];
    for (int chain = kMaxChain; at >= 0 && chain > 0; --chain) {
      const size_t dist = i - size_t(at);
      // Chains run from newer to older positions, so once one lies outside the window the rest do
      // too.
      if (dist > size_t(kWindow)) break;
      const uint8_t* a = data_ + at;
      const uint8_t* b = data_ + i;
      // A longer match must also agree at this byte, so one comparison rejects most candidates.
      // The index stays in the data because best.length is below limit here.
      if (a[best.length] == b[best.length]) {
        // The copy may run into the bytes being matched: ten equal bytes become one literal and a
        // match of length 9 at distance 1.
        int n = 0;
        while (n < limit && a[n] == b[n]) ++n;
        if (n > best.length && n >= kMinMatch) {
          best = {n, int(dist)};
          if (n == limit) break;
        }
      }
      const int32_t next = prev_[size_t(at) % kWindow];
      if (next >= at) break;
      at = next;
    }
    return best;
  }

  void literal(size_t i) { tokens_.push_back({0, data_[i]}); }

  void write_block(size_t from, size_t to, bool last) {
    std::vector<uint32_t> lit_freq(kLitLenCodes, 0), dist_freq(kDistCodes, 0);
    for (const Token& t : tokens_) {
      if (t.length == 0) {
        ++lit_freq[t.value];
      } else {
        ++lit_freq[257 + length_code(t.length)];
        ++dist_freq[dist_code(t.value)];
      }
    }
    // No token stands for the end of the block, yet it needs a code, as write_tokens() sends it
    // once.
    lit_freq[kEndOfBlock] = 1;

    Tables dynamic{code_lengths(lit_freq, 15), code_lengths(dist_freq, 15)};
    int hlit = kLitLenCodes, hdist = kDistCodes;
    while (hlit > 257 && dynamic.lit_len[hlit - 1] == 0) --hlit;
    while (hdist > 1 && dynamic.dist[hdist - 1] == 0) --hdist;
    std::vector<uint8_t> both(dynamic.lit_len.begin(), dynamic.lit_len.begin() + hlit);
    // Both tables are joined before run-length coding, so a run may cross from one into the other.
    both.insert(both.end(), dynamic.dist.begin(), dynamic.dist.begin() + hdist);
    const std::vector<LengthSymbol> header = run_lengths(both);
    std::vector<uint32_t> cl_freq(19, 0);
    for (const LengthSymbol& s : header) ++cl_freq[s.symbol];
    // These lengths are sent in 3 bits each, hence the limit of 7.
    const std::vector<uint8_t> cl_lengths = code_lengths(cl_freq, 7);
    int hclen = 19;
    while (hclen > 4 && cl_lengths[kCodeLengthOrder[hclen - 1]] == 0) --hclen;

    uint64_t dynamic_bits = 3 + 5 + 5 + 4 + 3 * uint64_t(hclen);
    for (const LengthSymbol& s : header)
      dynamic_bits += cl_lengths[s.symbol] + extra_bits_of_length_symbol(s.symbol);
    const Tables fixed = fixed_tables();
    dynamic_bits += data_bits(dynamic);
    const uint64_t fixed_bits = 3 + data_bits(fixed);
    // Stored: each block of up to 65535 bytes has its header, is aligned, and has its lengths.
    const size_t bytes = to - from;
    const size_t stored_blocks = std::max<size_t>(1, (bytes + 65534) / 65535);
    // The padding depends on the bits already waiting: with 6 waiting, the 3 header bits leave 1
    // in a new byte and 7 are padded. Later stored parts start on a byte boundary and pad 5.
    const int first_pad = (8 - (bits_.pending_bits() + 3) % 8) % 8;
    const uint64_t stored_bits = first_pad + 5 * uint64_t(stored_blocks - 1) +
                                 (3 + 32) * uint64_t(stored_blocks) + 8 * uint64_t(bytes);

    if (stored_bits < fixed_bits && stored_bits < dynamic_bits) {
      write_stored(from, to, last);
    } else if (fixed_bits <= dynamic_bits) {
      bits_.put(last ? 1 : 0, 1);
      bits_.put(1, 2);
      write_tokens(fixed);
    } else {
      bits_.put(last ? 1 : 0, 1);
      bits_.put(2, 2);
      bits_.put(uint32_t(hlit - 257), 5);
      bits_.put(uint32_t(hdist - 1), 5);
      bits_.put(uint32_t(hclen - 4), 4);
      for (int k = 0; k < hclen; ++k) bits_.put(cl_lengths[kCodeLengthOrder[k]], 3);
      const std::vector<uint16_t> cl_codes = canonical_codes(cl_lengths);
      for (const LengthSymbol& s : header) {
        bits_.put(cl_codes[s.symbol], cl_lengths[s.symbol]);
        if (const int extra = extra_bits_of_length_symbol(s.symbol)) bits_.put(s.extra, extra);
      }
      write_tokens(dynamic);
    }
    tokens_.clear();
  }

  // Must count exactly what write_tokens() writes, end-of-block code included, for the choice of
  // form to be right.
  uint64_t data_bits(const Tables& t) const {
    uint64_t bits = t.lit_len[kEndOfBlock];
    for (const Token& k : tokens_) {
      if (k.length == 0) {
        bits += t.lit_len[k.value];
      } else {
        const int lc = length_code(k.length), dc = dist_code(k.value);
        bits += t.lit_len[257 + lc] + kLengthExtra[lc] + t.dist[dc] + kDistExtra[dc];
      }
    }
    return bits;
  }

  void write_tokens(const Tables& t) {
    const std::vector<uint16_t> lit = canonical_codes(t.lit_len), dist = canonical_codes(t.dist);
    for (const Token& k : tokens_) {
      if (k.length == 0) {
        bits_.put(lit[k.value], t.lit_len[k.value]);
        continue;
      }
      const int lc = length_code(k.length), dc = dist_code(k.value);
      bits_.put(lit[257 + lc], t.lit_len[257 + lc]);
      bits_.put(uint32_t(k.length - kLengthBase[lc]), kLengthExtra[lc]);
      bits_.put(dist[dc], t.dist[dc]);
      bits_.put(uint32_t(k.value - kDistBase[dc]), kDistExtra[dc]);
    }
    bits_.put(lit[kEndOfBlock], t.lit_len[kEndOfBlock]);
  }

  void write_stored(size_t from, size_t to, bool last) {
    // The body runs once even for an empty range. Only the part that reaches the end of the last
    // block carries the final flag.
    do {
      const size_t n = std::min<size_t>(65535, to - from);
      const bool final_part = last && from + n == to;
      bits_.put(final_part ? 1 : 0, 1);
      bits_.put(0, 2);
      bits_.align();
      bits_.put(uint32_t(n), 16);
      bits_.put(uint32_t(~n & 0xFFFF), 16);
      for (size_t k = 0; k < n; ++k) bits_.put(data_[from + k], 8);
      from += n;
    } while (from < to);
  }

  const uint8_t* data_;
  size_t size_;
  BitWriter bits_;
  std::vector<int32_t> head_;
  std::vector<int32_t> prev_;
  std::vector<Token> tokens_;
};

// For the single byte 97 both sums become 98, giving 0x00620062; no input gives 1.
uint32_t adler32(const uint8_t* data, size_t size) {
  uint32_t a = 1, b = 0;
  for (size_t i = 0; i < size; ++i) {
    a = (a + data[i]) % 65521;
    b = (b + a) % 65521;
  }
  return b << 16 | a;
}

}  // namespace

std::vector<uint8_t> zlib_compress(const uint8_t* data, size_t size) {
  // 32 KiB window, deflate; the check bits make the header a multiple of 31.
  std::vector<uint8_t> out = {0x78, 0x9C};
  {
    Encoder encoder(data, size, out);
    encoder.run();
  }
  // The checksum covers the uncompressed input and goes out highest byte first, unlike the values
  // inside the deflate data.
  const uint32_t check = adler32(data, size);
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(check >> shift));
  return out;
}

}  // namespace zemtar
