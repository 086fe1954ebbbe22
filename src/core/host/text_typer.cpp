#include "text_typer.h"

#include "../emulator/emulator.h"
#include "key_map.h"

namespace zemtar {

namespace {

constexpr uint16_t kVkBackspace = 0x08, kVkEnter = 0x0D, kVkShift = 0x10, kVkSpace = 0x20;
constexpr uint16_t kVkAdd = 0x6B, kVkComma = 0xBC, kVkPeriod = 0xBE, kVkGrave = 0xC0;
constexpr uint16_t kVkLeftBracket = 0xDB, kVkRightBracket = 0xDD;

// UTF-8 to code points; a byte that starts no valid sequence is one code point of its own
// (U+FFFD), so that it is counted as one skipped character.
std::u32string decode_utf8(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    bool ok = len != 0 && i + len <= s.size();
    for (int k = 1; ok && k < len; ++k) {
      const auto cont = static_cast<unsigned char>(s[i + k]);
      ok = (cont >> 6) == 2;
      c = (c << 6) | (cont & 0x3F);
    }
    if (!ok) {
      out += U'\uFFFD';
      ++i;
      continue;
    }
    out += c;
    i += len;
  }
  return out;
}

}  // namespace

std::optional<KeyStroke> key_stroke_for(char32_t c) {
  auto on = [](uint16_t vk, bool shift) { return KeyStroke{Machine::readmask(vk), shift}; };
  if (c >= 'A' && c <= 'Z') return on(static_cast<uint16_t>(c), false);
  if (c >= 'a' && c <= 'z') return on(static_cast<uint16_t>(c - 'a' + 'A'), true);
  if (c >= '0' && c <= '9') return on(static_cast<uint16_t>(c), false);
  // Shift on the digits gives the US symbols, ')' on 0 to '(' on 9.
  constexpr char32_t kShiftedDigits[] = U")!@#$%^&*(";
  for (int d = 0; d < 10; ++d)
    if (c == kShiftedDigits[d]) return on(static_cast<uint16_t>('0' + d), true);
  // The firmware's characters on the places no PC key reaches: main column, row.
  struct Extra {
    char32_t plain, shifted;
    int column, row;
  };
  static constexpr Extra kExtras[] = {{'-', '_', 0, 3},  {'=', '+', 0, 4}, {';', ':', 3, 2},
                                      {'\'', '"', 3, 3}, {'/', '?', 3, 4}, {'\\', '|', 3, 5}};
  for (const Extra& e : kExtras) {
    const uint16_t code = key_place_code(e.column * 8 + e.row);
    // '+' and '-' keep the keypad key, where the machine's table puts them.
    if (c == e.plain && c != '-') return KeyStroke{code, false};
    if (c == e.shifted && c != '+') return KeyStroke{code, true};
  }
  switch (c) {
    case '\n':
    case '\r': return on(kVkEnter, false);
    case '\b': return on(kVkBackspace, false);
    case ' ': return on(kVkSpace, false);
    case ',': return on(kVkComma, false);
    case '<': return on(kVkComma, true);
    case '.': return on(kVkPeriod, false);
    case '>': return on(kVkPeriod, true);
    case '[': return on(kVkLeftBracket, false);
    case '{': return on(kVkLeftBracket, true);
    case ']': return on(kVkRightBracket, false);
    case '}': return on(kVkRightBracket, true);
    case '`': return on(kVkGrave, false);
    case '~': return on(kVkGrave, true);
    case '+': return on(kVkAdd, false);
    case '-': return on(kVkAdd, true);
    default: return std::nullopt;
  }
}

void TextTyper::start(Emulator& emu, const std::string& text) {
  stop(emu);
  wait_.arm(emu);
  restarts_ = emu.restarts();
  const std::u32string chars = decode_utf8(text);
  for (size_t i = 0; i < chars.size(); ++i) {
    // A Windows line end is one Enter, not two.
    if (chars[i] == '\r' && i + 1 < chars.size() && chars[i + 1] == '\n') continue;
    if (const auto k = key_stroke_for(chars[i]))
      strokes_.push_back(*k);
    else
      ++skipped_;
  }
}

void TextTyper::stop(Emulator& emu) {
  if (phase_ == Phase::kDown) set_keys(emu, strokes_[next_], false);
  strokes_.clear();
  next_ = 0;
  skipped_ = 0;
  phase_ = Phase::kIdle;
  wait_.disarm();
}

void TextTyper::set_keys(Emulator& emu, const KeyStroke& k, bool down) {
  if (k.shift) emu.set_machine_key(kVkShift, down);
  emu.set_machine_place(k.code, down);
}

void TextTyper::before_frame(Emulator& emu) {
  if (emu.paused() || !active()) return;
  if (emu.restarts() != restarts_) {
    restarts_ = emu.restarts();
    // A key held through a start would count as one down before it began: up with it, and
    // type it again once the program waits. A key already released was taken.
    if (phase_ == Phase::kDown) set_keys(emu, strokes_[next_], false);
    if (phase_ == Phase::kUp) ++next_;
    phase_ = Phase::kIdle;
    frames_ = 0;
    wait_.arm(emu);
    return;
  }
  wait_.reached(emu);
  const uint64_t reads = emu.keyboard_reads();
  ++frames_;
  // Seen enough: the minimum time has passed, and the program has scanned the keyboard often
  // enough since (or has not scanned it for too long to wait any more).
  auto seen = [&](int min_frames) {
    return frames_ >= min_frames && (reads - reads_at_ >= kMinReads || frames_ >= kMaxWaitFrames);
  };
  auto move_to = [&](Phase p) {
    phase_ = p;
    frames_ = 0;
    reads_at_ = reads;
  };
  switch (phase_) {
    case Phase::kDown:
      if (!seen(kHoldFrames)) return;
      set_keys(emu, strokes_[next_], false);
      if (strokes_[next_].code == Machine::readmask(kVkEnter)) wait_.arm(emu);
      move_to(Phase::kUp);
      return;
    case Phase::kUp:
      // After Enter the text is not done until the program is back in its input loop.
      if (!seen(kGapFrames) || wait_.armed()) return;
      ++next_;
      move_to(Phase::kIdle);
      [[fallthrough]];
    case Phase::kIdle:
      if (next_ >= strokes_.size() || wait_.armed()) return;
      set_keys(emu, strokes_[next_], true);
      move_to(Phase::kDown);
      return;
  }
}

bool TextTyper::type_all(Emulator& emu) {
  while (active()) {
    if (emu.paused()) return false;
    before_frame(emu);
    if (active()) emu.run_frame();
  }
  return true;
}

}  // namespace zemtar
