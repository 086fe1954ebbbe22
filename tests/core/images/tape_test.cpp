// Tape images: type 0xD0 and other types, refused files, errors, and the stale-buffer mend.
#include <algorithm>
#include <map>

#include "core/base/io_error.h"
#include "core/images/image_fixture.h"

namespace zemtar::images_test {
namespace {

using Writes = std::map<uint16_t, uint8_t>;

// Registers and counters given odd values, so that a load that touches them shows.
void mark_registers(Machine& m) {
  // The values differ from one another, so a swap of two registers shows as well as an overwrite.
  // Call this before taking the MachineState that serves as the reference.
  m.A = 0x0A;
  m.B = 0x0B;
  m.C = 0x0C;
  m.D = 0x0D;
  m.E = 0x0E;
  m.H = 0x11;
  m.L = 0x22;
  m.F = 0x83;
  m.PC = 0x1234;
  m.SP = 0x4321;
  m.loaded_size = 0x7777;
}

// The word 0x02FD, low byte first, at the address where SP stands after a warm start. It is also
// the PC expected after a tape of another type, so a return from the loaded program would go
// there.
const Writes kWarmStack = {{0xAFC1, 0xFD}, {0xAFC2, 0x02}};

// The end address is inclusive: 0x9000 to 0x9002 takes three data bytes. The write lists hold only
// bytes that should land, so those aimed at ROM are left out.
struct D0Case {
  const char* name;
  uint16_t start, end, run;
  Bytes data;
  bool video_mode;
  bool autostart;
  Writes ram_writes;   // besides the warm-start stack word
  Writes vram_writes;  // by vram index
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Failures then print the case name rather than raw bytes.
void PrintTo(const D0Case& c, std::ostream* os) {
  *os << c.name;
}

class TapeD0Test : public ImageTest, public ::testing::WithParamInterface<D0Case> {};

// Predicts the whole of ram and vram from the state before the load plus the listed writes, so a
// stray byte anywhere fails the test as surely as a missing one.
TEST_P(TapeD0Test, WritesTheBlockByTheHeaderAddresses) {
  const D0Case& c = GetParam();
  // 0xFD has bit 1 clear, and this selects the video window. It is set before the reference state
  // is taken, so the case without autostart expects to find 0xFD still there.
  if (c.video_mode) m->ports[kLatchMemory] = 0xFD;
  mark_registers(*m);
  const MachineState before(*m, frontend);

  load(tape_d0(c.start, c.end, c.run, c.data), c.autostart);

  Bytes ram = before.ram;
  // Only autostart performs the warm start for this type, so without it the stack word must stay
  // as it was.
  if (c.autostart)
    for (auto [a, v] : kWarmStack) ram[a] = v;
  // In CrossesRom the block covers 0xBFFE to 0xC001, but only bytes 1 and 2 are listed. Bytes 3
  // and 4 fall on ROM, and the comparison below requires those cells to be unchanged.
  for (auto [a, v] : c.ram_writes) ram[a] = v;
  Bytes vram = before.vram;
  // With the video window still open, 0x4000 and 0x4001 go to vram indexes 0 and 1. With autostart
  // the same block is expected in ram, because the warm start switches to all-RAM mode before the
  // data is written.
  for (auto [i, v] : c.vram_writes) vram[i] = v;
  EXPECT_TRUE(std::equal(ram.begin(), ram.end(), m->ram));
  EXPECT_TRUE(std::equal(vram.begin(), vram.end(), m->vram));

  if (c.autostart) {
    // EndsAtFFFF runs at 0x0100 but starts at 0xFFFE, so a PC taken from the start address would
    // fail here.
    EXPECT_EQ(m->PC, c.run);
    EXPECT_EQ(m->SP, 0xAFC1);
    EXPECT_EQ(m->ports[kLatchMemory], 0xFF);
  } else {
    EXPECT_EQ(m->PC, 0x1234);
    EXPECT_EQ(m->SP, 0x4321);
    EXPECT_EQ(m->ports[kLatchMemory], before.ports[kLatchMemory]);
  }
  // Must follow the order of MachineState::regs. The comparison covers eight entries and so leaves
  // out PC and SP, which autostart changes.
  const int32_t others[] = {m->A, m->B, m->C, m->D, m->E, m->H, m->L, m->F};
  EXPECT_TRUE(std::equal(std::begin(others), std::end(others), before.regs));
  EXPECT_EQ(m->loaded_size, 0x7777);
  // This type does not ask for focus, even with autostart, unlike the other types below.
  EXPECT_EQ(frontend.focused, 0);
}

// The lambda turns the case name into part of the test name, so names must be unique and hold only
// letters and digits. EndsAtFFFF matters because a 16-bit address counter can never pass 0xFFFF to
// end a loop.
INSTANTIATE_TEST_SUITE_P(
    Cases, TapeD0Test,
    ::testing::Values(D0Case{"Example",
                             0x9000,
                             0x9002,
                             0x9000,
                             {0x11, 0x22, 0x33},
                             false,
                             true,
                             {{0x9000, 0x11}, {0x9001, 0x22}, {0x9002, 0x33}},
                             {}},
                      D0Case{"CrossesRom",
                             0xBFFE,
                             0xC001,
                             0xBFFE,
                             {1, 2, 3, 4},
                             false,
                             true,
                             {{0xBFFE, 1}, {0xBFFF, 2}},
                             {}},
                      D0Case{"EndsAtFFFF", 0xFFFE, 0xFFFF, 0x0100, {1, 2}, false, true, {}, {}},
                      D0Case{"VideoWindowLandsInRam",
                             0x4000,
                             0x4001,
                             0x4000,
                             {0x77, 0x88},
                             true,
                             true,
                             {{0x4000, 0x77}, {0x4001, 0x88}},
                             {}},
                      D0Case{"NoAutostartKeepsVideoMode",
                             0x4000,
                             0x4001,
                             0x4000,
                             {0x77, 0x88},
                             true,
                             false,
                             {},
                             {{0, 0x77}, {1, 0x88}}}),
    [](const auto& info) { return std::string(info.param.name); });

// 65536 bytes: the largest block, read from file_buffer up to offset 22 + 65535.
TEST_F(ImageTest, D0BlockOverTheWholeAddressSpaceFillsRamAndKeepsRom) {
  // The length, 0xFFFF - 0 + 1 = 65536, does not fit in 16 bits and would become 0 there.
  Bytes data(65536);
  for (size_t j = 0; j < data.size(); ++j) data[j] = static_cast<uint8_t>(j * 7 + 1);
  load(tape_d0(0x0000, 0xFFFF, 0x0000, data));
  // The range includes the warm-start stack word: at 0xAFC1 the data byte is 0x48, not 0xFD, so
  // the block must be written after the warm start.
  for (uint32_t a = 0; a < kRomStart; ++a) ASSERT_EQ(m->ram[a], data[a]) << a;
  for (size_t i = 0; i < kRomSize; ++i) ASSERT_EQ(m->ram[kRomStart + i], rom_byte(int(i))) << i;
}

// The end word is the load address plus the number of data bytes, modulo 65536: 0x1234 + 5 gives
// 0x1239, and 0xFFFE + 4 gives 0x0002.
struct OtherCase {
  const char* name;
  Bytes file;
  uint16_t load;  // the word at 0x0243 before the load
  bool video_mode;
  bool autostart;
  Writes data_writes;
  uint16_t end_word;  // expected at 0x0245
};
void PrintTo(const OtherCase& c, std::ostream* os) {
  *os << c.name;
}

class TapeOtherTest : public ImageTest, public ::testing::WithParamInterface<OtherCase> {};

TEST_P(TapeOtherTest, LoadsAtTheBasicStartWord) {
  const OtherCase& c = GetParam();
  // Written straight to ram, and before the reference state is copied, so the expected image below
  // already contains it.
  poke_word(0x0243, c.load);
  if (c.video_mode) m->ports[kLatchMemory] = 0xFD;
  mark_registers(*m);
  const MachineState before(*m, frontend);

  load(c.file, c.autostart);

  Bytes ram = before.ram;
  // No autostart condition here: this type performs the warm start in either case.
  for (auto [a, v] : kWarmStack) ram[a] = v;
  // Bytes that fall on ROM are not listed. In WrapsPastFFFF, 1 and 2 aim at 0xFFFE and 0xFFFF and
  // are dropped, while 3 and 4 land at 0x0000 and 0x0001.
  for (auto [a, v] : c.data_writes) ram[a] = v;
  ram[0x0245] = static_cast<uint8_t>(c.end_word & 0xFF);
  ram[0x0246] = static_cast<uint8_t>(c.end_word >> 8);
  EXPECT_TRUE(std::equal(ram.begin(), ram.end(), m->ram));
  EXPECT_EQ(ram_word(0x0245), c.end_word);
  // Holds even when the machine began in video mode, since the warm start closes the window before
  // the data at 0x5000 is written.
  EXPECT_TRUE(std::equal(before.vram.begin(), before.vram.end(), m->vram));
  // One less than the file size, not the number of data bytes: FiveBytes is 22 bytes long and
  // gives 21.
  EXPECT_EQ(m->loaded_size, (c.file.size() - 1) & 0xFFFF);
  // Warm-started whatever autostart says.
  EXPECT_EQ(m->PC, 0x02FD);
  EXPECT_EQ(m->SP, 0xAFC1);
  EXPECT_EQ(m->ports[kLatchMemory], 0xFF);
  EXPECT_EQ(frontend.focused, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TapeOtherTest,
    ::testing::Values(
        // n = 22: the 5 bytes from offset 16; the last byte stays out.
        OtherCase{"FiveBytes",
                  tape_other(0xD3, {1, 2, 3, 4, 5}),
                  0x1234,
                  false,
                  true,
                  {{0x1234, 1}, {0x1235, 2}, {0x1236, 3}, {0x1237, 4}, {0x1238, 5}},
                  0x1239},
        // The start word is read after the warm start, in all-RAM mode.
        OtherCase{"FromVideoModeWithoutAutostart",
                  tape_other(0x00, {9, 8, 7}),
                  0x5000,
                  true,
                  false,
                  {{0x5000, 9}, {0x5001, 8}, {0x5002, 7}},
                  0x5003},
        OtherCase{"WrapsPastFFFF",
                  tape_other(0xD1, {1, 2, 3, 4}),
                  0xFFFE,
                  false,
                  true,
                  {{0x0000, 3}, {0x0001, 4}},
                  0x0002},
        // n = 17, the shortest: the header and the last byte, nothing loaded.
        OtherCase{"HeaderAndLastByteOnly", tape_other(0x00, {}), 0x1234, false, true, {}, 0x1234}),
    [](const auto& info) { return std::string(info.param.name); });

// 65536 bytes, the longest tape of another type: loaded_size holds n - 1 = 65535 whole, and
// the block wraps past FFFFh onto the bottom of memory.
TEST_F(ImageTest, LongestOtherTapeLoadsAllButItsHeaderAndLastByte) {
  // The 17 bytes taken off are the 16 before the data and the last byte of the file, which is not
  // loaded.
  Bytes data(65536 - 17);
  // The pattern repeats every 251 bytes, not 256, so data displaced by a whole 256-byte page
  // shows. The + 1 keeps zeros out.
  for (size_t j = 0; j < data.size(); ++j) data[j] = static_cast<uint8_t>(j % 251 + 1);
  // The wrapped data later covers this word too, yet the expected end word depends on its original
  // value, so the start must be read before the copy gets here.
  poke_word(0x0243, 0x1000);
  load(tape_other(0x01, data));
  EXPECT_EQ(m->loaded_size, 65535);
  for (uint32_t a = 0x1000; a < kRomStart; ++a) ASSERT_EQ(m->ram[a], data[a - 0x1000]) << a;
  for (size_t i = 0; i < kRomSize; ++i) ASSERT_EQ(m->ram[kRomStart + i], rom_byte(int(i))) << i;
  // The end word is written last, over the wrapped data.
  EXPECT_EQ(ram_word(0x0245), (0x1000 + data.size()) & 0xFFFF);
  // The end word is 0x1000 + 65519 = 0x1_0FEF, cut to 0x0FEF, so the last data byte lies at
  // 0x0FEE. Its index, 0xFFEE, is 65518, the last in data.
  EXPECT_EQ(m->ram[0x0FEE], data[0x10000 - 0x1000 + 0x0FEE]);
}

// Each case pairs a file with the exact code and message expected. When create is false, bytes is
// ignored and the file is never written.
struct ErrorCase {
  const char* name;
  std::string file;  // relative to the test folder
  Bytes bytes;       // written there unless file names something absent
  bool create;
  int code;
  const char* message;
};
void PrintTo(const ErrorCase& c, std::ostream* os) {
  *os << c.name;
}

class LoadErrorTest : public ImageTest, public ::testing::WithParamInterface<ErrorCase> {};

// Builds a file of exactly n bytes: the signature without its terminating null, the type, then
// 0x33 as filler. The resize can also cut, so n should be at least kSignatureSize + 1 to keep
// both.
Bytes sized(const char* signature, size_t n, uint8_t type = kTapeTypeAddressed) {
  Bytes b(signature, signature + kSignatureSize);
  b.push_back(type);
  b.resize(n, 0x33);
  return b;
}

// A file of 64 bytes that starts with text, to try signatures that are almost right.
Bytes starting(const std::string& text) {
  Bytes b(text.begin(), text.end());
  // Long enough that the signature decides the outcome; a file shorter than the signature gives a
  // read error instead, as in EightBytes.
  b.resize(64, 0x41);
  return b;
}

TEST_P(LoadErrorTest, RaisesAndLeavesTheMachineAndBufferUntouched) {
  const ErrorCase& c = GetParam();
  const std::string p = c.create ? write(c.file, c.bytes) : path(c.file);
  // A nonzero fill, so that clearing the buffer shows up as well as reading a file into it.
  std::memset(m->file_buffer, 0x5A, sizeof m->file_buffer);
  // A warm start would turn this into 0xFF, so one performed before the refusal is caught by the
  // final comparison.
  m->ports[kLatchMemory] = 0xFD;
  mark_registers(*m);
  const MachineState before(*m, frontend);
  try {
    m->NewLoadFile(p, true);
    // Reached only if the load returns normally. FAIL leaves the test at once, and an exception of
    // another type is not caught here, so GoogleTest reports it as a failure.
    FAIL() << "no error";
  } catch (const IoError& e) {
    EXPECT_EQ(e.code(), c.code);
    EXPECT_STREQ(e.what(), c.message);
    EXPECT_EQ(e.path(), p);
    EXPECT_EQ(e.message_with_path(), std::string(c.message) + ": " + p);
  }
  // Every refusal comes before the machine is touched, so the buffer is untouched too.
  EXPECT_EQ(MachineState(*m, frontend).diff(before, true), "");
}

// Size cases sit just past a limit: 65537 bytes is one over the longest tape without addresses,
// and kTapeBody is one under the shortest. TapeBlockWrapsPastFFFF supplies all three bytes its
// addresses imply, yet is refused because 0x0001 is below 0xFFFF; only tapes without addresses may
// wrap.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadErrorTest,
    ::testing::Values(
        ErrorCase{"EightBytes", "short.lvt", Bytes{'L', 'V', 'O', 'V', '/', '2', '.', '0'}, true,
                  io_code::kReadBeyondEnd, "Read beyond end of file"},
        ErrorCase{"TapeWithoutType", "notype.lvt",
                  Bytes{'L', 'V', 'O', 'V', '/', '2', '.', '0', '/'}, true, io_code::kReadBeyondEnd,
                  "Read beyond end of file"},
        ErrorCase{"Missing", "absent.lvt", {}, false, io_code::kFileNotFound, "File not found"},
        ErrorCase{"MissingFolder",
                  "absent/x.lvt",
                  {},
                  false,
                  io_code::kInvalidFilename,
                  "Invalid filename"},
        ErrorCase{"TapeTooLarge", "big.lvt", sized("LVOV/2.0/", 90002), true,
                  io_code::kFileTooLarge, "File too large"},
        ErrorCase{"SnapshotTooLarge", "big.sav", sized("LVOV/DUMP", 90002), true,
                  io_code::kFileTooLarge, "File too large"},
        // loaded_size would keep only the low 16 bits of n - 1.
        ErrorCase{"OtherTapeOver64KiB", "long.lvt", sized("LVOV/2.0/", 65537, 0x01), true,
                  io_code::kFileTooLarge, "File too large"},
        ErrorCase{"TapeHeaderCutShort", "cut.lvt", sized("LVOV/2.0/", kTapeData - 1), true,
                  io_code::kTapeIncomplete, "Tape image is incomplete"},
        // Without addresses: shorter than the header and the last byte, as cut short.
        ErrorCase{"OtherTapeOfTypeByteOnly", "t10.lvt", sized("LVOV/2.0/", kTapeType + 1, 0x00),
                  true, io_code::kTapeIncomplete, "Tape image is incomplete"},
        ErrorCase{"OtherTapeOneByteShort", "t16.lvt", sized("LVOV/2.0/", kTapeBody, 0x00), true,
                  io_code::kTapeIncomplete, "Tape image is incomplete"},
        ErrorCase{"TapeBlockWrapsPastFFFF", "wrap.lvt", tape_d0(0xFFFF, 0x0001, 0xFFFF, {1, 2, 3}),
                  true, io_code::kTapeBlockReversed, "Tape block ends before it starts"},
        // Almost a signature: letter case and one character count.
        ErrorCase{"LowerCaseTape", "a.lvt", starting("lvov/2.0/\xD0"), true, io_code::kNotAnImage,
                  "Not a tape image or snapshot"},
        ErrorCase{"TapeWithDash", "b.lvt", starting("LVOV/2.0-\xD0"), true, io_code::kNotAnImage,
                  "Not a tape image or snapshot"},
        ErrorCase{"LowerCaseDump", "c.sav", starting("LVOV/dump"), true, io_code::kNotAnImage,
                  "Not a tape image or snapshot"},
        ErrorCase{"MixedCaseDump", "d.sav", starting("Lvov/DUMP"), true, io_code::kNotAnImage,
                  "Not a tape image or snapshot"},
        ErrorCase{"Text", "e.txt", starting("Hello, world"), true, io_code::kNotAnImage,
                  "Not a tape image or snapshot"}),
    [](const auto& info) { return std::string(info.param.name); });

// The buffer holds the file and zeros after it, not what a longer file left there.
TEST_F(ImageTest, ShortTapeAfterLongOneLeavesZerosInTheBufferPastItsEnd) {
  load(tape_d0(0x9000, 0x90FF, 0x9000, Bytes(256, 0xAA)));
  // Shows that the long tape really was loaded; otherwise the check for zeros below could pass on
  // a buffer that was never filled.
  ASSERT_EQ(m->ram[0x9000], 0xAA);
  // Equal start and end addresses make a block of one byte, the shortest an addressed tape can
  // describe.
  const Bytes short_tape = tape_d0(0x8000, 0x8000, 0x8000, {0x42});
  load(short_tape);
  EXPECT_EQ(m->ram[0x8000], 0x42);
  EXPECT_TRUE(std::equal(short_tape.begin(), short_tape.end(), m->file_buffer));
  // Without clearing, the 0xAA bytes of the first tape would remain from the end of the short one
  // onward.
  EXPECT_TRUE(std::all_of(m->file_buffer + short_tape.size(), std::end(m->file_buffer),
                          [](uint8_t b) { return b == 0; }));
}

}  // namespace
}  // namespace zemtar::images_test
