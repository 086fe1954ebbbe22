// zemtar-asm as a person runs it: the files it writes, its errors and exit status, and a tape
// it makes run on the machine.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/base/layout.h"
#include "support/headless.h"
#include "support/temp_dir.h"

namespace {

using zemtar::testing::TempDir;

using AsmRun = zemtar::testing::HeadlessResult;

AsmRun run_asm(const std::string& args) {
  // The arguments travel as one string, so callers pass each path through quoted() to keep it a
  // single argument.
  return zemtar::testing::run_program("", "zemtar-asm", args);
}

std::vector<uint8_t> read_bytes(const std::string& path) {
  // A file that can't be opened gives an empty vector, not an error, so the tests check the size
  // before they index into the result.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_text(const std::string& path, const std::string& text) {
  // Binary mode keeps each newline a single byte, and the temporary stream closes at the end of
  // the statement, so the file is complete before a program reads it.
  std::ofstream(path, std::ios::binary) << text;
}

std::string quoted(const std::string& s) {
  // The path must not itself hold a single quote, which would end the quoting early.
  return "'" + s + "'";
}

TEST(ZemtarAsm, EveryErrorPrintedAndNothingWritten) {
  TempDir dir;
  write_text(dir.file("bad.a80"), " ORG 100h\n MVI A,300\n FOO\n JMP nowhere\n");
  // An older output stays as it was.
  write_text(dir.file("bad.bin"), "old");
  // With no -o the binary would go to bad.bin beside the source, the very file that holds the old
  // bytes.
  const AsmRun r = run_asm(quoted(dir.file("bad.a80")) + " --lst " + quoted(dir.file("bad.lst")) +
                           " --sym " + quoted(dir.file("bad.sym")));
  EXPECT_EQ(r.status, 1);
  const std::string f = dir.file("bad.a80");
  // Columns count from 1 and include the leading space: in " MVI A,300" the 300 starts at column
  // 8. The label is reported in upper case though the source has it in lower case.
  EXPECT_EQ(r.out, f + ":2:8: error: value 300 out of range for a byte\n" + f +
                       ":3:2: error: unknown mnemonic FOO\n" + f +
                       ":4:6: error: undefined label NOWHERE\n");
  EXPECT_EQ(read_bytes(dir.file("bad.bin")), (std::vector<uint8_t>{'o', 'l', 'd'}));
  EXPECT_FALSE(std::filesystem::exists(dir.file("bad.lst")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("bad.sym")));
  // Only the files we wrote: no temporary one left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            2);
}

TEST(ZemtarAsm, WritesTheBinaryBesideTheSourceAndFindsIncludes) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("inc"));
  write_text(dir.file("inc/defs.a80"), "VALUE EQU 42h\n");
  // The included file lies in inc and not beside prog.asm, so only the -I option lets the first
  // run find it.
  write_text(dir.file("prog.asm"), " .include \"defs.a80\"\n ORG 8000h\n MVI A,VALUE\n");
  const AsmRun r = run_asm("-I " + quoted(dir.file("inc")) + " " + quoted(dir.file("prog.asm")));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "");
  const std::vector<uint8_t> bin = read_bytes(dir.file("prog.bin"));
  // The binary is the whole 64 KB address space, so an index into it is a machine address: MVI A
  // is 3Eh at 8000h, its operand 42h at 8001h.
  ASSERT_EQ(bin.size(), 0x10000u);
  EXPECT_EQ(bin[0x8000], 0x3E);
  EXPECT_EQ(bin[0x8001], 0x42);

  // The same source without -I must fail. It writes to a new name because prog.bin already exists
  // from the first run.
  const AsmRun missing = run_asm(quoted(dir.file("prog.asm")) + " -o " + quoted(dir.file("x.bin")));
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.out.find("prog.asm:1:11: error: cannot open include file \"defs.a80\""),
            std::string::npos)
      << missing.out;
  EXPECT_FALSE(std::filesystem::exists(dir.file("x.bin")));

  // A bad command line exits with 2, errors in the source with 1.
  EXPECT_EQ(run_asm("").status, 2);
  EXPECT_EQ(run_asm("--bogus x.a80").status, 2);
}

// A .lvt that zemtar-asm writes loads and runs on the machine with Zemtar's ROM: the program
// fills the screen with ink 1 and loops.
TEST(ZemtarAsm, TapeRunsToItsPicture) {
  if (!std::filesystem::exists(std::string(ZEMTAR_BIN_DIR) + "/bios.dat"))
    GTEST_SKIP() << "the firmware is not built (ZEMTAR_BUILD_FIRMWARE=OFF)";
  TempDir dir;
  write_text(dir.file("fill.a80"),
             "; fills the screen\n"
             "        ORG 9000h\n"
             "main:   MVI A,0FDh\n"
             "        OUT 0C2h\n"
             "        LXI H,4000h\n"
             "loop:   MVI M,0F0h\n"
             "        INX H\n"
             "        MOV A,H\n"
             "        CPI 80h\n"
             "        JNZ loop\n"
             "done:   JMP done\n"
             "        END main\n");
  const AsmRun r = run_asm(quoted(dir.file("fill.a80")) + " -o " + quoted(dir.file("fill.lvt")));
  ASSERT_EQ(r.status, 0) << r.out;
  const std::vector<uint8_t> tape = read_bytes(dir.file("fill.lvt"));
  // The program is 19 bytes: 7 before loop, 9 in the loop, 3 for the final JMP.
  ASSERT_EQ(tape.size(), zemtar::layout::kTapeData + 19);
  EXPECT_EQ(tape[zemtar::layout::kTapeType], zemtar::layout::kTapeTypeAddressed);

  const auto h = zemtar::testing::run_headless(
      "--frames 50 --load " + quoted(dir.file("fill.lvt")) + " --frames 20 --dump-vram " +
      quoted(dir.file("vram.bin")) + " --disasm PC 1");
  ASSERT_EQ(h.status, 0) << h.out;
  // The final JMP sits 16 bytes in, at 9010h, so a PC there shows that the fill loop has ended.
  EXPECT_NE(h.out.find("9010  C3 10 90  JMP 9010H"), std::string::npos) << h.out;
  const std::vector<uint8_t> vram = read_bytes(dir.file("vram.bin"));
  ASSERT_EQ(vram.size(), 0x4000u);
  // HL runs from 4000h until H reaches 80h, which is 4000h writes, one for every byte of the dump.
  EXPECT_EQ(std::count(vram.begin(), vram.end(), 0xF0), 0x4000);
}

}  // namespace
