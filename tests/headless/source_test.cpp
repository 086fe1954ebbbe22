// --load of an assembler source: the same machine as --load of the tape zemtar-asm makes of
// it, its labels, a refusal like a bad tape's, and --break FILE:LINE.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/headless.h"
#include "support/images.h"
#include "support/temp_dir.h"

namespace {

using zemtar::testing::run_headless;
using zemtar::testing::TempDir;

// Single quotes make the shell take the path literally, spaces and dollar signs included. The path
// itself must hold no single quote, as that would end the quoting.
std::string sh_quote(const std::string& s) {
  return "'" + s + "'";
}

// A file that cannot be opened gives an empty vector, not an error, so a caller that needs content
// has to check the size.
std::vector<uint8_t> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The program's loop calls a routine of an included file.
struct Program {
  TempDir dir;
  std::string rom, source;
  // The streams are temporaries, closed at the end of their statements, so both sources are
  // complete on disk before a test starts a program. The tests depend on the line numbers and
  // addresses of this text: inserting a line or changing an instruction's length moves the
  // expected values below.
  Program() {
    rom = dir.write("bios.dat", zemtar::testing::rom_image({}));
    std::ofstream(dir.file("lib.a80")) << "; the library\n"
                                          "next:   INX H\n"  // 2  900F
                                          "        RET\n";   // 3
    source = dir.file("prog.a80");
    std::ofstream(source) << "; fills the screen\n"            // 1
                             "        ORG 9000h\n"             // 2
                             "main:   MVI A,0FDh\n"            // 3  9000
                             "        OUT 0C2h\n"              // 4  9002
                             "        LXI H,4000h\n"           // 5  9004
                             "loop:   MVI M,0F0h\n"            // 6  9007
                             "        CALL next\n"             // 7  9009
                             "        MOV A,H\n"               // 8  900C
                             "        CPI 80h\n"               // 9
                             "        JNZ loop\n"              // 10
                             "done:   JMP done\n"              // 11
                             "        .include \"lib.a80\"\n"  // 12
                             "        END main\n";             // 13
  }
};

TEST(HeadlessSource, LoadsAsTheTapeZemtarAsmMakes) {
  Program p;
  const std::string lvt = p.dir.file("prog.lvt");
  const std::string asm_cmd = std::string(ZEMTAR_BIN_DIR) + "/zemtar-asm -o " + sh_quote(lvt) +
                              " " + sh_quote(p.source) + " 2>&1";
  // Zero means the assembler ran and succeeded. Without the tape, the second pass of the loop
  // would have nothing to compare.
  ASSERT_EQ(std::system(asm_cmd.c_str()), 0);
  std::string out[2];
  std::vector<uint8_t> ram[2], vram[2];
  const std::string files[2] = {p.source, lvt};
  for (int i = 0; i < 2; ++i) {
    const std::string r = p.dir.file("ram" + std::to_string(i)),
                      v = p.dir.file("vram" + std::to_string(i));
    // Three frames run before the load, so the file arrives in a machine that is already going.
    // The first dump shows the state right after loading, the second the state after the program
    // has run for 20 frames; both end up in out.
    const auto h = run_headless("--rom " + sh_quote(p.rom) + " --frames 3 --load " +
                                sh_quote(files[i]) + " --dump-state - --frames 20 --dump-state -" +
                                " --dump-ram " + sh_quote(r) + " --dump-vram " + sh_quote(v));
    ASSERT_EQ(h.status, 0) << h.out;
    out[i] = h.out;
    ram[i] = read_bytes(r);
    vram[i] = read_bytes(v);
  }
  EXPECT_EQ(out[0], out[1]);
  EXPECT_TRUE(ram[0] == ram[1]);
  EXPECT_TRUE(vram[0] == vram[1]);
  // The size check keeps two missing files, both read as empty, from passing as equal video
  // memory.
  ASSERT_EQ(vram[0].size(), 0x4000u);
  // HL runs from 4000h until H reaches 80h, so the loop stores F0h at 4000h to 7FFFh, which is
  // 4000h bytes, the whole of video memory.
  EXPECT_EQ(std::count(vram[0].begin(), vram[0].end(), 0xF0), 0x4000);

  // The labels, the included file's too, name the addresses.
  const auto d = run_headless("--rom " + sh_quote(p.rom) + " --load " + sh_quote(p.source) +
                              " --disasm LOOP 3");
  // LOOP finds the label written as loop in the source, and the operand bytes 15 90, low byte
  // first, are shown as NEXT, the label from lib.a80.
  EXPECT_EQ(d.out,
            "9007  36 F0     MVI M,F0H\n9009  CD 15 90  CALL NEXT\n900C  7C        MOV A,H\n");
}

TEST(HeadlessSource, BreakAtFileAndLineStopsAtThatLinesAddress) {
  Program p;
  struct Row {
    std::string at;
    int pc;
  };
  const Row rows[] = {
      {p.source + ":7", 0x9009},  // as given to --load
      {"prog.a80:8", 0x900C},     // its file name
      {"lib.a80:2", 0x9015},      // an included file
      {"prog.a80:6", 0x9007},     // a labelled line
  };
  for (const Row& row : rows) {
    // --break comes after --load because a FILE:LINE place is looked up in the source last loaded.
    // Status 3 is the stop at the breakpoint, and --disasm PC 1 then prints the address it stopped
    // at.
    const auto h = run_headless("--rom " + sh_quote(p.rom) + " --load " + sh_quote(p.source) +
                                " --break " + sh_quote(row.at) + " --frames 5 --disasm PC 1");
    EXPECT_EQ(h.status, 3) << row.at << ": " << h.out;
    char expected[8];
    // Four hex digits, two spaces and the terminator take 7 of the 8 bytes. rfind from position 0
    // then matches at the very start of the output only, which makes it a prefix test.
    std::snprintf(expected, sizeof expected, "%04X  ", row.pc);
    EXPECT_EQ(h.out.rfind(expected, 0), 0u) << row.at << ": " << h.out;
  }
  const auto none = run_headless("--rom " + sh_quote(p.rom) + " --load " + sh_quote(p.source) +
                                 " --break prog.a80:1 --break other.a80:3 --frames 1");
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.out, "Zemtar: no code at other.a80:3 in the source last loaded.\n");
}

// Refused like a bad tape: the first error's place in the message, the run goes on.
TEST(HeadlessSource, ErrorsAreRefusedWithTheFirstOnesPlace) {
  TempDir dir;
  const std::string rom = dir.write("bios.dat", zemtar::testing::rom_image({}));
  const std::string bad = dir.file("bad.asm");
  std::ofstream(bad) << " ORG 9000h\n NOP\n MVI A,300\n FOO\n";
  const auto h =
      run_headless("--rom " + sh_quote(rom) + " --load " + sh_quote(bad) + " --disasm 9000 1");
  EXPECT_EQ(h.status, 1);
  // The path appears twice, once in the error's place and once as the file that was refused. The
  // disassembly after it shows that the options following a refused load are still carried out.
  EXPECT_EQ(h.out, "Zemtar: Errors in the source: " + bad +
                       ":3:8: error: value 300 out of range for a byte: " + bad +
                       ".\n9000  00        NOP\n");
}

}  // namespace
