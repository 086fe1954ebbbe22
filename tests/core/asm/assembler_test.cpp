// The assembler library: the dialect, the errors with their places, the outputs and the line
// table. asm80 itself is compared in tests/asm/asm80_reference_test.cpp.
#include "core/asm/assembler.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/base/layout.h"
#include "core/debug/symbols.h"

namespace zemtar {
namespace {

// Sources by name, for .include without the file system.
AsmOptions files(std::map<std::string, std::string> by_name) {
  AsmOptions o;
  // The map is captured by value, so the reader goes on working after files() has returned and its
  // argument is gone. The second argument is ignored: a name has to match its key exactly, folder
  // part included.
  o.reader = [by_name](const std::string& name, const std::string&) -> std::optional<std::string> {
    const auto it = by_name.find(name);
    // The missing.a80 row relies on this nullopt for its "cannot open include file" error.
    if (it == by_name.end()) return std::nullopt;
    return it->second;
  };
  return o;
}

// The bytes from r.low to r.high, both included. Leading space from an ORG is left out, while a
// gap inside the range shows as whatever the memory holds there.
std::vector<uint8_t> emitted(const AsmResult& r) {
  // A high below low stands for no bytes at all; without this check the end iterator could come
  // before the first one.
  if (r.high < r.low) return {};
  // The + 1 is there because high is the last address used: bytes at 0x100 to 0x106 give 7
  // elements.
  return {r.memory.begin() + r.low, r.memory.begin() + r.high + 1};
}

// Keeps the order of r.errors, so one comparison checks the number of errors, their order and
// their text.
std::vector<std::string> messages(const AsmResult& r) {
  std::vector<std::string> m;
  for (const AsmError& e : r.errors) m.push_back(e.message());
  return m;
}

struct Bytes {
  const char* source;
  std::vector<uint8_t> bytes;
};

// Each row is assembled on its own and must give exactly these bytes without an error. Among other
// things the rows fix that names ignore case and their colon is optional, that $ is taken anew in
// each .rept copy, and that END does not stop the assembly: DB 9 after it still gives a byte.
TEST(Assembler, DialectGivesTheseBytes) {
  // The precedence row, worked out: 2*3 % 4 is 2*(3%4) = 6, 1+2&3 is 1+(2&3) = 3, and 6&3|4 is
  // 6&(3|4) = 6. Unary minus is looser than |, so -2|1 is -(2|1) = -3, or 0xFD. Equal operators go
  // from the left: 20/2/5 = 2.
  const Bytes rows[] = {
      {" MVI A,0Fh\n MVI B,0x0F\n MVI C,$0F\n MVI D,1010b\n MVI E,15\n MVI H,%1010\n MVI L,17q",
       {0x3E, 15, 0x06, 15, 0x0E, 15, 0x16, 10, 0x1E, 15, 0x26, 10, 0x2E, 15}},
      {" mvi a,'A'\n Mvi A,\"z\"+1\n LXI H,'AB'", {0x3E, 'A', 0x3E, '{', 0x21, 'B', 'A'}},
      // asm80's order: + - loosest, then *, then / %, then &, then |.
      {" DB 2+3*4, 2*3 % 4, 1+2&3, 6&3|4, (1+2)*3, 20/2/5, -1 & 0FFh, 10-2-3, -2|1, 5&-2",
       {14, 6, 3, 6, 9, 2, 0xFF, 5, 0xFD, 4}},
      {" DB lsb(1234h), msb(1234h), LSB(-3), msb(0FFFFh)", {0x34, 0x12, 0xFD, 0xFF}},
      {" ORG 100h\nhere: JMP $\n DW $+2, here", {0xC3, 0x00, 0x01, 0x05, 0x01, 0x00, 0x01}},
      {" LXI D,later\nlater EQU 4321h", {0x11, 0x21, 0x43}},
      {" JMP fwd\nfwd: NOP", {0xC3, 0x03, 0x00, 0x00}},
      {"loop MOV A,B\n JMP LOOP\nLoop2: jmp loop", {0x78, 0xC3, 0, 0, 0xC3, 0, 0}},
      {" DB \"Hi\", 0, 'a\\nb', \"it's\"", {'H', 'i', 0, 'a', '\n', 'b', 'i', 't', '\'', 's'}},
      {" DB 1\n DS 2\n DB 2\n DS 2,0AAh", {1, 0, 0, 2, 0xAA, 0xAA}},
      {" .rept 2\n NOP\n .rept 3\n INR A\n .endm\n .endm",
       {0, 0x3C, 0x3C, 0x3C, 0, 0x3C, 0x3C, 0x3C}},
      {"COUNT EQU 3\n .REPT COUNT\n DB $\n .ENDM", {0, 1, 2}},
      {" MOV M,A ; a comment; with ';' in it\n PUSH PSW\n POP H\n RST 7\n LDAX D\n STAX B",
       {0x77, 0xF5, 0xE1, 0xFF, 0x1A, 0x02}},
      {"start: NOP\n END start\n DB 9", {0, 9}},
      {" DW -1, 1234h", {0xFF, 0xFF, 0x34, 0x12}},
      {"V = 5\n DB V", {5}},
  };
  for (const Bytes& row : rows) {
    const AsmResult r = assemble(row.source, "t.a80");
    // EXPECT and not ASSERT, so one bad row does not hide the rows after it.
    EXPECT_TRUE(r.ok()) << row.source << "\n" << (r.ok() ? "" : r.errors[0].message());
    EXPECT_EQ(emitted(r), row.bytes) << row.source;
  }
}

// Integers at every step, where asm80 keeps a fraction until the end.
TEST(Assembler, ComputesInIntegers) {
  // Division binds tighter than *, so 7*3/2 is 7*(3/2) = 7*1 = 7, (7*3)/2 is 21/2 = 10 and 7/2*2
  // is 3*2 = 6. With fractions kept, the first would be 10.5 and the last 7.
  const AsmResult r = assemble(" DB 7*3/2, (7*3)/2, 7/2*2", "t.a80");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(emitted(r), (std::vector<uint8_t>{7, 10, 6}));
}

struct Broken {
  std::string source;
  std::vector<std::string> errors;
};

TEST(Assembler, EveryErrorWithItsPlace) {
  // ok.a80 defines the label that the last row jumps to, so a name from an included file must
  // resolve in the main one. The error in lib.a80 is on its second line, which shows that an
  // included file counts its own lines.
  const std::map<std::string, std::string> included = {
      {"lib.a80", "; a library\n BOGUS\n"},
      {"ok.a80", "shared: NOP\n"},
  };
  // Places are file:line:column, both counted from 1, and the column is that of the faulty token:
  // in "  MOV A,Q" the Q is the ninth character. In the row of 300 parentheses the first is at
  // column 5, so column 105 is the 101st.
  const Broken rows[] = {
      {" FOO A", {"m.a80:1:2: error: unknown mnemonic FOO"}},
      {"  MOV A,Q", {"m.a80:1:9: error: bad operand Q"}},
      {" LXI M,0", {"m.a80:1:6: error: bad operand M"}},
      {" PUSH SP", {"m.a80:1:7: error: bad operand SP"}},
      {" JMP nowhere", {"m.a80:1:6: error: undefined label NOWHERE"}},
      {"x: NOP\nX: NOP", {"m.a80:2:1: error: label X already defined at m.a80:1"}},
      {" MVI A,300", {"m.a80:1:8: error: value 300 out of range for a byte"}},
      {" DB -129", {"m.a80:1:5: error: value -129 out of range for a byte"}},
      {" LXI H,10000h", {"m.a80:1:8: error: value 65536 out of range for a word"}},
      {" .include \"missing.a80\"",
       {"m.a80:1:11: error: cannot open include file \"missing.a80\""}},
      {" DB \"abc", {"m.a80:1:5: error: unterminated string"}},
      {" .rept 2\n NOP", {"m.a80:1:2: error: '.rept' without '.endm'"}},
      {" NOP\n .endm", {"m.a80:2:2: error: '.endm' without '.rept'"}},
      {" MOV A", {"m.a80:1:2: error: MOV takes 2 operands"}},
      {" RST 8", {"m.a80:1:6: error: RST takes 0 to 7"}},
      {" DB 1/0", {"m.a80:1:6: error: division by zero"}},
      {" DB 12Z", {"m.a80:1:5: error: bad number 12Z"}},
      {" DB (1+2", {"m.a80:1:9: error: missing ')'"}},
      {" ORG 0FFFFh\n DW 1", {"m.a80:2:2: error: address past FFFFh"}},
      {"N2345678901234567890123456789012345678901: NOP",
       {"m.a80:1:1: error: name N23456789012... longer than 40 characters"}},
      {" DB " + std::string(300, '(') + "1", {"m.a80:1:105: error: expression nested too deeply"}},
      {"A EQU B\nB EQU A",
       {"m.a80:1:7: error: A depends on itself", "m.a80:2:7: error: B depends on itself"}},
      // Every error, in the order of the source, an included file's by its own name.
      {" .include \"ok.a80\"\n FOO\n .include \"lib.a80\"\n MVI A,256\n JMP shared\n CALL gone",
       {"m.a80:2:2: error: unknown mnemonic FOO", "lib.a80:2:2: error: unknown mnemonic BOGUS",
        "m.a80:4:8: error: value 256 out of range for a byte",
        "m.a80:6:7: error: undefined label GONE"}},
  };
  for (const Broken& row : rows) {
    const AsmResult r = assemble(row.source, "m.a80", files(included));
    EXPECT_FALSE(r.ok()) << row.source;
    // The whole list is compared, so an extra follow-on error fails a row just as a missing one
    // does.
    EXPECT_EQ(messages(r), row.errors) << row.source;
  }
}

TEST(Assembler, BinaryIsTheRangeAsm80Writes) {
  const AsmResult whole = assemble(" ORG 8000h\n DB 1,2", "t.a80");
  ASSERT_TRUE(whole.ok());
  const std::vector<uint8_t> all = whole.binary();
  ASSERT_EQ(all.size(), 0x10000u);
  EXPECT_EQ(all[0x8000], 1);
  EXPECT_EQ(all[0x8001], 2);
  // Everything but the two bytes must be 0, since with no range given the output is the full 64
  // KB.
  EXPECT_EQ(std::count(all.begin(), all.end(), 0), 0x10000 - 2);

  // Both ends are included, and .binto may name a label defined further down: last is 8003h, so
  // 8001h to 8003h gives 2, 3, 4.
  const AsmResult range =
      assemble(" ORG 8000h\n .binfrom 8001h\n .binto last\n DB 1,2,3\nlast: DB 4,5", "t.a80");
  ASSERT_TRUE(range.ok());
  EXPECT_EQ(range.binary(), (std::vector<uint8_t>{2, 3, 4}));
  // .binto alone runs from 0.
  const AsmResult to = assemble(" ORG 2\n .binto 3\n DB 7,8,9", "t.a80");
  EXPECT_EQ(to.binary(), (std::vector<uint8_t>{0, 0, 7, 8}));
}

TEST(Assembler, TapeRunsAtTheEndLabelOrTheFirstOrg) {
  const AsmResult r = assemble(" ORG 9000h\n DB 0AAh\nmain: JMP main\n END main", "t.a80");
  ASSERT_TRUE(r.ok());
  const std::vector<uint8_t> t = r.tape();
  // Four bytes follow the header: 0AAh at 9000h and the three of the JMP at 9001h to 9003h. The
  // end word is therefore the last address, not the one after it.
  ASSERT_EQ(t.size(), layout::kTapeData + 4);
  EXPECT_TRUE(std::equal(layout::kTapeSignature, layout::kTapeSignature + layout::kSignatureSize,
                         t.begin()));
  EXPECT_EQ(t[layout::kTapeType], layout::kTapeTypeAddressed);
  // Header words are stored low byte first.
  auto word = [&](size_t at) { return t[at] | t[at + 1] << 8; };
  EXPECT_EQ(word(layout::kTapeStart), 0x9000);
  EXPECT_EQ(word(layout::kTapeEnd), 0x9003);
  // END main sets the run address, which here differs from the start of the data.
  EXPECT_EQ(word(layout::kTapeRun), 0x9001);
  EXPECT_EQ(t[layout::kTapeData], 0xAA);
  EXPECT_EQ(t[layout::kTapeData + 1], 0xC3);

  // The second ORG lies below the first. The data starts at the lowest address, 8000h, and spans
  // 0x101 bytes to 8100h, while the run address stays with the first ORG.
  const AsmResult no_end = assemble(" ORG 8100h\n NOP\n ORG 8000h\n NOP", "t.a80");
  const std::vector<uint8_t> t2 = no_end.tape();
  ASSERT_EQ(t2.size(), layout::kTapeData + 0x101);
  EXPECT_EQ(t2[layout::kTapeRun] | t2[layout::kTapeRun + 1] << 8, 0x8100);
  EXPECT_EQ(t2[layout::kTapeStart] | t2[layout::kTapeStart + 1] << 8, 0x8000);

  // A source that writes its own header keeps it: the tape is its output range.
  const AsmResult own = assemble(
      " ORG 8000h-16\n DB \"LVOV/2.0/\", 0D3h, 0,0,0,0,0,0\n .binfrom 8000h-16\n .binto e\n"
      " NOP\ne: DB 0",
      "t.a80");
  ASSERT_TRUE(own.ok());
  EXPECT_EQ(own.tape(), own.binary());
  // The header is 9 + 1 + 6 = 16 bytes, and NOP and DB 0 add two more. A second header put in
  // front would make it longer.
  EXPECT_EQ(own.tape().size(), 18u);
}

TEST(Assembler, LineTableGivesAddressesAndLines) {
  const std::map<std::string, std::string> included = {{"lib/sub.a80", "sub: INR A\n RET\n"}};
  const AsmResult r = assemble(
      " ORG 8000h\nstart:\n MVI A,1 ; line 3\n CALL sub\n JMP start\n .include \"lib/sub.a80\"\n",
      "dir/prog.a80", files(included));
  ASSERT_TRUE(r.ok()) << r.errors[0].message();
  // The layout behind the numbers below: MVI at 8000h, CALL at 8002h, JMP at 8005h, then from the
  // included file INR A at 8008h and RET at 8009h.
  EXPECT_EQ(r.address_of_line("dir/prog.a80", 3), 0x8000);
  EXPECT_EQ(r.address_of_line("prog.a80", 4), 0x8002);  // by its base name too
  EXPECT_EQ(r.address_of_line("prog.a80", 2), 0x8000);  // a label's line: the next bytes
  EXPECT_EQ(r.address_of_line("sub.a80", 2), 0x8009);
  EXPECT_EQ(r.address_of_line("prog.a80", 99), std::nullopt);
  EXPECT_EQ(r.address_of_line("other.a80", 3), std::nullopt);
  // An address in the middle of an instruction finds its line too: 8004h is the third byte of the
  // CALL at 8002h.
  const AsmLine* l = r.line_at(0x8004);  // inside CALL sub
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->file, "dir/prog.a80");
  EXPECT_EQ(l->line, 4);
  EXPECT_EQ(l->text, " CALL sub");
  l = r.line_at(0x8008);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->file, "lib/sub.a80");
  EXPECT_EQ(l->line, 1);
  // One past the RET, the last byte, so no line owns it.
  EXPECT_EQ(r.line_at(0x800A), nullptr);
}

