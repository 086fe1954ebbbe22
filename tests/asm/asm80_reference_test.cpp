// asm80, the assembler the firmware was first written for, as the reference: zemtar-asm must
// write the same bytes as its "-t bin" for every firmware program and for sources that use
// every documented opcode and every operand form.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/cpu/disasm.h"
#include "support/temp_dir.h"

namespace {

using zemtar::testing::TempDir;

const std::string kSource = ZEMTAR_SOURCE_DIR;
const std::string kAsm80 = kSource + "/node_modules/asm80/asm80.js";
const std::string kNode = ZEMTAR_NODE;

bool have_asm80() {
  return !kNode.empty() && std::filesystem::exists(kAsm80);
}

#define REQUIRE_ASM80()                                                                    \
  if (!have_asm80())                                                                       \
  GTEST_SKIP() << "asm80 is not installed (node and node_modules/asm80: scripts/setup.sh " \
                  "runs npm ci); zemtar-asm is not compared with it"

std::vector<uint8_t> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string shell(const std::string& cmd) {
  std::string out;
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  if (!p) return "popen failed";
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int status = pclose(p);
  if (WEXITSTATUS(status) != 0) out += "\n(exit " + std::to_string(WEXITSTATUS(status)) + ")";
  return out;
}

struct Both {
  std::vector<uint8_t> asm80, ours;
  std::string log;
};

// Assembles main (in dir, beside what it includes) with both; asm80 writes its .bin beside
// the source, zemtar-asm into a file of its own.
Both assemble_both(const TempDir& dir, const std::string& main) {
  Both b;
  const std::string stem = main.substr(0, main.rfind('.'));
  std::filesystem::remove(dir.file(stem + ".bin"));
  b.log = shell("cd '" + dir.path().string() + "' && '" + kNode + "' '" + kAsm80 +
                "' -m I8080 -t bin '" + main + "'");
  b.asm80 = read_bytes(dir.file(stem + ".bin"));
  b.log += shell(std::string(ZEMTAR_BIN_DIR) + "/zemtar-asm -o '" + dir.file(stem + ".ours") +
                 "' '" + dir.file(main) + "'");
  b.ours = read_bytes(dir.file(stem + ".ours"));
  return b;
}

void write_text(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The first place where they differ, for the message.
std::string first_difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (a[i] != b[i]) {
      char t[64];
      std::snprintf(t, sizeof t, "at %zX: asm80 %02X, ours %02X", i, a[i], b[i]);
      return t;
    }
  return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
}

// The build's own bios.dat, demo.lvt and hello.lvt, which zemtar-asm made, are what asm80 makes
// of the same sources.
TEST(Asm80Reference, FirmwareProgramsAreByteIdentical) {
  REQUIRE_ASM80();
  const std::string firmware = ZEMTAR_FIRMWARE_DIR;
  if (firmware.empty()) GTEST_SKIP() << "the firmware is not built (ZEMTAR_BUILD_FIRMWARE=OFF)";
  TempDir dir;
  for (const auto& f : std::filesystem::directory_iterator(kSource + "/firmware"))
    if (f.path().extension() == ".a80") std::filesystem::copy(f.path(), dir.path());
  std::filesystem::copy(firmware + "/version.a80", dir.path());
  const std::string bin = ZEMTAR_BIN_DIR;
  const std::pair<const char*, std::string> programs[] = {{"zemtar.a80", bin + "/bios.dat"},
                                                          {"demo.a80", bin + "/demo.lvt"},
                                                          {"hello.a80", bin + "/hello.lvt"}};
  for (const auto& [program, built] : programs) {
    const Both b = assemble_both(dir, program);
    ASSERT_FALSE(b.asm80.empty()) << program << ": " << b.log;
    EXPECT_TRUE(b.asm80 == b.ours) << program << ": " << first_difference(b.asm80, b.ours);
    EXPECT_TRUE(b.asm80 == read_bytes(built))
        << built << ": " << first_difference(b.asm80, read_bytes(built));
  }
}

// The disassembler writes C123H; an assembler wants a number to start with a digit.
std::string for_assembler(std::string text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    const bool starts = i == 0 || text[i - 1] == ' ' || text[i - 1] == ',';
    size_t j = i;
    while (j < text.size() && text[j] != ' ' && text[j] != ',') ++j;
    const std::string word = text.substr(i, j - i);
    if (starts && word.size() >= 2 && word.back() == 'H' && word[0] >= 'A' && word[0] <= 'F' &&
        word.find_first_not_of("0123456789ABCDEF", 0) == word.size() - 1 && i > 0)
      out += '0';
    out += word;
    if (j < text.size()) out += text[j];
    i = j + 1;
  }
  return out;
}

