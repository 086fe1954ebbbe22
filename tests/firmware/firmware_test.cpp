// The firmware (bios.dat) and the demo tapes, run on the emulator through zemtar-headless.
// Screen text is read back by matching every 8x8 cell against the font table that the
// assembled ROM holds, so the tests check what the machine shows, not the ROM's code.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/base/layout.h"
#include "core/host/key_map.h"
#include "support/headless.h"
#include "support/palette_model.h"
#include "support/temp_dir.h"

namespace {

namespace layout = zemtar::layout;

const std::string kBin = ZEMTAR_BIN_DIR;
const std::string kListings = ZEMTAR_FIRMWARE_DIR;

constexpr int kVkShift = 16, kVkEnter = 13, kVkBackspace = 8, kVkSpace = 32;
constexpr int kVkLeft = 37, kVkUp = 38, kVkRight = 39, kVkDown = 40;

std::vector<uint8_t> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The address of a label in an asm80 listing ("FONT:   CA82 DEFINED AT LINE ...").
int label(const std::string& listing, const std::string& name) {
  std::ifstream in(kListings + "/" + listing);
  std::string line;
  const std::string key = name + ":";
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) != 0 || line.find("DEFINED AT") == std::string::npos) continue;
    std::istringstream fields(line.substr(key.size()));
    std::string hex;
    fields >> hex;
    return std::stoi(hex, nullptr, 16);
  }
  ADD_FAILURE() << name << " not found in " << listing;
  return 0;
}

int word(const std::vector<uint8_t>& ram, int address) {
  return ram[address] | ram[address + 1] << 8;
}

// The four colour indexes of a video byte: bit 7-k is pixel k's low bit, bit 3-k its high.
int pixel(const std::vector<uint8_t>& vram, int x, int y) {
  const uint8_t b = vram[y * 64 + x / 4];
  const int k = x % 4;
  return ((b >> (7 - k)) & 1) | (((b >> (3 - k)) & 1) << 1);
}

using Glyph = std::array<uint8_t, 8>;

struct Font {
  std::vector<Glyph> glyphs;  // ASCII 0x20..0x7E

  Font() {
    const std::vector<uint8_t> rom = read_bytes(kBin + "/bios.dat");
    const int at = layout::kRomHeaderSize + label("zemtar.lst", "FONT") - layout::kRomStart;
    if (rom.size() != layout::kRomImageSize || at < static_cast<int>(layout::kRomHeaderSize) ||
        at + 95 * 8 > static_cast<int>(rom.size())) {
      ADD_FAILURE() << "bios.dat has no font at " << at;
      return;
    }
    for (int c = 0; c < 95; ++c) {
      Glyph g;
      for (int r = 0; r < 8; ++r) g[r] = rom[at + c * 8 + r];
      glyphs.push_back(g);
    }
  }
};

const Font& font() {
  static const Font f;
  return f;
}

// The cell's pixels that differ from its top right one, which no glyph uses; so the
// cursor, which swaps ink and paper, reads as the character under it.
Glyph cell_bits(const std::vector<uint8_t>& vram, int col, int row) {
  const int paper = pixel(vram, col * 8 + 7, row * 8);
  Glyph g{};
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c)
      if (pixel(vram, col * 8 + c, row * 8 + r) != paper) g[r] |= 0x80 >> c;
  return g;
}

// One line of screen text, trailing spaces dropped; '\x7f' marks a cell that is no glyph.
std::string text_line(const std::vector<uint8_t>& vram, int row) {
  std::string s;
  for (int col = 0; col < 32; ++col) {
    const Glyph g = cell_bits(vram, col, row);
    char ch = '\x7f';
    for (size_t i = 0; i < font().glyphs.size(); ++i)
      if (font().glyphs[i] == g) ch = static_cast<char>(0x20 + i);
    s += ch;
  }
  return s.erase(s.find_last_not_of(' ') + 1);
}

std::vector<std::string> screen_text(const std::vector<uint8_t>& vram) {
  std::vector<std::string> lines;
  for (int row = 0; row < 32; ++row) lines.push_back(text_line(vram, row));
  return lines;
}