// The listing's table and the symbol file read back into the debugger's names.
TEST(Assembler, ListingAndSymbolFileNameTheLabels) {
  const AsmResult r = assemble(
      " ORG 0C000h\ncold: NOP\nwarm: JMP cold\nPORT EQU 0C2h\n DB \"A long string here\"\n",
      "rom.a80");
  ASSERT_TRUE(r.ok());
  for (const std::string& text : {r.listing(), r.symbol_file()}) {
    SymbolTable t;
    // Exactly COLD, WARM and PORT: no code or string row of the listing may be taken for a symbol.
    EXPECT_EQ(t.load_text(text, "x"), 3u) << text;
    EXPECT_EQ(t.find("COLD"), 0xC000);
    EXPECT_EQ(t.find("WARM"), 0xC001);
    EXPECT_EQ(t.find("PORT"), 0x00C2);
  }
  // The operand C000h appears low byte first, as 00 C0, and the spacing is part of the check.
  EXPECT_NE(r.listing().find("C001  C3 00 C0     warm: JMP cold\n"), std::string::npos)
      << r.listing();
  EXPECT_NE(r.symbol_file().find("\nWARM = C001\n"), std::string::npos);
}

TEST(Assembler, FileThatCannotBeReadIsAnError) {
  const AsmResult r = assemble_file("/nonexistent/zemtar/prog.a80");
  // The failure comes back in the result and is not thrown. ASSERT stops here if the list is
  // empty, before errors[0] is read.
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0].file, "/nonexistent/zemtar/prog.a80");
}

}  // namespace
}  // namespace zemtar