// Every documented opcode, with operand bytes that differ from one to the next, written as the
// disassembler reads it: both assemblers must give back the bytes.
TEST(Asm80Reference, EveryOpcodeFromTheDisassemblersText) {
  TempDir dir;
  std::string source = "        ORG 0\n";
  std::vector<uint8_t> expected;
  for (int op = 0; op < 256; ++op) {
    if (zemtar::is_alternate(static_cast<uint8_t>(op))) continue;
    const uint8_t b1 = static_cast<uint8_t>(op * 7 + 0x91), b2 = static_cast<uint8_t>(op ^ 0xA5);
    const zemtar::Disassembly d = zemtar::disassemble(static_cast<uint8_t>(op), b1, b2);
    for (int k = 0; k < d.length; ++k) expected.push_back(d.bytes[k]);
    source += "        " + for_assembler(std::string(d.text())) + "\n";
  }
  ASSERT_EQ(expected.size() > 244, true);
  write_text(dir.file("ops.a80"), source);
  // Ours alone first: this part needs no node.
  const std::string log = shell(std::string(ZEMTAR_BIN_DIR) + "/zemtar-asm -o '" +
                                dir.file("ops.ours") + "' '" + dir.file("ops.a80") + "'");
  const std::vector<uint8_t> ours = read_bytes(dir.file("ops.ours"));
  ASSERT_EQ(ours.size(), 0x10000u) << log;
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), ours.begin())) << first_difference(
      expected, std::vector<uint8_t>(ours.begin(), ours.begin() + expected.size()));
  REQUIRE_ASM80();
  const Both b = assemble_both(dir, "ops.a80");
  EXPECT_TRUE(b.asm80 == b.ours) << first_difference(b.asm80, b.ours) << b.log;
}

// Operand forms, directives and expressions whose values are whole at every step.
TEST(Asm80Reference, OperandFormsAndDirectives) {
  REQUIRE_ASM80();
  TempDir dir;
  write_text(dir.file("defs.a80"), "; included\nBASE    EQU 8000h\nCOUNT   EQU 3\n");
  const char* sources[] = {
      // numbers in every notation, characters, case, labels with and without a colon
      "        .include \"defs.a80\"\n"
      "        ORG BASE\n"
      "start:  mvi a,0Fh\n"
      "        MVI B,0x1F\n"
      "        Mvi C,$2F\n"
      "        MVI D,1010b\n"
      "        MVI E,99\n"
      "        MVI H,'A'\n"
      "        MVI L,\"z\"\n"
      "        MVI M,'z'-'a'\n"
      "loop    MOV A,M\n"
      "        LXI H,'AB'\n"
      "        LXI D,start+10h\n"
      "        LXI SP,0BF00h\n"
      "        JMP loop\n"
      "        CALL $+3\n"
      "        JNZ $\n"
      "        DB 1, 2, \"text; with, marks\", 0\n"
      "        DB 'x', 0FFh, -1, -128\n"
      "        DW start, loop-start, -2, 1234h\n"
      "        DS 4\n"
      "        DS 3,0E5h\n"
      "        DB \"a\\nb\\tc\\\\d\"\n"
      "        END start\n",
      // expressions at asm80's precedence, with whole values at every step
      "        .ORG 100h\n"
      "V       EQU 1234h\n"
      "        DB lsb(V), msb(V), lsb(V+1), msb(V)+1\n"
      "        DB 2+3*4, 20/4/5, 2*3 % 4, 1+2&3, 6&3|4, (1+2)*3, 100-10-1\n"
      "        DW V/16, V % 100h, V&0FF0h, V|1, (V+2)*2, -V\n"
      "        MVI A,-1 & 0FFh\n"
      "        DB -2|1, -6/4, -7 % 3, 0-2|1\n"
      "        ADI (V/100h) & 7Fh\n"
      "        CPI 'z'+1\n"
      "        .binfrom 100h\n"
      "        .binto end-1\n"
      "end:\n",
      // repeats, forward references, ORG backwards
      "        ORG 200h\n"
      "        .rept 4\n"
      "        INR A\n"
      "        DB $ & 0FFh\n"
      "        .endm\n"
      "        LDA fwd\n"
      "        STA fwd+1\n"
      "        LHLD table\n"
      "        SHLD table+2\n"
      "        ORG 180h\n"
      "table:  DW fwd, fwd\n"
      "fwd:    RST 3\n"
      "        .binfrom 180h\n"
      "        .binto 220h\n",
  };
  for (const char* source : sources) {
    write_text(dir.file("t.a80"), source);
    const Both b = assemble_both(dir, "t.a80");
    ASSERT_FALSE(b.asm80.empty()) << source << b.log;
    ASSERT_FALSE(b.ours.empty()) << source << b.log;
    EXPECT_TRUE(b.asm80 == b.ours) << source << first_difference(b.asm80, b.ours);
  }
}

}  // namespace
