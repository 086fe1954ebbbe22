#include "history.h"

#include <algorithm>
#include <cstring>

namespace zemtar {

namespace {

void put_varint(std::vector<uint8_t>& out, size_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<uint8_t>(v | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<uint8_t>(v));
}

bool get_varint(std::span<const uint8_t> code, size_t& at, size_t& v) {
  v = 0;
  for (int shift = 0; shift < 63; shift += 7) {
    if (at >= code.size()) return false;
    const uint8_t byte = code[at++];
    v |= static_cast<size_t>(byte & 0x7F) << shift;
    if (!(byte & 0x80)) return true;
  }
  return false;
}

// Eight bytes at a time: byte pointers may alias, which keeps a byte loop from vectorising.
void xor_into(uint8_t* out, const uint8_t* in, size_t n) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t a, b;
    std::memcpy(&a, out + i, 8);
    std::memcpy(&b, in + i, 8);
    a ^= b;
    std::memcpy(out + i, &a, 8);
  }
  for (; i < n; ++i) out[i] ^= in[i];
}

// Zero runs shorter than this cost more as a pair than as literals.
constexpr size_t kMinZeroRun = 4;

template <bool kXor>
bool decode(std::span<const uint8_t> code, std::span<uint8_t> out) {
  size_t at = 0, pos = 0;
  while (at < code.size()) {
    size_t zeros = 0, literals = 0;
    if (!get_varint(code, at, zeros) || !get_varint(code, at, literals)) return false;
    if (zeros > out.size() - pos) return false;
    if (!kXor) std::memset(out.data() + pos, 0, zeros);
    pos += zeros;
    if (literals > out.size() - pos || literals > code.size() - at) return false;
    if (kXor) {
      for (size_t i = 0; i < literals; ++i) out[pos + i] ^= code[at + i];
    } else {
      std::memcpy(out.data() + pos, code.data() + at, literals);
    }
    pos += literals;
    at += literals;
  }
  return pos == out.size();
}

}  // namespace

std::vector<uint8_t> encode_zero_runs(std::span<const uint8_t> bytes) {
  std::vector<uint8_t> out;
  const size_t n = bytes.size();
  size_t pos = 0;
  while (pos < n) {
    size_t z = pos;
    // Eight bytes at a time over the long runs of zeros a difference is made of.
    while (z + 8 <= n) {
      uint64_t w;
      std::memcpy(&w, bytes.data() + z, 8);
      if (w != 0) break;
      z += 8;
    }
    while (z < n && bytes[z] == 0) ++z;
    // Literals run on to the next zero run worth a pair of its own.
    size_t end = z;
    while (end < n) {
      if (bytes[end] != 0) {
        ++end;
        continue;
      }
      size_t run = end;
      while (run < n && bytes[run] == 0 && run - end < kMinZeroRun) ++run;
      if (run - end >= kMinZeroRun) break;
      end = run;
    }
    put_varint(out, z - pos);
    put_varint(out, end - z);
    out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(z),
               bytes.begin() + static_cast<std::ptrdiff_t>(end));
    pos = end;
  }
  return out;
}

bool decode_zero_runs(std::span<const uint8_t> code, std::span<uint8_t> out) {
  return decode<false>(code, out);
}

bool xor_zero_runs(std::span<const uint8_t> code, std::span<uint8_t> out) {
  return decode<true>(code, out);
}

void History::add_keyframe(std::vector<uint8_t> state, uint64_t frame, uint64_t tstates) {
  if (!keyframes_.empty()) {
    Keyframe& last = keyframes_.back();
    // The newest becomes a difference to the new one.
    std::vector<uint8_t>& old = last.data;
    xor_into(old.data(), state.data(), std::min(old.size(), state.size()));
    memory_ -= old.capacity();
    old = encode_zero_runs(old);
    old.shrink_to_fit();
    memory_ += old.capacity();
  }
  bytes_since_keyframe_ = 0;
  Keyframe k;
  k.frame = frame;
  k.tstates = tstates;
  k.first_event = end_event();
  k.size = state.size();
  k.data = std::move(state);
  memory_ += k.data.capacity() + sizeof(Keyframe);
  keyframes_.push_back(std::move(k));
  // Older than the time kept: the oldest goes once the one after it is old enough alone.
  const double span = budget_.seconds * static_cast<double>(kKeyframeTStates);
  while (keyframes_.size() >= 2 && static_cast<double>(tstates - keyframes_[1].tstates) >= span)
    drop_oldest();
  enforce_budget();
}

void History::add_event(Event e) {
  memory_ += event_bytes(e);
  bytes_since_keyframe_ += event_bytes(e);
  events_.push_back(std::move(e));
  if (memory_ > budget_.bytes) enforce_budget();
}

void History::enforce_budget() {
  // Thinned first, so the oldest second stays reachable, while no two keyframes are more than
  // four seconds apart (a rewind replays at most that); then dropped.
  while (memory_ > budget_.bytes && keyframes_.size() >= 2) {
    if (keyframes_.size() >= 3 &&
        keyframes_[2].tstates - keyframes_[0].tstates <= 4 * kKeyframeTStates)
      merge_second();
    else
      drop_oldest();
  }
}

void History::drop_oldest() {
  const Keyframe& k = keyframes_.front();
  memory_ -= k.data.capacity() + sizeof(Keyframe);
  const uint64_t keep_from = keyframes_[1].first_event;
  while (first_seq_ < keep_from) {
    memory_ -= event_bytes(events_.front());
    events_.pop_front();
    ++first_seq_;
  }
  keyframes_.pop_front();
}

void History::merge_second() {
  // D0 = S0 ^ S1 and D1 = S1 ^ S2 make S0 ^ S2.
  Keyframe& k0 = keyframes_[0];
  Keyframe& k1 = keyframes_[1];
  std::vector<uint8_t> d(std::max(k0.size, k1.size));
  std::vector<uint8_t> d1(d.size());
  decode_zero_runs(k0.data, d);
  decode_zero_runs(k1.data, d1);
  xor_into(d.data(), d1.data(), d.size());
  memory_ -= k0.data.capacity() + k1.data.capacity() + sizeof(Keyframe);
  k0.data = encode_zero_runs(d);
  k0.data.shrink_to_fit();
  memory_ += k0.data.capacity();
  keyframes_.erase(keyframes_.begin() + 1);
}

size_t History::keyframe_before(uint64_t seq) const {
  size_t i = keyframes_.size();
  while (i > 1 && keyframes_[i - 1].first_event > seq) --i;
  return i - 1;
}

std::vector<uint8_t> History::state_of(size_t i) const {
  std::vector<uint8_t> state = keyframes_.back().data;
  for (size_t k = keyframes_.size() - 1; k-- > i;) xor_zero_runs(keyframes_[k].data, state);
  state.resize(keyframes_[i].size);
  return state;
}

void History::truncate(uint64_t seq) {
  if (seq >= end_event()) return;
  const size_t keep = keyframe_before(seq);
  if (keep + 1 < keyframes_.size()) {
    std::vector<uint8_t> state = state_of(keep);
    while (keyframes_.size() > keep + 1) {
      memory_ -= keyframes_.back().data.capacity() + sizeof(Keyframe);
      keyframes_.pop_back();
    }
    Keyframe& k = keyframes_.back();
    memory_ -= k.data.capacity();
    k.data = std::move(state);
    memory_ += k.data.capacity();
  }
  while (end_event() > seq) {
    memory_ -= event_bytes(events_.back());
    bytes_since_keyframe_ -= std::min(bytes_since_keyframe_, event_bytes(events_.back()));
    events_.pop_back();
  }
}

}  // namespace zemtar