std::string show(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += "|" + l + "\n";
  return s;
}

struct Outcome {
  int status = -1;
  std::string messages;
  std::vector<uint8_t> ram, vram;
  std::string state;

  std::vector<std::string> text() const { return screen_text(vram); }
  int port(int latch) const {
    const size_t at = state.find("\"ports\":[");
    std::istringstream in(state.substr(at + 9));
    int v = -1;
    char comma;
    for (int i = 0; i <= latch; ++i) in >> v >> comma;
    return v;
  }
  int pc() const { return std::stoi(state.substr(state.find("\"PC\":") + 5)); }
};

// A run of zemtar-headless with the built bios.dat: commands in order, then dumps.
class Session {
 public:
  Session() { frames(12); }  // the ROM starts in the fourth frame; the banner is up by twelve
  // Commands from the very start, with no frames run before them.
  explicit Session(const std::string& first) { arg(first); }

  Session& frames(int n) { return arg("--frames " + std::to_string(n)); }
  Session& load(const std::string& file) { return arg("--load '" + kBin + "/" + file + "'"); }
  Session& down(int vk) { return arg("--key-down " + std::to_string(vk)); }
  Session& up(int vk) { return arg("--key-up " + std::to_string(vk)); }
  // A key press held for `held` frames after its own.
  Session& key(int vk, int held = 1) { return down(vk).frames(held).up(vk).frames(1); }

  // Types text on the PC keys of the key table; a line feed is Enter, with time to run.
  Session& type(const std::string& text) {
    static const std::map<char, int> plain = {{' ', kVkSpace}, {',', 188},          {'.', 190},
                                              {'[', 219},      {']', 221},          {'`', 192},
                                              {'+', 107},      {'\b', kVkBackspace}};
    static const std::map<char, int> shifted = {{'!', '1'}, {'@', '2'}, {'#', '3'}, {'$', '4'},
                                                {'%', '5'}, {'^', '6'}, {'&', '7'}, {'*', '8'},
                                                {'(', '9'}, {')', '0'}, {'{', 219}, {'}', 221},
                                                {'<', 188}, {'>', 190}, {'~', 192}, {'-', 107}};
    for (const char c : text) {
      if (c == '\n') {
        key(kVkEnter).frames(12);
      } else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
        key(c);
      } else if (c >= 'a' && c <= 'z') {
        down(kVkShift).key(c - 'a' + 'A').up(kVkShift);
      } else if (plain.count(c)) {
        key(plain.at(c));
      } else {
        down(kVkShift).key(shifted.at(c)).up(kVkShift);
      }
    }
    return *this;
  }

  // zemtar-headless's own typist: --type TEXT.
  Session& typed(std::string text) {
    for (size_t at = 0; (at = text.find('\'', at)) != std::string::npos; at += 4)
      text.replace(at, 1, "'\\''");
    return arg("--type '" + text + "'");
  }

  Outcome run() const {
    zemtar::testing::TempDir dir;
    const auto r = zemtar::testing::run_headless(
        "--rom '" + kBin + "/bios.dat' " + args_ + " --dump-ram '" + dir.file("ram") +
        "' --dump-vram '" + dir.file("vram") + "' --dump-state '" + dir.file("state") + "'");
    Outcome o;
    o.messages = r.out;
    o.status = r.status;
    o.ram = read_bytes(dir.file("ram"));
    o.vram = read_bytes(dir.file("vram"));
    const std::vector<uint8_t> state = read_bytes(dir.file("state"));
    o.state.assign(state.begin(), state.end());
    EXPECT_EQ(o.status, 0) << o.messages;
    EXPECT_EQ(o.ram.size(), 65536u);
    EXPECT_EQ(o.vram.size(), 16384u);
    return o;
  }

  Session& arg(const std::string& a) {
    args_ += " " + a;
    return *this;
  }

 private:
  std::string args_;
};

// ---- The ROM image and its font ----

