// The disassembler against the project's assembler: every documented instruction assembled
// by asm80 disassembles to text that asm80 assembles back to the same bytes.
#include "core/cpu/disasm.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/debug/symbols.h"
#include "cpu_fixture.h"
#include "support/temp_dir.h"

namespace zemtar {
namespace {

// Both paths come from build definitions. An empty node path makes the tests that need the
// assembler skip.
const std::string kAsm80 = std::string(ZEMTAR_SOURCE_DIR) + "/node_modules/asm80/asm80.js";
const std::string kNode = ZEMTAR_NODE;

bool have_asm80() {
  return !kNode.empty() && std::filesystem::exists(kAsm80);
}

// Assembles lines at address 0 and returns the bytes from asm80's Intel HEX output.
std::vector<uint8_t> assemble(const std::vector<std::string>& lines, std::string& log) {
  testing::TempDir dir;
  {
    // The inner block closes the stream, so the source is fully written before the assembler opens
    // it.
    std::ofstream src(dir.file("t.a80"));
    src << " .ORG 0\n";
    // The leading blank keeps the mnemonic out of the column where a label would start.
    for (const std::string& l : lines) src << " " << l << "\n";
  }
  // The command changes into the temporary directory first, so that t.hex and out.txt are created
  // there. Both output streams go to out.txt, which becomes the log.
  const std::string cmd = "cd '" + dir.path().string() + "' && '" + kNode + "' '" + kAsm80 +
                          "' -m I8080 t.a80 > out.txt 2>&1";
  const int rc = std::system(cmd.c_str());
  std::ifstream out(dir.file("out.txt"));
  log.assign(std::istreambuf_iterator<char>(out), {});
  std::vector<uint8_t> bytes;
  std::ifstream hex(dir.file("t.hex"));
  // An empty result means failure; the callers then print the log.
  if (rc != 0 || !hex) return bytes;
  std::string rec;
  while (std::getline(hex, rec)) {
    // Eleven characters make the shortest record: the colon, two digits of length, four of
    // address, two of type and two of checksum. In :03000000C323C156 the length is 3, the address
    // 0, the type 00, and the data C3 23 C1 starts at character 9.
    if (rec.size() < 11 || rec[0] != ':') continue;
    const int n = std::stoi(rec.substr(1, 2), nullptr, 16);
    const int at = std::stoi(rec.substr(3, 4), nullptr, 16);
    // Only type 00 carries program bytes; the end record is passed over here.
    if (rec.substr(7, 2) != "00") continue;
    // Bytes are placed by address, not by order of arrival, and a gap between records would read
    // as zeros.
    if (bytes.size() < static_cast<size_t>(at + n)) bytes.resize(static_cast<size_t>(at + n));
    for (int i = 0; i < n; ++i)
      bytes[static_cast<size_t>(at + i)] = static_cast<uint8_t>(
          std::stoi(rec.substr(9 + 2 * static_cast<size_t>(i), 2), nullptr, 16));
  }
  return bytes;
}

// The disassembler writes C123H as the Intel manuals print addresses; asm80, like most
// assemblers, wants a number to start with a digit, so 0 goes in front for it.
std::string for_asm80(std::string_view text) {
  const size_t space = text.find(' ');
  // An instruction without operands needs no change.
  if (space == std::string_view::npos) return std::string(text);
  std::string out(text.substr(0, space + 1));
  std::string_view operands = text.substr(space + 1);
  // Operand by operand: a hex number with its H suffix that starts with a letter gets a 0.
  while (!operands.empty()) {
    const size_t comma = operands.find(',');
    const std::string_view op = operands.substr(0, comma);
    // C123H becomes 0C123H, while 3FH already starts with a digit. The registers A to H are one
    // character long and so fail the size test, and a symbol such as PUTCH does not end in H.
    const bool hex_letter =
        op.size() >= 2 && op.back() == 'H' && op[0] >= 'A' && op[0] <= 'F' &&
        op.substr(0, op.size() - 1).find_first_not_of("0123456789ABCDEF") == std::string_view::npos;
    if (hex_letter) out += '0';
    out += op;
    // This must come before remove_prefix: npos + 1 wraps to 0, which would remove nothing and
    // repeat the last operand for ever.
    if (comma == std::string_view::npos) break;
    out += ',';
    operands.remove_prefix(comma + 1);
  }
  return out;
}

// The documented instruction set, written from Intel's mnemonics, with operands that differ
// from one instruction to the next (and often start with a letter).
std::vector<std::string> documented_source() {
  const char* r[] = {"B", "C", "D", "E", "H", "L", "M", "A"};
  const char* rp[] = {"B", "D", "H", "SP"};
  const char* cc[] = {"NZ", "Z", "NC", "C", "PO", "PE", "P", "M"};
  std::vector<std::string> s;
  int k = 0;
  // The counter k is shared with word, so each operand depends on its position in the list. The
  // first call gives 37 + 1FH = 44H, written 044H; the leading 0 lets the assembler take values
  // that start with a letter.
  auto byte = [&] {
    char t[8];
    std::snprintf(t, sizeof t, "0%02XH", (++k * 37 + 0x1F) & 0xFF);
    return std::string(t);
  };
  // After the eight MVI operands k becomes 9, so LXI B gets 0C836H. The text takes seven of the
  // eight characters, with its terminator.
  auto word = [&] {
    char t[8];
    std::snprintf(t, sizeof t, "0%04XH", (++k * 0x1D3B + 0xC123) & 0xFFFF);
    return std::string(t);
  };
  // MOV M,M is left out because its encoding, 76H, is HLT, which is added further down. That
  // leaves 63 moves.
  for (auto d : r)
    for (auto x : r)
      if (std::string(d) != "M" || std::string(x) != "M")
        s.push_back(std::string("MOV ") + d + "," + x);
  for (auto d : r) s.push_back(std::string("MVI ") + d + "," + byte());
  for (auto p : rp) s.push_back(std::string("LXI ") + p + "," + word());
  for (auto p : rp) {
    s.push_back(std::string("INX ") + p);
    s.push_back(std::string("DCX ") + p);
    s.push_back(std::string("DAD ") + p);
  }
  for (auto x : {"STAX B", "STAX D", "LDAX B", "LDAX D"}) s.push_back(x);
  for (auto x : {"SHLD ", "LHLD ", "STA ", "LDA "}) s.push_back(x + word());
  for (auto d : r) {
    s.push_back(std::string("INR ") + d);
    s.push_back(std::string("DCR ") + d);
  }
  for (auto x : {"RLC", "RRC", "RAL", "RAR", "DAA", "CMA", "STC", "CMC", "NOP", "HLT", "RET",
                 "PCHL", "SPHL", "XTHL", "XCHG", "DI", "EI"})
    s.push_back(x);
  for (auto op : {"ADD ", "ADC ", "SUB ", "SBB ", "ANA ", "XRA ", "ORA ", "CMP "})
    for (auto x : r) s.push_back(op + std::string(x));
  for (auto op : {"ADI ", "ACI ", "SUI ", "SBI ", "ANI ", "XRI ", "ORI ", "CPI ", "IN ", "OUT "})
    s.push_back(op + byte());
  for (auto c : cc) {
    s.push_back(std::string("R") + c);
    s.push_back(std::string("J") + c + " " + word());
    s.push_back(std::string("C") + c + " " + word());
  }
  s.push_back("JMP " + word());
  s.push_back("CALL " + word());
  for (auto p : {"B", "D", "H", "PSW"}) {
    s.push_back(std::string("PUSH ") + p);
    s.push_back(std::string("POP ") + p);
  }
  for (int n = 0; n < 8; ++n) s.push_back("RST " + std::to_string(n));
  return s;
}

TEST(DisassemblerOracle, EveryDocumentedInstructionAssemblesBackToItsBytes) {
  if (!have_asm80()) GTEST_SKIP() << "asm80 is not installed (scripts/setup.sh runs npm ci)";
  const std::vector<std::string> source = documented_source();
  // 256 opcodes less the 12 alternates tested below.
  ASSERT_EQ(source.size(), 244u);
  std::string log;
  const std::vector<uint8_t> bytes = assemble(source, log);
  ASSERT_FALSE(bytes.empty()) << log;

  std::vector<std::string> texts;
  std::set<int> opcodes;
  size_t at = 0;
  while (at < bytes.size()) {
    // Operand bytes beyond the end are given as 0, so that the last instruction does not read
    // outside the vector.
    const uint8_t b1 = at + 1 < bytes.size() ? bytes[at + 1] : 0;
    const uint8_t b2 = at + 2 < bytes.size() ? bytes[at + 2] : 0;
    const Disassembly d = disassemble(bytes[at], b1, b2);
    EXPECT_FALSE(d.alternate) << d.text();
    // The length has two sources, the result and instruction_length. The walk below relies on the
    // second, so they must agree.
    EXPECT_EQ(d.length, instruction_length(bytes[at]));
    opcodes.insert(bytes[at]);
    texts.push_back(for_asm80(d.text()));
    // A wrong length would throw the walk out of step and make it take operands for opcodes.
    at += d.length;
  }
  EXPECT_EQ(at, bytes.size());
  // As many different opcodes as source lines, so no line assembled to an opcode that another
  // already had.
  EXPECT_EQ(opcodes.size(), 244u);
  EXPECT_EQ(texts.size(), 244u);

  const std::vector<uint8_t> again = assemble(texts, log);
  ASSERT_FALSE(again.empty()) << log;
  // Equal sizes are required before the loop below indexes both vectors with one offset.
  ASSERT_EQ(again.size(), bytes.size());
  // Instruction by instruction, so a failure names the text.
  at = 0;
  // Each source line gives one instruction, so source[i] and texts[i] describe the same one.
  for (size_t i = 0; i < texts.size(); ++i) {
    const int n = instruction_length(bytes[at]);
    for (int j = 0; j < n; ++j)
      ASSERT_EQ(again[at + static_cast<size_t>(j)], bytes[at + static_cast<size_t>(j)])
          << "'" << source[i] << "' came back as '" << texts[i] << "'";
    at += static_cast<size_t>(n);
  }
}

TEST(DisassemblerOracle, AlternatesReadAsWhatTheyDoAndAreMarked) {
  if (!have_asm80()) GTEST_SKIP() << "asm80 is not installed (scripts/setup.sh runs npm ci)";
  struct Alt {
    uint8_t op, runs_as;
  };
  // The second number is the documented opcode that does the same thing. The assembler produces
  // only that one, so the bytes cannot come back unchanged.
  const Alt alts[] = {{0x08, 0x00}, {0x10, 0x00}, {0x18, 0x00}, {0x20, 0x00},
                      {0x28, 0x00}, {0x30, 0x00}, {0x38, 0x00}, {0xCB, 0xC3},
                      {0xD9, 0xC9}, {0xDD, 0xCD}, {0xED, 0xCD}, {0xFD, 0xCD}};
  std::vector<std::string> texts;
  std::vector<uint8_t> expected;
  for (const Alt& a : alts) {
    // For CB the text is JMP* C123H. Without the star and with a 0 in front it assembles to C3 23
    // C1: the opcode from runs_as, then the operand bytes.
    const Disassembly d = disassemble(a.op, 0x23, 0xC1);
    EXPECT_TRUE(d.alternate) << d.text();
    EXPECT_TRUE(is_alternate(a.op));
    std::string t(d.text());
    const size_t star = t.find('*');
    ASSERT_NE(star, std::string::npos) << t;
    t.erase(star, 1);
    texts.push_back(for_asm80(t));
    expected.push_back(a.runs_as);
    for (int j = 1; j < d.length; ++j) expected.push_back(d.bytes[j]);
  }
  std::string log;
  // A failed assembly returns no bytes and so cannot match either.
  EXPECT_EQ(assemble(texts, log), expected) << log;
}

struct TextCase {
  std::vector<uint8_t> bytes;
  const char* text;
};

// The forms the issue and the manuals show, and the symbols in operands.
TEST(Disassembler, TextsAsTheManualsPrintThem) {
  SymbolTable symbols;
  // The name replaces a 16-bit operand equal to its address, in LXI as well as in CALL.
  symbols.add("PUTCH", 0xC4E5);
  const TextCase cases[] = {
      {{0x3E, 0x3F}, "MVI A,3FH"},
      {{0x21, 0x00, 0x80}, "LXI H,8000H"},
      {{0xC2, 0x23, 0xC1}, "JNZ C123H"},
      {{0xCD, 0xE5, 0xC4}, "CALL PUTCH"},
      {{0x36, 0x00}, "MVI M,00H"},
      {{0xF5}, "PUSH PSW"},
      {{0xFF}, "RST 7"},
      {{0xDB, 0xC2}, "IN C2H"},
      {{0x31, 0xE5, 0xC4}, "LXI SP,PUTCH"},
      {{0xCB, 0x00, 0xC0}, "JMP* C000H"},
      {{0x10}, "NOP*"},
      {{0x76}, "HLT"},
  };
  for (const TextCase& c : cases) {
    // Shorter instructions pass 0 for the bytes they lack; the length check then shows that these
    // were not counted.
    const Disassembly d = disassemble(c.bytes[0], c.bytes.size() > 1 ? c.bytes[1] : 0,
                                      c.bytes.size() > 2 ? c.bytes[2] : 0, &symbols);
    EXPECT_EQ(d.text(), c.text);
    EXPECT_EQ(d.length, c.bytes.size()) << c.text;
    // A string built from the plain pointer runs to the first NUL, so it equals the text only if
    // the terminator follows directly.
    EXPECT_EQ(std::string(d.chars), c.text) << "not NUL-terminated";
  }
}

TEST(Disassembler, ReadsAsTheProcessorSeesMemory) {
  auto m = make_bare_machine();
  // An instruction at FFFF takes its operand from 0000 and 0001.
  m->ram[0xFFFF] = 0xC3;
  m->ram[0x0000] = 0x34;
  m->ram[0x0001] = 0x12;
  // The low byte comes first: 34 from 0000, then 12 from 0001.
  EXPECT_EQ(disassemble(*m, 0xFFFF).text(), "JMP 1234H");
  // In video mode the low RAM is hidden (reads 0) and the window shows video memory.
  m->ram[0x4000] = 0x76;
  m->vram[0] = 0x3E;
  m->vram[1] = 0x5A;
  // FD clears bit 1 of latch C2, which turns video mode on.
  m->ports[0xC2] = 0xFD;
  // ram[0] still holds 34H, so reading the array directly would give another instruction than NOP.
  EXPECT_EQ(disassemble(*m, 0x0000).text(), "NOP");
  EXPECT_EQ(disassemble(*m, 0x4000).text(), "MVI A,5AH");
  m->ports[0xC2] = 0xFF;
  // With the latch back at FF the same address shows the RAM byte 76H again, untouched by the
  // video bytes.
  EXPECT_EQ(disassemble(*m, 0x4000).text(), "HLT");
  // The bytes past the length are not read into the result.
  const Disassembly d = disassemble(*m, 0x4000);
  EXPECT_EQ(d.bytes[1], 0);
}

TEST(Disassembler, PreviousInstructionFindsTheStartBefore) {
  auto m = make_bare_machine();
  // LXI H,0000H at 8000, MVI A,00H at 8003, NOP at 8005.
  const uint8_t code[] = {0x21, 0x00, 0x00, 0x3E, 0x00, 0x00};
  for (size_t i = 0; i < sizeof code; ++i) m->ram[0x8000 + i] = code[i];
  for (int i = 0; i < 24; ++i) m->ram[0x7FE8 + i] = 0x00;  // NOPs before it
  // The byte at 8004 is 00 and would pass for a NOP ending at 8005. Only decoding from further
  // back shows that it is the operand of the MVI at 8003.
  EXPECT_EQ(previous_instruction(*m, 0x8005), 0x8003);
  // The same trap twice over: 8001 and 8002 also look like NOPs but belong to the LXI at 8000.
  EXPECT_EQ(previous_instruction(*m, 0x8003), 0x8000);
}

}  // namespace
}  // namespace zemtar
