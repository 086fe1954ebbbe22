// --expect-screen, --expect-mem, --expect-reg, --until, --until-screen and --name: checks that
// fail without stopping the run.
#include "expectations.h"

#include <cctype>
#include <cstdio>
#include <filesystem>

#include "commands.h"
#include "core/base/io_error.h"
#include "core/files/png.h"
#include "runner.h"

namespace zemtar::headless {

namespace {

using Result = Outcome::Result;
// Serves as row length and as height alike, which is why the assertion below must hold.
constexpr int kSide = ScreenBitmap::kWidth;
static_assert(ScreenBitmap::kWidth == ScreenBitmap::kHeight);

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// digits is a minimum, padded with zeros: hex(0x3E, 4) gives 003E.
std::string hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

// 0x00BBGGRR as #RRGGBB.
std::string colour(uint32_t c) {
  // '#', six digits and the ending zero fill the eight bytes exactly. Red is the lowest byte:
  // 0x00FF8000 gives #0080FF.
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  return text;
}

// The result of comparing two pictures; first means something only when count is above 0.
struct Difference {
  size_t count = 0;
  size_t first = 0;  // the index of the first differing pixel
};

// screen must hold at least as many pixels as expected; expected_picture() lets only screen-sized
// pictures through.
Difference compare(const uint32_t* screen, const Picture& expected) {
  Difference d;
  for (size_t i = 0; i < expected.pixels.size(); ++i) {
    // The mask drops the top byte, which carries no colour, so two pixels that differ there alone
    // are equal.
    if (((screen[i] ^ expected.pixels[i]) & 0xFFFFFF) == 0) continue;
    if (d.count++ == 0) d.first = i;
  }
  return d;
}

// Call it only with d.count above 0, as it reads the pixel at d.first. The text in when follows
// the file name: empty, or " after N frames".
std::string describe(const std::string& file, const std::string& when, const uint32_t* screen,
                     const Picture& expected, const Difference& d) {
  // Pixels lie row by row, 256 to a row: index 515 is x = 3, y = 2.
  const size_t x = d.first % kSide, y = d.first / kSide;
  return "Screen differs from " + file + when + ": " + std::to_string(d.count) +
         " pixels, the first at (" + std::to_string(x) + ", " + std::to_string(y) +
         "): " + colour(screen[d.first]) + ", expected " + colour(expected.pixels[d.first]);
}

// A name as a file name in the failures' folder: letters, digits, '.', '-' and '_' kept, each
// run of anything else one '_'; nothing in front that a shell or a listing would take apart.
std::string file_name(const std::string& name) {
  std::string out;
  // Cut to 120 characters before anything else. "boot: ok?" becomes "boot_ok_" in this loop and
  // loses the last '_' below; "../x" becomes ".._x" and then "x".
  for (char c : name.substr(0, 120)) {
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_')
      out += c;
    else if (!out.empty() && out.back() != '_')
      out += '_';
  }
  const size_t start = out.find_first_not_of(".-_");
  out = start == std::string::npos ? std::string() : out.substr(start);
  while (!out.empty() && out.back() == '_') out.pop_back();
  return out.empty() ? "screen" : out;
}

// NAME.actual.png, the screen; NAME.diff.png, the screen faded with the differing pixels red.
void save_failure(Runner& r, const std::string& name, const uint32_t* screen,
                  const Picture& expected) {
  if (r.failures_dir.empty()) return;
  std::error_code ignored;  // a folder that cannot be made fails the writes, which say so
  std::filesystem::create_directories(r.failures_dir, ignored);
  const std::filesystem::path base = std::filesystem::path(r.failures_dir) / file_name(name);
  std::vector<uint32_t> diff(screen, screen + kSide * kSide);
  for (size_t i = 0; i < diff.size(); ++i) {
    const uint32_t c = diff[i];
    if (((c ^ expected.pixels[i]) & 0xFFFFFF) != 0) {
      diff[i] = 0x0000FF;
    } else {
      // The channels add up to at most 765, and a ninth of that is 85, so the grey lies between
      // 160 for black and 245 for white, light enough for the red to stand out.
      const uint32_t grey = 160 + ((c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF)) / 9;
      diff[i] = grey * 0x010101u;
    }
  }
  // A failed write is reported and goes no further, since the expectation itself is already
  // recorded. If the first file fails, the second is not tried.
  try {
    write_png(base.string() + ".actual.png", screen, kSide, kSide);
    write_png(base.string() + ".diff.png", diff.data(), kSide, kSide);
  } catch (const IoError& e) {
    r.report(e.message_with_path());
  }
}

// The picture an expectation compares with, or nothing with the expectation recorded.
std::optional<Picture> expected_picture(Runner& r, const std::string& name,
                                        const std::string& file) {
  // A picture of the wrong size counts as failed, a file that cannot be read as an error. Either
  // way the result is recorded here and the caller just returns.
  try {
    Picture p = read_png(file);
    if (p.width == kSide && p.height == kSide) return p;
    r.expectation(name, Result::kFailed,
                  "Screen differs from " + file + ": it is " + std::to_string(p.width) + "x" +
                      std::to_string(p.height) + ", the screen 256x256");
  } catch (const IoError& e) {
    r.expectation(name, Result::kError, e.message_with_path());
  }
  return std::nullopt;
}

}  // namespace

bool parse_hex_bytes(const std::string& text, std::vector<uint8_t>& bytes) {
  bytes.clear();
  // An odd digit would leave half a byte. The upper limit, 131072 digits, is 65536 bytes, the
  // whole address space.
  if (text.empty() || text.size() % 2 || text.size() > 2 * 65536) return false;
  for (size_t i = 0; i < text.size(); i += 2) {
    const int hi = hex_digit(text[i]), lo = hex_digit(text[i + 1]);
    // bytes then keeps what was read before the bad pair, so use it only after true.
    if (hi < 0 || lo < 0) return false;
    bytes.push_back(static_cast<uint8_t>(hi * 16 + lo));
  }
  return true;
}

bool parse_registers(const std::string& text, std::vector<RegisterValue>& registers) {
  registers.clear();
  size_t at = 0;
  // With <= a comma at the end gives an empty last item, which is refused for want of '='. In
  // "A=3E,PC=9005" the items end at 4 and 12, and at = 13 leaves the loop.
  while (at <= text.size()) {
    const size_t end = std::min(text.find(',', at), text.size());
    const std::string item = text.substr(at, end - at);
    at = end + 1;
    const size_t eq = item.find('=');
    if (eq == std::string::npos) return false;
    std::string name = item.substr(0, eq), value = item.substr(eq + 1);
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    static const char* const kNames[] = {"A", "B",  "C",  "D",  "E",  "H", "L",
                                         "F", "BC", "DE", "HL", "SP", "PC"};
    if (std::find_if(std::begin(kNames), std::end(kNames),
                     [&](const char* n) { return name == n; }) == std::end(kNames))
      return false;
    // 3E, 3Eh or 0x3E.
    if (value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X'))
      value = value.substr(2);
    else if (!value.empty() && (value.back() == 'h' || value.back() == 'H'))
      value.pop_back();
    // Leading zeros count towards the width: A takes 3E and not 003E. Four digits at most also
    // keep the value within 16 bits.
    const size_t width = name.size() == 1 ? 2 : 4;
    if (value.empty() || value.size() > width) return false;
    unsigned v = 0;
    for (char c : value) {
      if (hex_digit(c) < 0) return false;
      v = v * 16 + static_cast<unsigned>(hex_digit(c));
    }
    registers.push_back({name, static_cast<uint16_t>(v)});
  }
  return !registers.empty();
}

void command_name(Runner& r, const Command& c) {
  r.next_name = c.text();
}

void command_expect_screen(Runner& r, const Command& c) {
  // Taken before the picture is read, so a name given by --name belongs to this expectation even
  // if the file cannot be read.
  const std::string name = r.take_name(c);
  const auto expected = expected_picture(r, name, c.text());
  if (!expected) return;
  const uint32_t* screen = r.emu.picture()->pixels;
  const Difference d = compare(screen, *expected);
  if (d.count == 0) {
    r.expectation(name, Result::kPassed, "");
    return;
  }
  r.expectation(name, Result::kFailed, describe(c.text(), "", screen, *expected, d));
  save_failure(r, name, screen, *expected);
}

void command_expect_mem(Runner& r, const Command& c) {
  const std::string name = r.take_name(c);
  const auto address = parse_address(c.args[0], &r.emu.symbols());
  if (!address) {
    r.expectation(name, Result::kError, "unknown address " + c.args[0]);
    return;
  }
  std::vector<uint8_t> expected;
  // The result can be ignored: the same function accepted this word when the command line was
  // parsed.
  parse_hex_bytes(c.args[1], expected);
  std::string held, wanted;
  bool same = true;
  for (size_t i = 0; i < expected.size(); ++i) {
    // The cast wraps past the top: the byte after 0xFFFF is the one at 0x0000.
    const uint8_t b = r.emu.peek(static_cast<uint16_t>(*address + i));
    same = same && b == expected[i];
    held += hex(b, 2);
    wanted += hex(expected[i], 2);
  }
  if (same)
    r.expectation(name, Result::kPassed, "");
  else
    r.expectation(name, Result::kFailed,
                  "Memory at " + hex(*address, 4) + " holds " + held + ", expected " + wanted);
}

void command_expect_reg(Runner& r, const Command& c) {
  const std::string name = r.take_name(c);
  std::vector<RegisterValue> expected;
  parse_registers(c.text(), expected);
  const Registers now = r.emu.registers();
  auto pair = [](uint8_t hi, uint8_t lo) { return static_cast<unsigned>(hi << 8 | lo); };
  std::string message;
  for (const RegisterValue& e : expected) {
    const std::string& n = e.name;
    // parse_registers() admits no names but these and PC, which is what the last branch stands
    // for. A name added there needs a branch here, or it would be compared with PC.
    const unsigned value = n == "A"    ? now.a
                           : n == "B"  ? now.b
                           : n == "C"  ? now.c
                           : n == "D"  ? now.d
                           : n == "E"  ? now.e
                           : n == "H"  ? now.h
                           : n == "L"  ? now.l
                           : n == "F"  ? now.f
                           : n == "BC" ? pair(now.b, now.c)
                           : n == "DE" ? pair(now.d, now.e)
                           : n == "HL" ? pair(now.h, now.l)
                           : n == "SP" ? now.sp
                                       : now.pc;
    if (value == e.value) continue;
    const int digits = n.size() == 1 ? 2 : 4;
    if (!message.empty()) message += "; ";
    message += n + " is " + hex(value, digits) + ", expected " + hex(e.value, digits);
  }
  // One result for the whole list, its message naming just the registers that differ.
  r.expectation(name, message.empty() ? Result::kPassed : Result::kFailed, message);
}

void command_until(Runner& r, const Command& c) {
  const std::string name = r.take_name(c);
  const auto address = parse_address(c.args[0], &r.emu.symbols());
  if (!address) {
    r.expectation(name, Result::kError, "unknown address " + c.args[0]);
    return;
  }
  // Standing there already is reaching it.
  bool reached = r.emu.registers().pc == *address;
  if (!reached) {
    Debugger& d = r.emu.debugger();
    d.run_to(*address);
    // Ticks that end a frame or find the machine paused; a stop of the user's own breakpoints
    // and watches inside a frame runs on.
    for (long ticks = 0; ticks < c.number;) {
      const StopReason why = r.emu.run_frame();
      if (why == StopReason::kRunTo) {
        reached = true;
        break;
      }
      if (why == StopReason::kNone) ++ticks;
    }
    // Otherwise the target could stay armed and stop a later --frames there.
    if (!reached) d.cancel_steps();
  }
  if (reached)
    r.expectation(name, Result::kPassed, "");
  else
    r.expectation(name, Result::kFailed,
                  c.args[0] + " not reached in " + std::to_string(c.number) + " frames");
}

void command_until_screen(Runner& r, const Command& c) {
  const std::string name = r.take_name(c);
  const auto expected = expected_picture(r, name, c.text());
  if (!expected) return;
  // The picture is compared before a tick is run and again after the last, so one that already
  // matches passes with 0 ticks, and one that appears in the last tick allowed still passes.
  for (long ticks = 0;;) {
    const uint32_t* screen = r.emu.picture()->pixels;
    const Difference d = compare(screen, *expected);
    if (d.count == 0) {
      r.expectation(name, Result::kPassed, "");
      return;
    }
    if (ticks >= c.number) {
      r.expectation(name, Result::kFailed,
                    describe(c.text(), " after " + std::to_string(c.number) + " frames", screen,
                             *expected, d));
      save_failure(r, name, screen, *expected);
      return;
    }
    // A stop inside a frame is not counted; the picture is compared again and the run goes on.
    if (r.emu.run_frame() == StopReason::kNone) ++ticks;
  }
}

}  // namespace zemtar::headless