TEST(FirmwareImage, IsAHeaderAndSixteenKilobytes) {
  const std::vector<uint8_t> rom = read_bytes(kBin + "/bios.dat");
  ASSERT_EQ(rom.size(), layout::kRomImageSize);
  EXPECT_EQ(std::string(rom.begin(), rom.begin() + layout::kSignatureSize), "LVOV/2.0/");
  EXPECT_EQ(rom[layout::kTapeType], layout::kTapeTypeAddressed);
  EXPECT_EQ(word(rom, layout::kTapeStart), 0xC000);
  EXPECT_EQ(word(rom, layout::kTapeEnd), 0xFFFF);
  EXPECT_EQ(word(rom, layout::kTapeRun), 0xC000);
}

// bios.sym beside bios.dat holds the listing's labels, so the disassembly names them.
TEST(FirmwareImage, SymbolsBesideItNameTheListingsLabels) {
  std::ifstream sym(kBin + "/bios.sym");
  ASSERT_TRUE(sym) << "no bios.sym beside bios.dat";
  std::map<std::string, int> names;
  std::string line;
  while (std::getline(sym, line)) {
    const size_t eq = line.find(" = ");
    if (line.empty() || line[0] == ';' || eq == std::string::npos) continue;
    names[line.substr(0, eq)] = std::stoi(line.substr(eq + 3), nullptr, 16);
  }
  for (const char* name : {"COLD", "WARM", "FONT", "ZEMTAR_WARM", "KEYMAP"})
    EXPECT_EQ(names[name], label("zemtar.lst", name)) << name;
  // The jump table's second entry: JMP WARM, by name, through zemtar-headless.
  const auto r = zemtar::testing::run_headless("--disasm ZEMTAR_WARM 1");
  char expected[64];
  const int warm = label("zemtar.lst", "WARM");
  std::snprintf(expected, sizeof expected, "C003  C3 %02X %02X  JMP WARM\n", warm & 0xFF,
                warm >> 8);
  EXPECT_EQ(r.out, expected);
}

TEST(FirmwareImage, FontHasADistinctGlyphForEveryPrintableCharacter) {
  const auto& g = font().glyphs;
  ASSERT_EQ(g.size(), 95u);
  EXPECT_EQ(g[0], Glyph{}) << "space";
  for (size_t a = 0; a < g.size(); ++a) {
    if (a) {
      EXPECT_NE(g[a], Glyph{}) << static_cast<char>(0x20 + a);
    }
    for (size_t b = a + 1; b < g.size(); ++b)
      EXPECT_NE(g[a], g[b]) << static_cast<char>(0x20 + a) << " and "
                            << static_cast<char>(0x20 + b);
  }
}

// The window's and the page's key legends are the ROM's own key table.
TEST(FirmwareImage, KeyLegendsAreTheRomsKeyTable) {
  const std::vector<uint8_t> rom = read_bytes(kBin + "/bios.dat");
  const char* tables[] = {"KEYMAP", "KEYMAP_SHIFT"};
  for (int t = 0; t < 2; ++t) {
    const int at = layout::kRomHeaderSize + label("zemtar.lst", tables[t]) - layout::kRomStart;
    ASSERT_LE(at + 64, static_cast<int>(rom.size()));
    for (int place = 0; place < 64; ++place)
      EXPECT_EQ(rom[at + place], static_cast<uint8_t>(zemtar::kZemtarKeys[t][place]))
          << tables[t] << " place " << place;
  }
  std::vector<uint8_t> ram(0x10000);
  EXPECT_FALSE(zemtar::is_zemtar_firmware(ram.data()));
  std::copy(rom.begin() + layout::kRomHeaderSize, rom.end(), ram.begin() + 0xC000);
  EXPECT_TRUE(zemtar::is_zemtar_firmware(ram.data()));
}

// ---- Start-up ----

TEST(Firmware, BootShowsTheBannerAndAPrompt) {
  const Outcome o = Session().run();
  const auto lines = o.text();
  EXPECT_EQ(lines[0], std::string("Zemtar monitor ") + ZEMTAR_VERSION) << show(lines);
  EXPECT_EQ(lines[1], "Type HELP and press Enter.") << show(lines);
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], ">") << show(lines);  // "> " and the cursor cell
  EXPECT_EQ(o.port(layout::kLatchPalette), 0x55);
  EXPECT_EQ(o.port(layout::kLatchMemory) & layout::kMemoryAllRamBit, 0)
      << "the video window is open";
}

// The banner's screenshot is a compressed PNG (it was 197 KB stored) and shows the video bytes
// in the palette: the system's zlib reads it back.
TEST(Firmware, BannerScreenshotIsASmallPngOfThePicture) {
  zemtar::testing::TempDir dir;
  const Outcome o = Session().arg("--screenshot '" + dir.file("s.png") + "'").run();
  const std::vector<uint8_t> png = read_bytes(dir.file("s.png"));
  EXPECT_LT(png.size(), 16u * 1024);
  ASSERT_GT(png.size(), 41u);
  // Signature, IHDR (25 bytes with its length and CRC), then the one IDAT.
  const size_t idat = 8 + 25;
  ASSERT_EQ(std::string(png.begin() + idat + 4, png.begin() + idat + 8), "IDAT");
  const size_t len =
      size_t(png[idat]) << 24 | png[idat + 1] << 16 | png[idat + 2] << 8 | png[idat + 3];
  ASSERT_LE(idat + 12 + len, png.size());
  std::vector<uint8_t> raw(256 * (1 + 256 * 3) + 1);
  uLongf n = raw.size();
  ASSERT_EQ(uncompress(raw.data(), &n, &png[idat + 8], len), Z_OK);
  ASSERT_EQ(n, 256u * (1 + 256 * 3));
  const auto palette = static_cast<uint8_t>(o.port(layout::kLatchPalette));
  int wrong = 0;
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const uint8_t* p = &raw[size_t(y) * (1 + 256 * 3) + 1 + 3 * size_t(x)];
      const uint32_t got = p[0] | p[1] << 8 | uint32_t(p[2]) << 16;
      if (got != zemtar::testing::model_color(palette, pixel(o.vram, x, y)) && ++wrong <= 3)
        ADD_FAILURE() << "pixel " << x << "," << y;
    }
  EXPECT_EQ(wrong, 0);
}

// The title in exact video bytes: ink colour 3 on paper colour 0, each pixel rendered here
// from the font bits by the machine's byte layout.
TEST(Firmware, BannerTitleIsDrawnFromTheFontInInkThreeOnPaperZero) {
  const Outcome o = Session().run();
  const std::string title = "Zemtar";
  for (size_t col = 0; col < title.size(); ++col) {
    const Glyph& g = font().glyphs[title[col] - 0x20];
    for (int r = 0; r < 8; ++r)
      for (int half = 0; half < 2; ++half) {
        uint8_t expected = 0;
        for (int k = 0; k < 4; ++k) {
          const int colour = (g[r] & (0x80 >> (half * 4 + k))) ? 3 : 0;
          expected |= ((colour & 1) << (7 - k)) | ((colour >> 1) << (3 - k));
        }
        EXPECT_EQ(o.vram[r * 64 + col * 2 + half], expected)
            << title[col] << " row " << r << " half " << half;
      }
  }
}

TEST(Firmware, BootPreparesTheWarmStartHookAndTheLoadWords) {
  const Outcome o = Session().run();
  EXPECT_EQ(o.ram[0x02FD], 0xC3) << "JMP";
  EXPECT_EQ(word(o.ram, 0x02FE), label("zemtar.lst", "WARM"));
  EXPECT_EQ(word(o.ram, 0x0243), 0x8000);
  EXPECT_EQ(word(o.ram, 0x0245), 0x8000);
}

// ---- Keyboard and line input ----

TEST(Firmware, TypedKeysEchoOnTheCommandLine) {
  const struct {
    std::string keys, echo;
  } cases[] = {
      {"D C000 10", "> D C000 10"},
      {"QWERTY UIOP ASDFGH JKL", "> QWERTY UIOP ASDFGH JKL"},
      {"ZXCVBNM,. [1234567890]+", "> ZXCVBNM,. [1234567890]+"},
      {"Shift a!@#$%^&*(){}<>~-", "> Shift a!@#$%^&*(){}<>~-"},
      {"ABC\b\bX", "> AX"},
      {"\b\bA", "> A"},  // Backspace at the start of the line takes nothing
  };
  for (const auto& c : cases) {
    const auto lines = Session().type(c.keys).run().text();
    EXPECT_EQ(lines[3], c.echo) << show(lines);
  }
}

TEST(Firmware, HeldKeyRepeatsOnlyAfterADelay) {
  // 15 frames (0.3 s) is inside the repeat delay; 75 frames (1.5 s) repeats many times.
  EXPECT_EQ(Session().key('A', 15).run().text()[3], "> A");
  const std::string held = Session().key('A', 75).run().text()[3];
  EXPECT_GE(held.size(), 2u + 6u) << held;
  EXPECT_EQ(held.find_first_not_of('A', 2), std::string::npos) << held;
}

// The typist's text against what the monitor shows afterwards.
TEST(Firmware, TypedTextReachesTheMonitor) {
  const struct {
    std::string text;
    int row;                         // -1: where the first line is found
    std::vector<std::string> lines;  // from row on, each the start of a line
    std::string skipped;             // the note on skipped characters, or none
  } cases[] = {
      {"HELP\n", 3, {"> HELP", "HELP", "D addr [n]"}, ""},
      {"HELP\r\n", 3, {"> HELP", "HELP", "D addr [n]"}, ""},
      {"M 8000 12 34 AB\nD 8000 3\n",
       3,
       {"> M 8000 12 34 AB", "> D 8000 3", "8000 12 34 AB", ">"},
       ""},
      {"Shift a!@#$%^&*(){}<>~-+`,.[]", 3, {"> Shift a!@#$%^&*(){}<>~-+`,.[]"}, ""},
      {"LOOLL 1100", 3, {"> LOOLL 1100"}, ""},           // the same key twice running
      {"A;B=C\tЖD", 3, {"> A;B=CD"}, "2 character(s)"},  // Ж: one character, two bytes
      {"ABC\b\bX", 3, {"> AX"}, ""},
      // A long dump stops at any key: the next line waits until the monitor asks for one.
      {"D C000 100\nHELP\n", -1, {"C0F8 ", "> HELP", "HELP"}, ""},
  };
  for (const auto& c : cases) {
    const Outcome o = Session().typed(c.text).frames(20).run();
    const auto lines = o.text();
    size_t row = c.row < 0 ? 0 : size_t(c.row);
    while (c.row < 0 && row + 1 < lines.size() && lines[row].rfind(c.lines[0], 0) != 0) ++row;
    for (size_t i = 0; i < c.lines.size(); ++i)
      EXPECT_EQ(lines.at(row + i).rfind(c.lines[i], 0), 0u) << c.text << "\n" << show(lines);
    if (c.skipped.empty())
      EXPECT_EQ(o.messages, "") << c.text;
    else
      EXPECT_NE(o.messages.find(c.skipped), std::string::npos) << o.messages;
  }
}

// Whatever just started the program, the typist's first key waits for its input line: a key
// pressed while the monitor starts is taken as one held since before, and lost.
TEST(Firmware, TypedTextArrivesWholeAfterAnyStart) {
  zemtar::testing::TempDir dir;
  const std::string snap = "'" + dir.file("s.sav") + "'";
  const std::string tape = "'" + kBin + "/hello.lvt'";
  const struct {
    const char* name;
    std::string before;
  } cases[] = {
      {"at the start", ""},
      {"three frames in", "--frames 3"},
      {"after a reset", "--frames 12 --reset"},
      {"after a tape load", "--frames 12 --load " + tape},
      {"after a snapshot", "--frames 12 --save-snapshot " + snap + " --frames 5 --load " + snap},
      {"after idling", "--frames 100"},
  };
  for (const auto& c : cases) {
    const Outcome o = Session(c.before).typed("HELP\n").frames(5).run();
    const auto lines = o.text();
    const auto at = std::find(lines.begin(), lines.end(), "> HELP");
    if (lines.end() - at < 3) {
      ADD_FAILURE() << c.name << ": no HELP listing\n" << show(lines);
      continue;
    }
    EXPECT_EQ(at[1].rfind("HELP ", 0), 0u) << c.name << "\n" << show(lines);
    EXPECT_EQ(at[2].rfind("D addr [n]", 0), 0u) << c.name << "\n" << show(lines);
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "? Unknown command"), lines.end())
        << c.name << "\n"
        << show(lines);
  }
}

// Every printable character, space to '~', reaches the input line, a line's worth at a time.
TEST(Firmware, TypistTypesEveryPrintableCharacter) {
  std::string all;
  for (char c = ' '; c <= '~'; ++c) all += c;
  constexpr size_t kLine = 29;  // the monitor's longest line
  for (size_t at = 0; at < all.size(); at += kLine) {
    const std::string part = all.substr(at, kLine);
    const Outcome o = Session().typed(part).run();
    EXPECT_EQ(o.text()[3], "> " + part.substr(0, part.find_last_not_of(' ') + 1)) << part;
    EXPECT_EQ(o.messages, "") << part;
  }
}

TEST(Firmware, ArrowKeyDoesNotType) {
  EXPECT_EQ(Session().key(kVkUp).key(kVkDown).type("A").run().text()[3], "> A");
}

// ---- Monitor commands ----

TEST(Firmware, MStoresBytesAndDShowsThem) {
  const Outcome o = Session().type("M 8000 12 34 AB\nD 8000 3\n").run();
  EXPECT_EQ(o.ram[0x8000], 0x12);
  EXPECT_EQ(o.ram[0x8001], 0x34);
  EXPECT_EQ(o.ram[0x8002], 0xAB);
  EXPECT_EQ(o.ram[0x8003], 0x00);
  const auto lines = o.text();
  EXPECT_EQ(lines[4], "> D 8000 3") << show(lines);
  EXPECT_EQ(lines[5], "8000 12 34 AB") << show(lines);
  EXPECT_EQ(lines[6], ">") << show(lines);
}

TEST(Firmware, DShowsEightBytesALineAndABareDGoesOn) {
  // The ROM's first bytes: the jump table.
  const std::vector<uint8_t> rom = read_bytes(kBin + "/bios.dat");
  auto row = [&](int address) {
    char s[64];
    std::string line;
    std::snprintf(s, sizeof s, "%04X", address);
    line = s;
    for (int i = 0; i < 8; ++i) {
      std::snprintf(s, sizeof s, " %02X",
                    rom[layout::kRomHeaderSize + address - layout::kRomStart + i]);
      line += s;
    }
    return line;
  };
  const auto lines = Session().type("d c000 10\nD\n").run().text();
  EXPECT_EQ(lines[4], row(0xC000)) << show(lines);
  EXPECT_EQ(lines[5], row(0xC008)) << show(lines);
  EXPECT_EQ(lines[7], row(0xC010)) << show(lines);  // 40h bytes from where it stopped
  EXPECT_EQ(lines[14], row(0xC048)) << show(lines);
  EXPECT_EQ(lines[15], ">") << show(lines);
}

TEST(Firmware, GCallsAProgramThatReturnsToTheMonitor) {
  // MVI A,5Ah / STA 8100h / RET
  const Outcome o = Session().type("M 8000 3E 5A 32 00 81 C9\nG 8000\n").run();
  EXPECT_EQ(o.ram[0x8100], 0x5A);
  const auto lines = o.text();
  EXPECT_EQ(lines[4], "> G 8000") << show(lines);
  EXPECT_EQ(lines[5], ">") << show(lines);
  EXPECT_EQ(o.port(layout::kLatchMemory) & layout::kMemoryAllRamBit, 0);
}

TEST(Firmware, PSetsThePaletteLatchAndClsClearsTheScreen) {
  const Outcome o = Session().type("P 0F\nCLS\n").run();
  EXPECT_EQ(o.port(layout::kLatchPalette), 0x0F);
  const auto lines = o.text();
  EXPECT_EQ(lines[0], ">") << show(lines);
  for (int row = 1; row < 32; ++row) EXPECT_EQ(lines[row], "") << show(lines);
}

TEST(Firmware, HelpListsTheCommands) {
  const auto lines = Session().type("HELP\n").run().text();
  const std::string commands[] = {"HELP", "D addr [n]", "M addr bb ..", "G addr", "P pp", "CLS"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(lines[4 + i].rfind(commands[i], 0), 0u) << show(lines);
}

TEST(Firmware, ErrorsPrintAQuestionMarkAndAReason) {
  const struct {
    std::string line, error;
  } cases[] = {
      {"X", "? Unknown command"},
      {"DUMP", "? Unknown command"},
      {"D 12345", "? Number too big"},
      {"D 80G0", "? Not a hex number"},
      {"D 8000 0", "? Count must not be 0"},
      {"M 8000", "? Byte expected"},
      {"M 8000 123", "? Byte too big"},
      {"M C000 1", "? Not writable at C000"},
      {"G", "? Address expected"},
      {"P", "? Byte expected"},
      {"CLS 1", "? Too many arguments"},
  };
  for (const auto& c : cases) {
    const auto lines = Session().type(c.line + "\n").run().text();
    EXPECT_EQ(lines[4], c.error) << c.line << "\n" << show(lines);
    EXPECT_EQ(lines[5], ">") << c.line << "\n" << show(lines);
  }
}

TEST(Firmware, OutputScrollsAtTheBottom) {
  // Eight HELP listings fill the screen several times over; each line that scrolls
  // takes a few frames, so every listing gets time to finish before the next command.
  Session s;
  for (int i = 0; i < 8; ++i) s.type("HELP").key(kVkEnter).frames(60);
  const auto lines = s.run().text();
  EXPECT_EQ(lines[31], ">") << show(lines);
  EXPECT_EQ(lines[30].rfind("on. Load tapes", 0), 0u) << show(lines);
  EXPECT_EQ(lines[22], "> HELP") << show(lines);
}

// ---- Tapes ----

struct SpriteBox {
  int x0 = 99, y0 = 999, x1 = -1, y1 = -1;  // bytes and rows, inclusive
};

// The bytes that are not background inside the demo's frame.
SpriteBox sprite_box(const std::vector<uint8_t>& vram) {
  SpriteBox b;
  for (int y = 82; y < 254; ++y)
    for (int x = 1; x < 63; ++x)
      if (vram[y * 64 + x]) {
        b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x);
        b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y);
      }
  return b;
}

// The sprite at its place, byte for byte as the tape holds it.
void expect_sprite_at(const Outcome& o, int x, int y) {
  const std::vector<uint8_t> tape = read_bytes(kBin + "/demo.lvt");
  const int sprite =
      layout::kTapeData + label("demo.lst", "SPRITE") - word(tape, layout::kTapeStart);
  const SpriteBox b = sprite_box(o.vram);
  EXPECT_EQ(b.x0, x);
  EXPECT_EQ(b.y0, y);
  EXPECT_EQ(b.x1, x + 3);
  EXPECT_EQ(b.y1, y + 15);
  for (int r = 0; r < 16; ++r)
    for (int i = 0; i < 4; ++i)
      ASSERT_EQ(o.vram[(y + r) * 64 + x + i], tape[sprite + r * 4 + i]) << "row " << r;
}

Session demo() {
  Session s;
  s.load("demo.lvt").frames(20);
  return s;
}

TEST(DemoTape, RunsFromItsRunAddressAndDrawsTheFourColours) {
  const std::vector<uint8_t> tape = read_bytes(kBin + "/demo.lvt");
  ASSERT_GT(tape.size(), 22u);
  EXPECT_EQ(tape[layout::kTapeType], layout::kTapeTypeAddressed);
  EXPECT_EQ(word(tape, layout::kTapeEnd) - word(tape, layout::kTapeStart) + 1 + layout::kTapeData,
            tape.size());
  const Outcome o = demo().run();
  EXPECT_GE(o.pc(), word(tape, layout::kTapeRun));
  EXPECT_LT(o.pc(), word(tape, layout::kTapeEnd));
  EXPECT_EQ(o.port(layout::kLatchMemory) & layout::kMemoryAllRamBit, 0);
  EXPECT_EQ(o.port(layout::kLatchPalette), 0x0F);
  const uint8_t bars[4] = {0x00, 0xF0, 0x0F, 0xFF};  // colour 0, 1, 2, 3 in all four pixels
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 64; ++x) ASSERT_EQ(o.vram[y * 64 + x], bars[x / 16]) << x << "," << y;
  expect_sprite_at(o, 30, 152);
  const int sx = label("demo.lst", "SPR_X"), sy = label("demo.lst", "SPR_Y");
  EXPECT_EQ(o.ram[sx], 30);
  EXPECT_EQ(o.ram[sy], 152);
}

TEST(DemoTape, ArrowKeysMoveTheSprite) {
  // A held arrow moves it in steps of one byte (4 pixels) across or 4 rows up or down.
  const int sx = label("demo.lst", "SPR_X"), sy = label("demo.lst", "SPR_Y");
  const struct {
    int vk, dx, dy;
  } cases[] = {{kVkRight, 1, 0}, {kVkLeft, -1, 0}, {kVkUp, 0, -4}, {kVkDown, 0, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.vk);
    const Outcome o = demo().key(c.vk, 5).run();
    const int x = o.ram[sx], y = o.ram[sy];
    expect_sprite_at(o, x, y);
    const int steps = c.dx ? (x - 30) / c.dx : (y - 152) / c.dy;
    EXPECT_GE(steps, 2);
    EXPECT_EQ(x, 30 + steps * c.dx);
    EXPECT_EQ(y, 152 + steps * c.dy);
  }
}

TEST(DemoTape, SpaceSwitchesThePaletteAndEnterGoesBackToTheMonitor) {
  EXPECT_EQ(demo().key(kVkSpace).frames(2).run().port(layout::kLatchPalette), 0x51);
  EXPECT_EQ(demo().key(kVkSpace).key(kVkSpace).frames(2).run().port(layout::kLatchPalette), 0x55);
  const Outcome back = demo().key(kVkEnter).frames(10).run();
  const auto lines = back.text();
  EXPECT_EQ(lines[0].rfind("Zemtar monitor", 0), 0u) << show(lines);
  EXPECT_EQ(lines[3], ">") << show(lines);  // nothing reported: no block arrived
  EXPECT_EQ(back.port(layout::kLatchPalette), 0x55);
}

TEST(HelloTape, LoadReportsItsByteCountAndTheDataLieAtTheStartWord) {
  const std::vector<uint8_t> tape = read_bytes(kBin + "/hello.lvt");
  ASSERT_GT(tape.size(), 17u);
  ASSERT_NE(tape[layout::kTapeType], layout::kTapeTypeAddressed);
  // From offset 16, the last byte left out.
  const int count = static_cast<int>(tape.size() - layout::kTapeBody) - 1;
  const Outcome o = Session().load("hello.lvt").frames(10).run();
  char expected[64];
  std::snprintf(expected, sizeof expected, "Loaded %d bytes at 8000-%04X", count,
                0x8000 + count - 1);
  const auto lines = o.text();
  EXPECT_EQ(lines[3], expected) << show(lines);
  EXPECT_EQ(lines[4], ">") << show(lines);
  const int start = word(o.ram, 0x0243);
  EXPECT_EQ(start, 0x8000);
  for (int i = 0; i < count; ++i) ASSERT_EQ(o.ram[start + i], tape[layout::kTapeBody + i]) << i;
  EXPECT_EQ(o.ram[start + count], 0) << "the file's last byte";
}

TEST(HelloTape, RunsWithGAndPrintsTheFont) {
  const auto lines = Session().load("hello.lvt").frames(10).type("G 8000\n").run().text();
  EXPECT_EQ(lines[5], "Hello from a tape of type D3!") << show(lines);
  EXPECT_EQ(lines[6], "The characters of the font:") << show(lines);
  EXPECT_EQ(lines[7], " !\"#$%&'()*+,-./0123456789:;<=>?") << show(lines);
  EXPECT_EQ(lines[8], "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_") << show(lines);
  EXPECT_EQ(lines[9], "`abcdefghijklmnopqrstuvwxyz{|}~") << show(lines);
  EXPECT_EQ(lines[10], ">") << show(lines);
}

}  // namespace
