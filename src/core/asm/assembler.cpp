/*
 * Turns 8080 source text into a 64 KiB memory image with a line table, labels and errors, and
 * derives the binary, tape, symbol file and listing from that result. Lines are parsed into
 * statements, includes and repeats are flattened into one list, and each label is tied to its
 * first definition. The list is then walked repeatedly until the labels hold still, and once more
 * to emit bytes and report errors. The steps share the statement list, the symbol table and a
 * current key, the statement's index, by which errors are finally sorted. Statements point at file
 * names and line texts owned by the assembler object, so they are good only while it lives.
 */
#include "assembler.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <utility>

#include "../base/byte_file.h"
#include "../base/io_error.h"
#include "../base/layout.h"
#include "../debug/symbols.h"

namespace zemtar {

namespace {

// Bounds the recursion of expand, which calls itself for repeats as well as for includes.
constexpr int kMaxIncludeDepth = 32;
// Ends the layout of a source whose labels never settle; the reporting pass follows in either
// case.
constexpr int kLayoutPasses = 8;
constexpr size_t kMaxSourceSize = 16u << 20;
constexpr int64_t kMaxRepeat = 65536;
// Statements after includes and repeats, and the depth of an expression: a source beyond
// them is refused rather than filling memory or the stack.
constexpr size_t kMaxStatements = 1000000;
// Counted in signed_term, which each pair of parentheses enters twice, so 99 nested pairs around a
// plain number pass and the hundredth is refused.
constexpr int kMaxExpressionDepth = 200;

// Folds only ASCII letters, whatever the locale, and leaves the bytes of UTF-8 characters alone.
std::string upper(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return r;
}

// A digit cannot start a name, which is how an expression tells the number 0FFH from the label
// FFH.
bool is_name_start(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool is_name_char(char c) {
  return is_name_start(c) || (c >= '0' && c <= '9');
}
// A carriage return counts as blank, so one left at the end of a line does not become part of an
// operand.
bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

std::string base_name(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
// Keeps the trailing slash so that a file name can be appended directly. A path without a slash
// gives an empty string, which leaves the name relative to the working directory.
std::string folder_of(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// How the operands are packed into the instruction. The form alone fixes the number of operands
// and of bytes, so addresses can be laid out before any operand has a value.
enum class Form : uint8_t {
  kNone,     // NOP
  kRegDst,   // INR r: r << 3
  kRegSrc,   // ADD r
  kMov,      // MOV r,r
  kMvi,      // MVI r,byte
  kLxi,      // LXI rp,word
  kPair,     // DAD/INX/DCX B|D|H|SP
  kPushPop,  // B|D|H|PSW
  kBd,       // LDAX/STAX B|D
  kWord,     // JMP addr
  kByte,     // ADI byte
  kRst,      // RST 0..7
};

struct Instr {
  // The opcode with its register or RST field zero; instruction() ORs the field in.
  uint8_t opcode;
  Form form;
};

int form_size(Form f) {
  switch (f) {
    case Form::kMvi:
    case Form::kByte: return 2;
    case Form::kLxi:
    case Form::kWord: return 3;
    default: return 1;
  }
}
int form_operands(Form f) {
  switch (f) {
    case Form::kNone: return 0;
    case Form::kMov:
    case Form::kMvi:
    case Form::kLxi: return 2;
    default: return 1;
  }
}

// Built on the first call and shared from then on. The keys are in capitals, so the caller must
// have folded the mnemonic.
const std::map<std::string, Instr, std::less<>>& instructions() {
  static const std::map<std::string, Instr, std::less<>> table = [] {
    std::map<std::string, Instr, std::less<>> t;
    const char* none[][2] = {{"NOP", "\x00"},  {"HLT", "\x76"},  {"RLC", "\x07"},  {"RRC", "\x0F"},
                             {"RAL", "\x17"},  {"RAR", "\x1F"},  {"DAA", "\x27"},  {"CMA", "\x2F"},
                             {"STC", "\x37"},  {"CMC", "\x3F"},  {"RET", "\xC9"},  {"PCHL", "\xE9"},
                             {"SPHL", "\xF9"}, {"XTHL", "\xE3"}, {"XCHG", "\xEB"}, {"DI", "\xF3"},
                             {"EI", "\xFB"}};
    // The opcode is the first char of the second string. NOP's "\x00" still works, since that char
    // is then the terminator, which is 0 too.
    for (auto& n : none) t[n[0]] = {static_cast<uint8_t>(n[1][0]), Form::kNone};
    // The position is the condition code of the 8080, so the order matters: C is 3, and JC becomes
    // C2h | 18h = DAh.
    const char* cond[8] = {"NZ", "Z", "NC", "C", "PO", "PE", "P", "M"};
    for (int c = 0; c < 8; ++c) {
      const uint8_t k = static_cast<uint8_t>(c << 3);
      t[std::string("R") + cond[c]] = {static_cast<uint8_t>(0xC0 | k), Form::kNone};
      t[std::string("J") + cond[c]] = {static_cast<uint8_t>(0xC2 | k), Form::kWord};
      t[std::string("C") + cond[c]] = {static_cast<uint8_t>(0xC4 | k), Form::kWord};
    }
    // Here too the position is the operation's code, shared by the register and the immediate
    // form: CMP is 7, giving B8h for CMP B and FEh for CPI.
    const char* alu[8] = {"ADD", "ADC", "SUB", "SBB", "ANA", "XRA", "ORA", "CMP"};
    const char* alu_imm[8] = {"ADI", "ACI", "SUI", "SBI", "ANI", "XRI", "ORI", "CPI"};
    for (int a = 0; a < 8; ++a) {
      t[alu[a]] = {static_cast<uint8_t>(0x80 | a << 3), Form::kRegSrc};
      t[alu_imm[a]] = {static_cast<uint8_t>(0xC6 | a << 3), Form::kByte};
    }
    t["JMP"] = {0xC3, Form::kWord};
    t["CALL"] = {0xCD, Form::kWord};
    t["LDA"] = {0x3A, Form::kWord};
    t["STA"] = {0x32, Form::kWord};
    t["LHLD"] = {0x2A, Form::kWord};
    t["SHLD"] = {0x22, Form::kWord};
    t["IN"] = {0xDB, Form::kByte};
    t["OUT"] = {0xD3, Form::kByte};
    t["INR"] = {0x04, Form::kRegDst};
    t["DCR"] = {0x05, Form::kRegDst};
    t["MOV"] = {0x40, Form::kMov};
    t["MVI"] = {0x06, Form::kMvi};
    t["LXI"] = {0x01, Form::kLxi};
    t["DAD"] = {0x09, Form::kPair};
    t["INX"] = {0x03, Form::kPair};
    t["DCX"] = {0x0B, Form::kPair};
    t["PUSH"] = {0xC5, Form::kPushPop};
    t["POP"] = {0xC1, Form::kPushPop};
    t["LDAX"] = {0x0A, Form::kBd};
    t["STAX"] = {0x02, Form::kBd};
    t["RST"] = {0xC7, Form::kRst};
    return t;
  }();
  return table;
}

enum class Dir : uint8_t {
  kNotOne,
  kOrg,
  kEqu,
  kDb,
  kDw,
  kDs,
  kEnd,
  kInclude,
  kBinFrom,
  kBinTo,
  kRept,
  kEndm,
};

// Expects capitals. The spellings with and without a dot share one value, so the later code need
// not tell them apart.
Dir directive(std::string_view op) {
  static const std::map<std::string, Dir, std::less<>> table = {
      {"ORG", Dir::kOrg},         {".ORG", Dir::kOrg},
      {"EQU", Dir::kEqu},         {".EQU", Dir::kEqu},
      {"=", Dir::kEqu},           {"DB", Dir::kDb},
      {".DB", Dir::kDb},          {"DEFB", Dir::kDb},
      {".BYTE", Dir::kDb},        {"DW", Dir::kDw},
      {".DW", Dir::kDw},          {"DEFW", Dir::kDw},
      {".WORD", Dir::kDw},        {"DS", Dir::kDs},
      {".DS", Dir::kDs},          {"DEFS", Dir::kDs},
      {".RES", Dir::kDs},         {"END", Dir::kEnd},
      {".END", Dir::kEnd},        {".INCLUDE", Dir::kInclude},
      {"INCLUDE", Dir::kInclude}, {".BINFROM", Dir::kBinFrom},
      {".BINTO", Dir::kBinTo},    {".REPT", Dir::kRept},
      {"REPT", Dir::kRept},       {".ENDM", Dir::kEndm},
      {"ENDM", Dir::kEndm},
  };
  const auto it = table.find(op);
  return it == table.end() ? Dir::kNotOne : it->second;
}

// Lets parse_line decide whether a first word without a colon is an operation or a label.
bool known_op(const std::string& op) {
  return directive(op) != Dir::kNotOne || instructions().count(op) != 0;
}

struct Operand {
  std::string text;
  // Added to an offset within the text, it gives the column an error is reported at.
  int column = 0;  // of its first character, from 1
};

// One line of source as parsed, before its addresses are known.
struct Stmt {
  const std::string* file = nullptr;  // name shown in messages
  int line = 0;
  const std::string* text = nullptr;  // the whole line, for the listing
  std::string label;                  // in capitals
  int label_column = 0;
  std::string op;  // mnemonic or directive in capitals; empty for none
  int op_column = 0;
  // An operand left empty between commas is kept: "DB 1,,2" has three, and evaluating the middle
  // one reports a missing operand.
  std::vector<Operand> args;
  bool defines = false;  // its label is the first of that name, so the passes set it
  bool broken = false;   // it could not be read: no second error for it
  int error_column = 0;  // why it could not be read, reported when it is first assembled
  std::string error_text;
};

struct Symbol {
  int64_t value = 0;
  // False until a pass has found a value; a use of the symbol then counts as unknown rather than
  // as an error.
  bool known = false;
  bool failed = false;  // its EQU has an error of its own: its users report none
  std::string file;
  int line = 0;
  // Rank among the definitions, from 1. Zero marks a symbol that define_labels did not enter.
  size_t order = 0;
};

// Errors as found, each with the place of its statement in assembly order, by which they are
// sorted at the end: a file's parse errors are found before its includes are read.
struct Errors {
  std::vector<AsmError>* out;
  std::vector<size_t>* keys;
  const size_t* key;
  // Both lists grow together, so keys[i] belongs to out[i]; run relies on this when it sorts.
  void add(const std::string& file, int line, int column, std::string text) const {
    out->push_back({file, line, column, std::move(text)});
    keys->push_back(*key);
  }
};

// An expression's value, or why there is none.
struct Value {
  int64_t v = 0;
  bool known = true;  // false: a label not (yet) defined
  bool ok = true;     // false: an error was found (and reported when the pass reports)
};

// A recursive descent parser that computes while it reads, without building a tree. Each level
// calls the next tighter one, from sum down to primary, which starts again at sum inside
// parentheses. The first failure sets failed_ and silences later ones, so an operand yields at
// most one error. An unplaced label sets unknown_ instead and parsing goes on with 0, so that
// syntax errors after it are still found.
class Evaluator {
 public:
  using Lookup = const std::map<std::string, Symbol>;

  Evaluator(Lookup& symbols, int64_t pc, const Stmt& stmt, const Errors* report)
      : symbols_(symbols), pc_(pc), stmt_(stmt), report_(report) {}

  Value evaluate(const Operand& operand) {
    // All state is reset here, so one evaluator can serve every operand of its statement.
    text_ = operand.text;
    base_ = operand.column;
    pos_ = 0;
    failed_ = false;
    unknown_ = false;
    depth_ = 0;
    int64_t v = sum();
    skip();
    // The levels stop at the first character they cannot use. Anything left over is an error, as
    // in "5 6".
    if (!failed_ && pos_ < text_.size()) fail(pos_, "unexpected " + rest());
    if (failed_) return {0, false, false};
    return {v, !unknown_, true};
  }

 private:
  std::string rest() const {
    std::string r(text_.substr(pos_));
    while (!r.empty() && is_blank(r.back())) r.pop_back();
    return "'" + r + "'";
  }
  // The flag is set even without a report, so a silent pass still sees that the operand is bad.
  // With the operand at column 9, offset 3 is reported as column 12.
  void fail(size_t at, std::string message) {
    if (failed_) return;
    failed_ = true;
    if (report_)
      report_->add(*stmt_.file, stmt_.line, base_ + static_cast<int>(at), std::move(message));
  }
  void skip() {
    while (pos_ < text_.size() && is_blank(text_[pos_])) ++pos_;
  }
  // Blanks are skipped even if the character does not match, so pos_ may move although the answer
  // is false.
  bool take(char c) {
    skip();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  // Keeps values within 47 bits and a sign. The product of two such values can need 94 bits, which
  // is why the callers compute in 128 bits before the check.
  int64_t checked(size_t at, __int128 v) {
    if (v > INT64_C(0x7FFFFFFFFFFF) || v < -INT64_C(0x7FFFFFFFFFFF)) {
      fail(at, "value out of range");
      return 0;
    }
    return static_cast<int64_t>(v);
  }

  // The levels as asm80 has them, lowest first: + -, *, / %, &, |.
  int64_t sum() {
    // Equal operators group from the left: 10-2-3 is (10-2)-3 = 5.
    int64_t v = product();
    for (;;) {
      skip();
      const size_t at = pos_;
      if (take('+')) {
        v = checked(at, static_cast<__int128>(v) + product());
      } else if (take('-')) {
        v = checked(at, static_cast<__int128>(v) - product());
      } else {
        return v;
      }
    }
  }
  // Division sits one level below and so binds tighter than multiplication: 2*7/2 is 2*(7/2) = 6,
  // not 7.
  int64_t product() {
    int64_t v = quotient();
    for (;;) {
      skip();
      const size_t at = pos_;
      if (!take('*')) return v;
      v = checked(at, static_cast<__int128>(v) * quotient());
    }
  }
  int64_t quotient() {
    int64_t v = negation();
    for (;;) {
      skip();
      const size_t at = pos_;
      char op = 0;
      if (take('/'))
        op = '/';
      else if (take('%'))
        op = '%';
      else
        return v;
      const int64_t d = negation();
      if (failed_) return 0;
      if (d == 0) {
        if (unknown_) return 0;  // a label not yet placed: the last pass decides
        fail(at, "division by zero");
        return 0;
      }
      // Division truncates toward zero and the remainder takes the sign of the dividend: -7/2 is
      // -3 and -7%2 is -1.
      v = op == '/' ? v / d : v % d;
    }
  }
  // A sign at the start of a term takes the whole & and | below it, as in asm80: -2|1 is -3.
  int64_t negation() { return signed_term(&Evaluator::conjunction); }
  // Here | binds tighter than &, so 1&2|4 is 1&(2|4) = 0, not 4.
  int64_t conjunction() {
    int64_t v = disjunction();
    while (take('&')) v &= disjunction();
    return v;
  }
  int64_t disjunction() {
    int64_t v = unary();
    for (;;) {
      skip();
      // "||" is no operator of ours.
      if (pos_ + 1 < text_.size() && text_[pos_] == '|' && text_[pos_ + 1] == '|') return v;
      if (!take('|')) return v;
      v |= unary();
    }
  }
  // A sign after & or | covers just the one value behind it, so 1|-2 is 1|(-2) = -1.
  int64_t unary() { return signed_term(&Evaluator::primary); }
  // Signs, then the level below (rest); the nesting is bounded so the stack holds.
  int64_t signed_term(int64_t (Evaluator::*rest)()) {
    skip();
    // Each sign in a row adds a level as well. The early return leaves depth_ raised, which does
    // no harm because evaluate resets it and the operand has already failed.
    if (++depth_ > kMaxExpressionDepth) {
      fail(pos_, "expression nested too deeply");
      return 0;
    }
    int64_t v;
    if (take('-'))
      v = -signed_term(rest);
    else if (take('+'))
      v = signed_term(rest);
    else
      v = (this->*rest)();
    --depth_;
    return v;
  }

  int64_t primary() {
    skip();
    // After a failure nothing more is read, so the levels above unwind with 0.
    if (failed_) return 0;
    if (pos_ >= text_.size()) {
      // An empty text means the operand itself is absent, while "5+" breaks off where a value
      // should follow.
      fail(pos_, text_.empty() ? "missing operand" : "expected a value");
      return 0;
    }
    const size_t at = pos_;
    const char c = text_[pos_];
    if (c == '(') {
      ++pos_;
      const int64_t v = sum();
      if (!take(')')) fail(pos_, "missing ')'");
      return v;
    }
    if (c == '\'' || c == '"') return character(at);
    // With hex digits after it, $ introduces a number, and alone it is the address of the
    // statement: $10 is 16, $+1 the address plus one. The digits win, so $A is 10.
    if (c == '$') {
      ++pos_;
      size_t end = pos_;
      while (end < text_.size() && std::isxdigit(static_cast<unsigned char>(text_[end]))) ++end;
      if (end == pos_) return pc_;
      return number(at, std::string(text_.substr(pos_, end - pos_)), 16, end);
    }
    // Reached only where a value is due, so this % is a binary prefix and not the remainder: in 7
    // % %11 the first is the operator, the second starts 3, and the result is 1.
    if (c == '%' && pos_ + 1 < text_.size() && (text_[pos_ + 1] == '0' || text_[pos_ + 1] == '1')) {
      ++pos_;
      size_t end = pos_;
      while (end < text_.size() && (text_[end] == '0' || text_[end] == '1')) ++end;
      return number(at, std::string(text_.substr(pos_, end - pos_)), 2, end);
    }
    if (c >= '0' && c <= '9') {
      // Takes all letters and digits as one word, so that suffixes are seen and "12X" is reported
      // as one bad number.
      size_t end = pos_;
      while (end < text_.size() && is_name_char(text_[end])) ++end;
      std::string word(text_.substr(pos_, end - pos_));
      const char last = static_cast<char>(std::toupper(static_cast<unsigned char>(word.back())));
      if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X'))
        return number(at, word.substr(2), 16, end);
      if (last == 'H') return number(at, word.substr(0, word.size() - 1), 16, end);
      // The B marks a binary number only if everything before it is 0 or 1. 101B is 5, while 12B
      // falls through to base ten and is refused there.
      if (last == 'B' && word.find_first_not_of("01", 0) == word.size() - 1)
        return number(at, word.substr(0, word.size() - 1), 2, end);
      if (last == 'Q' || last == 'O') return number(at, word.substr(0, word.size() - 1), 8, end);
      return number(at, word, 10, end);
    }
    if (is_name_start(c)) {
      size_t end = pos_;
      while (end < text_.size() && is_name_char(text_[end])) ++end;
      const std::string name = upper(text_.substr(pos_, end - pos_));
      pos_ = end;
      // These are functions only when a parenthesis follows; otherwise the word is looked up like
      // any label. MSB(1234H) is 12H and LSB(1234H) is 34H.
      if (name == "LSB" || name == "MSB") {
        skip();
        if (pos_ < text_.size() && text_[pos_] == '(') {
          ++pos_;
          const int64_t v = sum();
          if (!take(')')) fail(pos_, "missing ')'");
          return name == "LSB" ? v % 256 : (v >> 8) & 0xFF;
        }
      }
      const auto it = symbols_.find(name);
      // Fails without a message: the symbol's own EQU reports the error, and repeating it at each
      // use would bury the cause.
      if (it != symbols_.end() && it->second.failed) {
        failed_ = true;
        return 0;
      }
      // Two cases meet here. A name in the table without a value is merely unknown, and the caller
      // decides whether that is an error; a name missing from the table is reported once errors
      // are wanted.
      if (it == symbols_.end() || !it->second.known) {
        unknown_ = true;
        // Only the last pass knows that a name is defined nowhere.
        if (it == symbols_.end() && report_) fail(at, "undefined label " + name);
        return 0;
      }
      return it->second.value;
    }
    fail(at, "unexpected " + rest());
    return 0;
  }

  int64_t number(size_t at, const std::string& digits, int radix, size_t end) {
    pos_ = end;
    if (digits.empty()) {
      fail(at, "bad number " + std::string(text_.substr(at, end - at)));
      return 0;
    }
    int64_t v = 0;
    for (char d : digits) {
      const int u = std::toupper(static_cast<unsigned char>(d));
      // Other characters, such as the underscore, get 99, which is beyond every radix, so 1_000 is
      // refused.
      const int digit = u >= '0' && u <= '9' ? u - '0' : u >= 'A' && u <= 'Z' ? u - 'A' + 10 : 99;
      if (digit >= radix) {
        fail(at, "bad number " + std::string(text_.substr(at, end - at)));
        return 0;
      }
      v = v * radix + digit;
      // Checked after each digit, so v is below 2^32 before every multiplication and cannot
      // overflow 64 bits.
      if (v > 0xFFFFFFFFLL) {
        fail(at, "value out of range");
        return 0;
      }
    }
    return v;
  }

  // A quoted string used as a number holds one or two bytes, the first being the high one: 'AB' is
  // 4142H. DW then stores it low byte first, as 42H 41H.
  int64_t character(size_t at) {
    std::vector<uint8_t> bytes;
    size_t end = 0;
    std::string error;
    if (!decode_string(text_, at, &bytes, &end, &error)) {
      fail(at, error);
      return 0;
    }
    pos_ = end;
    if (bytes.empty() || bytes.size() > 2) {
      fail(at, bytes.empty() ? "empty character constant" : "string too long for a value");
      return 0;
    }
    int64_t v = 0;
    for (uint8_t b : bytes) v = v * 256 + b;
    return v;
  }

 public:
  // The bytes of the quoted string that starts at text[at] (escapes as asm80 reads them), and
  // the position after its closing quote.
  static bool decode_string(std::string_view text, size_t at, std::vector<uint8_t>* bytes,
                            size_t* end, std::string* error) {
    // The caller guarantees that a quote stands at this position. Only the same kind closes the
    // string, so the other kind may appear inside it unescaped.
    const char quote = text[at];
    size_t i = at + 1;
    while (i < text.size() && text[i] != quote) {
      unsigned char c = static_cast<unsigned char>(text[i]);
      // A backslash that is the very last character has nothing to escape and is taken as an
      // ordinary byte.
      if (c == '\\' && i + 1 < text.size()) {
        const char e = text[i + 1];
        i += 2;
        switch (e) {
          case 'n': bytes->push_back('\n'); break;
          case 'r': bytes->push_back('\r'); break;
          case 't': bytes->push_back('\t'); break;
          case 'b': bytes->push_back('\b'); break;
          case 'f': bytes->push_back('\f'); break;
          case '\\':
          case '\'':
          case '"':
          case '/': bytes->push_back(static_cast<uint8_t>(e)); break;
          // On failure the bytes decoded so far stay in the output, so a caller must drop them.
          default: *error = std::string("bad escape \\") + e; return false;
        }
        continue;
      }
      // UTF-8 is read as characters, each stored as its code's low byte, as asm80 does.
      uint32_t code = c;
      // The lead byte tells how many bytes follow. For C3h A9h that is one: the code starts as
      // 03h, takes in 29h and becomes E9h, the byte stored.
      int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
      if (more) code = c & (0x3F >> more);
      ++i;
      // Stops at the first byte that is no continuation, so a sequence cut short cannot swallow
      // the closing quote.
      while (more-- > 0 && i < text.size() &&
             (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) {
        code = code << 6 | (static_cast<unsigned char>(text[i]) & 0x3F);
        ++i;
      }
      bytes->push_back(static_cast<uint8_t>(code & 0xFF));
    }
    if (i >= text.size()) {
      *error = "unterminated string";
      return false;
    }
    *end = i + 1;
    return true;
  }

 private:
  Lookup& symbols_;
  int64_t pc_;
  const Stmt& stmt_;
  // Null in the layout passes, which keeps them silent.
  const Errors* report_;
  std::string_view text_;
  int base_ = 1;
  size_t pos_ = 0;
  bool failed_ = false;
  bool unknown_ = false;
  int depth_ = 0;
};

// Splits a line into label, operation and operands; reports what cannot be read.
Stmt parse_line(const std::string* file, int line, const std::string* text) {
  Stmt s;
  // Only notes the error in the statement. expand reports it, so a line that is never assembled
  // gives no message.
  auto broken = [&](size_t at, std::string why) {
    s.broken = true;
    s.error_column = static_cast<int>(at) + 1;
    s.error_text = std::move(why);
  };
  s.file = file;
  s.line = line;
  s.text = text;
  const std::string& t = *text;
  // The code ends at the first ';' outside quotes.
  size_t code_end = t.size();
  // Strings are stepped over whole, so a semicolon inside one does not start a comment.
  for (size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (c == ';') {
      code_end = i;
      break;
    }
    if (c == '"' || c == '\'') {
      // A quote after a name character is no string ("AF'"); asm80 has none in 8080 code.
      size_t j = i + 1;
      while (j < t.size() && t[j] != c) j += (t[j] == '\\' && j + 1 < t.size()) ? 2 : 1;
      if (j >= t.size()) {
        broken(i, "unterminated string");
        return s;
      }
      i = j;
    }
  }
  const std::string_view code(t.data(), code_end);
  size_t p = 0;
  auto skip = [&] {
    while (p < code.size() && is_blank(code[p])) ++p;
  };
  // Returns the position it was given when no word starts there, which the callers test for. One
  // leading dot is allowed, for directives such as .ORG.
  auto word_at = [&](size_t at) {
    size_t e = at;
    if (e < code.size() && code[e] == '.') ++e;
    while (e < code.size() && is_name_char(code[e])) ++e;
    return e;
  };
  skip();
  if (p >= code.size()) return s;
  size_t e = word_at(p);
  // A word starting with a dot passes word_at but cannot be a label.
  if (e > p && is_name_start(code[p]) && e < code.size() && code[e] == ':') {
    s.label = upper(code.substr(p, e - p));
    s.label_column = static_cast<int>(p) + 1;
    p = e + 1;
    skip();
    e = word_at(p);
  }
  // A label alone on its line is a valid statement with an empty operation.
  if (p >= code.size()) return s;
  if (code[p] == '=') {
    e = p + 1;
  } else if (e == p) {
    // A label already read is kept, so it still gets an address and its uses cause no further
    // errors.
    broken(p, "unexpected '" + std::string(code.substr(p, 1)) + "'");
    return s;
  }
  std::string op = upper(code.substr(p, e - p));
  int op_column = static_cast<int>(p) + 1;
  // A name without a colon that is no operation labels the operation after it (NAME EQU 5).
  if (s.label.empty() && !known_op(op) && is_name_start(code[p])) {
    size_t q = e;
    while (q < code.size() && is_blank(code[q])) ++q;
    const size_t qe = q < code.size() && code[q] == '=' ? q + 1 : word_at(q);
    // The first word becomes a label only if the second is an operation. "LOOP NOP" defines LOOP,
    // while in "FOO BAR" the operation stays FOO and is later reported as an unknown mnemonic.
    if (qe > q && known_op(upper(code.substr(q, qe - q)))) {
      s.label = op;
      s.label_column = op_column;
      op = upper(code.substr(q, qe - q));
      op_column = static_cast<int>(q) + 1;
      e = qe;
    }
  }
  s.op = op;
  s.op_column = op_column;
  p = e;
  skip();
  if (p >= code.size()) return s;
  // Operands: split at commas outside quotes and parentheses.
  size_t start = p;
  int depth = 0;
  auto push = [&](size_t end) {
    size_t a = start, b = end;
    while (a < b && is_blank(code[a])) ++a;
    while (b > a && is_blank(code[b - 1])) --b;
    // Columns count from the start of the line, as the code view begins there.
    s.args.push_back({std::string(code.substr(a, b - a)), static_cast<int>(a) + 1});
  };
  for (size_t i = p; i < code.size(); ++i) {
    const char c = code[i];
    if (c == '"' || c == '\'') {
      size_t j = i + 1;
      while (j < code.size() && code[j] != c) j += (code[j] == '\\' && j + 1 < code.size()) ? 2 : 1;
      i = j;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    } else if (c == ',' && depth <= 0) {
      // The test is <= 0 rather than == 0, so a stray closing parenthesis does not glue the
      // remaining operands together.
      push(i);
      start = i + 1;
    }
  }
  push(code.size());
  return s;
}

// One object serves one assembly: run first, then collect_symbols, which reads the values left by
// the last pass. errors_ points at members of the same object, so it must be neither copied nor
// moved.
class Assembler {
 public:
  Assembler(const AsmOptions& options, AsmResult& result)
      : options_(options), result_(result), errors_{&result.errors, &keys_, &key_} {}

  void run(const std::string& source, const std::string& name, const std::string& path) {
    std::vector<Stmt> raw = read(source, name_of(name));
    expand(raw, 0, raw.size(), path, 0);
    define_labels();
    // Runs at least two passes and at most eight, stopping when one moves nothing. Take "ORG X",
    // "L: NOP", "X EQU 100H": the first pass skips the ORG and puts L at 0, the second puts L at
    // 100H, and the third confirms it.
    for (int pass = 0; pass < kLayoutPasses; ++pass)
      if (!lay_out(nullptr) && pass > 0) break;
    lay_out(&errors_);
    // Stable: errors of one statement keep the order they were found in.
    std::vector<size_t> order(result_.errors.size());
    // Indices are sorted instead of the errors themselves, because the keys live in a separate
    // list.
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return keys_[a] < keys_[b]; });
    std::vector<AsmError> sorted;
    for (size_t i : order) sorted.push_back(std::move(result_.errors[i]));
    result_.errors = std::move(sorted);
  }

 private:
  const std::string* name_of(const std::string& name) {
    // Adding to the end of a deque leaves the existing strings in place, so the pointers held by
    // statements stay good. A vector would move them as it grows.
    names_.push_back(name);
    return &names_.back();
  }

  std::vector<Stmt> read(const std::string& source, const std::string* file) {
    std::vector<Stmt> out;
    std::string_view rest(source);
    int n = 0;
    while (!rest.empty()) {
      // The line is copied into texts_, so the source string need not outlive this call.
      texts_.emplace_back(take_line(rest));
      out.push_back(parse_line(file, ++n, &texts_.back()));
    }
    return out;
  }

  void error(const Stmt& s, int column, std::string text) {
    errors_.add(*s.file, s.line, column, std::move(text));
  }

  // A value the expansion needs at once (a repeat count): numbers and the EQUs before it.
  Value early_value(const Stmt& s, const Operand& o) {
    Evaluator e(early_, 0, s, &errors_);
    return e.evaluate(o);
  }

  std::optional<std::pair<std::string, std::string>> read_include(const std::string& name,
                                                                  const std::string& from) {
    // A reader given in the options replaces the disk entirely, and the include folders are then
    // not searched.
    if (options_.reader) {
      auto text = options_.reader(name, from);
      if (!text) return std::nullopt;
      return std::make_pair(name, std::move(*text));
    }
    std::vector<std::string> places;
    if (!name.empty() && name[0] == '/') {
      places.push_back(name);
    } else {
      // The folder of the including file comes before the given ones, which follow in their order.
      places.push_back(folder_of(from) + name);
      for (const std::string& dir : options_.include_dirs)
        places.push_back(dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name);
    }
    // The first place that can be read wins. A file that exists but cannot be read is passed over
    // like a missing one.
    for (const std::string& place : places) {
      try {
        const std::vector<uint8_t> bytes = read_file_bytes(place, kMaxSourceSize, true);
        return std::make_pair(place, std::string(bytes.begin(), bytes.end()));
      } catch (const IoError&) {
      }
    }
    return std::nullopt;
  }

  // Includes and repeats, into the statements the passes walk.
  void expand(const std::vector<Stmt>& raw, size_t begin, size_t end, const std::string& path,
              int depth) {
    for (size_t i = begin; i < end; ++i) {
      const Stmt& s = raw[i];
      // The index this statement is about to take. lay_out sets the same key for it, so errors
      // from both stages sort together.
      key_ = stmts_.size();
      if (stmts_.size() >= kMaxStatements) {
        if (!too_long_) error(s, 1, "more than a million lines after includes and repeats");
        // The callers further up hit the same limit as they unwind; the flag keeps them from
        // repeating the message.
        too_long_ = true;
        return;
      }
      // A line in a repeat body comes by once per turn but reports its parse error on the first
      // only.
      if (s.broken && !s.error_text.empty() && !reported_.count(&s)) {
        reported_.insert(&s);
        error(s, s.error_column, s.error_text);
      }
      const Dir d = directive(s.op);
      // Remembers EQU values for later repeat counts. It evaluates silently, since the last pass
      // reports any error, and the first value of a name wins, as in define_labels.
      if (d == Dir::kEqu && !s.label.empty() && s.args.size() == 1) {
        Evaluator e(early_, 0, s, nullptr);
        const Value v = e.evaluate(s.args[0]);
        if (v.ok && v.known && !early_.count(s.label))
          early_[s.label] = {v.v, true, false, "", 0, 0};
      }
      if (d == Dir::kInclude) {
        // The line stays in the list without its operation, so its label is defined and the
        // listing shows it, while the passes find nothing to assemble.
        stmts_.push_back(s);
        stmts_.back().op.clear();
        if (s.args.size() != 1) {
          error(s, s.op_column, "'.include' takes one file name");
          continue;
        }
        std::string name = s.args[0].text;
        if (name.size() >= 2 && (name[0] == '"' || name[0] == '\'') && name.back() == name[0])
          name = name.substr(1, name.size() - 2);
        // A file that includes itself ends up here.
        if (depth >= kMaxIncludeDepth) {
          error(s, s.args[0].column, "includes nested too deeply");
          continue;
        }
        auto file = read_include(name, path);
        if (!file) {
          error(s, s.args[0].column, "cannot open include file \"" + name + "\"");
          continue;
        }
        // Messages show the name as the source wrote it, while the path that was actually opened
        // is handed down to resolve includes inside that file.
        const std::vector<Stmt> inner = read(file->second, name_of(name));
        expand(inner, 0, inner.size(), file->first, depth + 1);
        continue;
      }
      if (d == Dir::kRept) {
        // Finds the matching .endm: an inner .rept raises the count and its own .endm lowers it
        // again. The search stays within the current range, so a repeat cannot close outside its
        // file or enclosing body.
        size_t j = i + 1;
        for (int nest = 1; j < end; ++j) {
          const Dir dj = directive(raw[j].op);
          if (dj == Dir::kRept) ++nest;
          if (dj == Dir::kEndm && --nest == 0) break;
        }
        stmts_.push_back(s);
        stmts_.back().op.clear();
        if (j >= end) {
          error(s, s.op_column, "'.rept' without '.endm'");
          return;
        }
        int64_t count = 0;
        if (s.args.size() != 1) {
          error(s, s.op_column, "'.rept' takes one count");
        } else {
          const Value v = early_value(s, s.args[0]);
          // Reports only a finished value out of range; a failed evaluation has already given its
          // own message.
          if (v.ok && v.known && (v.v < 0 || v.v > kMaxRepeat))
            error(s, s.args[0].column, "bad repeat count " + std::to_string(v.v));
          else if (v.ok && v.known)
            count = v.v;
        }
        if (depth >= kMaxIncludeDepth) {
          error(s, s.op_column, "repeats nested too deeply");
          // The body is dropped, but the code below still moves past its .endm, so that line is
          // not reported as a stray one.
          count = 0;
        }
        // Each turn adds the body's statements again, labels included, so a label inside a body
        // repeated twice or more is reported as already defined.
        for (int64_t k = 0; k < count; ++k) expand(raw, i + 1, j, path, depth + 1);
        stmts_.push_back(raw[j]);
        stmts_.back().op.clear();
        // The loop's increment then steps over the .endm.
        i = j;
        continue;
      }
      if (d == Dir::kEndm) {
        error(s, s.op_column, "'.endm' without '.rept'");
        stmts_.push_back(s);
        stmts_.back().op.clear();
        continue;
      }
      stmts_.push_back(s);
    }
  }

  // Each name once; a second definition is an error where it stands.
  void define_labels() {
    for (size_t i = 0; i < stmts_.size(); ++i) {
      Stmt& s = stmts_[i];
      key_ = i;
      if (s.label.empty()) continue;
      // The debugger's symbol files hold names up to this length.
      if (s.label.size() > SymbolTable::kMaxNameLength) {
        error(s, s.label_column,
              "name " + s.label.substr(0, 12) + "... longer than " +
                  std::to_string(SymbolTable::kMaxNameLength) + " characters");
        continue;
      }
      // The first definition claims the name. A refused duplicate keeps defines false, so the
      // passes cannot shift the symbol between two addresses.
      auto [it, added] = symbols_.try_emplace(s.label);
      if (!added) {
        error(s, s.label_column,
              "label " + s.label + " already defined at " + it->second.file + ":" +
                  std::to_string(it->second.line));
        continue;
      }
      it->second.file = *s.file;
      it->second.line = s.line;
      // The size is taken after the insertion, so the first label gets 1.
      it->second.order = symbols_.size();
      s.defines = true;
    }
  }

  void set_symbol(const std::string& name, Value v, bool* changed) {
    Symbol& sym = symbols_[name];
    const bool known = v.ok && v.known;
    sym.failed = !v.ok;
    // Reports a change when a symbol gains, loses or alters its value; run repeats the layout on
    // this answer.
    if (sym.known != known || (known && sym.value != v.v)) *changed = true;
    sym.known = known;
    sym.value = known ? v.v : 0;
  }

  // One walk over the statements: addresses and labels; with report set, the bytes and the
  // errors too. Returns whether a label moved.
  bool lay_out(const Errors* report) {
    bool changed = false;
    const bool final = report != nullptr;
    // Wider than an address so that running past FFFFh shows up in the check below instead of
    // wrapping to 0.
    int64_t pc = 0;
    bool past_end_reported = false;
    if (final) {
      result_.memory.assign(0x10000, 0);
      result_.lines.clear();
    }
    std::vector<bool> written;
    if (final) written.assign(0x10000, false);
    for (size_t index = 0; index < stmts_.size(); ++index) {
      Stmt& s = stmts_[index];
      key_ = index;
      const Dir d = directive(s.op);
      const int64_t here = pc;
      // The label takes the address before the statement acts, so a label on an ORG line names the
      // old place. An EQU sets its label further down.
      if (s.defines && d != Dir::kEqu) set_symbol(s.label, {pc, true, true}, &changed);
      // A broken line was already reported by expand.
      const Errors* rep = s.broken ? nullptr : report;
      Evaluator ev(symbols_, here, s, rep);
      std::vector<uint8_t> bytes;
      // Space taken without emitting bytes, as by a DS without a fill value; such space is not
      // marked as written.
      int64_t advance = 0;
      auto wants = [&](size_t n) {
        if (s.args.size() == n) return true;
        if (rep)
          error(s, s.op_column,
                s.op + " takes " + std::to_string(n) + (n == 1 ? " operand" : " operands"));
        return false;
      };
      // Returns 0 for a value that failed, is unknown or is out of range, so the statement keeps
      // its size and later addresses do not shift. A failed one has been reported by the
      // evaluator.
      auto value_in = [&](const Operand& o, int64_t low, int64_t high, const char* what) {
        const Value v = ev.evaluate(o);
        if (!v.ok || !v.known) {
          if (v.ok && rep) error(s, o.column, "value not known in time");
          return int64_t{0};
        }
        if (v.v < low || v.v > high) {
          if (rep)
            error(s, o.column,
                  "value " + std::to_string(v.v) + " out of range for a " + std::string(what));
          return int64_t{0};
        }
        return v.v;
      };
      // Signed and unsigned bytes are both accepted: -1 and 255 give FFh.
      auto byte_of = [&](const Operand& o) {
        return static_cast<uint8_t>(value_in(o, -128, 255, "byte") & 0xFF);
      };
      auto word_of = [&](const Operand& o) {
        // The 8080 wants the low byte first, so -2 is stored as FEh FFh.
        const int64_t v = value_in(o, -32768, 65535, "word");
        bytes.push_back(static_cast<uint8_t>(v & 0xFF));
        bytes.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
      };
      if (s.op.empty() || s.broken) {
        // nothing
      } else if (d == Dir::kOrg) {
        if (wants(1)) {
          const Value v = ev.evaluate(s.args[0]);
          if (v.ok && v.known && v.v >= 0 && v.v <= 0xFFFF) {
            pc = v.v;
            // Only the first ORG is remembered; tape() may use it as the run address.
            if (final && !result_.first_org) result_.first_org = static_cast<uint16_t>(v.v);
          } else if (rep && v.ok) {
            error(s, s.args[0].column,
                  v.known ? "address " + std::to_string(v.v) + " out of range"
                          : std::string("value not known in time"));
          }
        }
      } else if (d == Dir::kEqu) {
        if (s.label.empty()) {
          // Without a label there is nothing to set, so the operand is not evaluated.
          if (rep) error(s, s.op_column, "EQU without a label");
        } else if (wants(1) && s.defines) {
          const Value v = ev.evaluate(s.args[0]);
          set_symbol(s.label, v, &changed);
          // After all the passes, "A EQU B" with "B EQU A" is still unknown on both sides and is
          // caught here.
          if (rep && v.ok && !v.known) error(s, s.args[0].column, s.label + " depends on itself");
        }
      } else if (d == Dir::kDb) {
        if (s.args.empty()) wants(1);
        for (const Operand& o : s.args) {
          const std::string& t = o.text;
          if (!t.empty() && (t[0] == '"' || t[0] == '\'')) {
            std::vector<uint8_t> chars;
            size_t end = 0;
            std::string err;
            // Only an operand that is one whole string gives a byte per character. 'A'+1 leaves
            // text after the quote and goes to the evaluator below, giving 42h, and a bad string
            // goes there too so that the evaluator reports it.
            if (Evaluator::decode_string(t, 0, &chars, &end, &err) && end == t.size()) {
              if (chars.empty() && rep) error(s, o.column, "empty string");
              bytes.insert(bytes.end(), chars.begin(), chars.end());
              continue;
            }
          }
          bytes.push_back(byte_of(o));
        }
      } else if (d == Dir::kDw) {
        if (s.args.empty()) wants(1);
        for (const Operand& o : s.args) word_of(o);
      } else if (d == Dir::kDs) {
        if (s.args.size() == 1 || s.args.size() == 2) {
          const Value n = ev.evaluate(s.args[0]);
          // The limit is the whole address space. A size still unknown takes no room in this pass,
          // and a later pass corrects the addresses behind it.
          if (n.ok && n.known && n.v >= 0 && n.v <= 0x10000) {
            if (s.args.size() == 2) {
              const uint8_t fill = byte_of(s.args[1]);
              // With a fill value the space counts as emitted bytes, so it extends the range that
              // goes on a tape.
              bytes.assign(static_cast<size_t>(n.v), fill);
            } else {
              advance = n.v;
            }
          } else if (rep && n.ok) {
            error(s, s.args[0].column,
                  n.known ? "bad size " + std::to_string(n.v) : "value not known in time");
          }
        } else if (rep) {
          error(s, s.op_column, "DS takes a size and an optional fill byte");
        }
      } else if (d == Dir::kEnd) {
        if (s.args.size() > 1) {
          wants(1);
        } else if (s.args.size() == 1) {
          const int64_t v = value_in(s.args[0], 0, 0xFFFF, "word");
          // The first END with an operand sets the entry. END does not stop the walk, so
          // statements after it are assembled too.
          if (final && !result_.entry) result_.entry = static_cast<uint16_t>(v);
        }
      } else if (d == Dir::kBinFrom || d == Dir::kBinTo) {
        if (wants(1)) {
          const int64_t v = value_in(s.args[0], 0, 0xFFFF, "word");
          // Unlike the entry and the first ORG, a later .binfrom or .binto replaces the earlier
          // one.
          if (final) (d == Dir::kBinFrom ? result_.bin_from : result_.bin_to) = v;
        }
      } else {
        const auto it = instructions().find(s.op);
        if (it == instructions().end()) {
          if (rep) error(s, s.op_column, "unknown mnemonic " + s.op);
        } else {
          const Instr in = it->second;
          const int size = form_size(in.form);
          if (final) instruction(s, in, ev, rep, bytes, byte_of, word_of);
          // An instruction with the wrong number of operands has produced just its opcode. Padding
          // to full size keeps the addresses equal to those of the layout passes, so one error
          // does not move the labels after it.
          if (final && static_cast<int>(bytes.size()) != size) bytes.resize(size, 0);
          // The size comes from the form alone, so the layout passes never evaluate an
          // instruction's operands.
          if (!final) advance = size;
        }
      }
      if (!final) {
        pc += advance + static_cast<int64_t>(bytes.size());
        continue;
      }
      // The row shows the new address. Going on to the end of the loop would set pc from the old
      // address and undo the ORG.
      if (d == Dir::kOrg) {
        result_.lines.push_back({*s.file, s.line, static_cast<uint16_t>(pc & 0xFFFF), 0, *s.text});
        continue;
      }
      const int64_t size = advance + static_cast<int64_t>(bytes.size());
      // Ending exactly at 10000h is allowed, as the last byte is then at FFFFh. The overflow is
      // reported once, not for every statement after it.
      if (here + size > 0x10000 && !past_end_reported) {
        error(s, s.op_column, "address past FFFFh");
        past_end_reported = true;
      }
      // Bytes beyond FFFFh are dropped, as memory has no room for them.
      for (size_t k = 0; k < bytes.size() && here + static_cast<int64_t>(k) <= 0xFFFF; ++k) {
        result_.memory[static_cast<size_t>(here) + k] = bytes[k];
        // Tells an emitted zero from memory that was never touched.
        written[static_cast<size_t>(here) + k] = true;
      }
      // The size is capped because DS 65536,0 makes one byte more than 16 bits can count.
      result_.lines.push_back({*s.file, s.line, static_cast<uint16_t>(here & 0xFFFF),
                               static_cast<uint16_t>(std::min<int64_t>(bytes.size(), 0xFFFF)),
                               *s.text});
      pc = here + size;
    }
    if (final) {
      size_t low = 0x10000, high = 0;
      for (size_t a = 0; a < 0x10000; ++a)
        if (written[a]) {
          low = std::min(low, a);
          high = a;
        }
      // A low above the high marks a result without bytes; tape() tests for it.
      if (low > 0xFFFF) {
        result_.low = 1;
        result_.high = 0;
      } else {
        result_.low = static_cast<uint16_t>(low);
        result_.high = static_cast<uint16_t>(high);
      }
    }
    return changed;
  }

  // Encodes one instruction, in the last pass only. A bad operand is reported but still
  // contributes zero bits, so the remaining operands are checked and the size stays right.
  template <typename ByteOf, typename WordOf>
  void instruction(const Stmt& s, Instr in, Evaluator& ev, const Errors* rep,
                   std::vector<uint8_t>& bytes, ByteOf byte_of, WordOf word_of) {
    const int want = form_operands(in.form);
    if (static_cast<int>(s.args.size()) != want) {
      if (rep)
        error(s, s.op_column,
              s.op + (want == 0   ? " takes no operands"
                      : want == 1 ? " takes 1 operand"
                                  : " takes 2 operands"));
      bytes.push_back(in.opcode);
      return;
    }
    // The position in the table is the code the 8080 uses for that register or pair, so the order
    // of the names below must not change. Returns -1 for a name not in the table, and op_with
    // turns that into field 0.
    auto reg = [&](const Operand& o, const char* const* names, int count) {
      const std::string u = upper(o.text);
      for (int i = 0; i < count; ++i)
        if (u == names[i]) return i;
      if (rep) error(s, o.column, "bad operand " + (o.text.empty() ? "(none)" : o.text));
      return -1;
    };
    static const char* const kRegs[8] = {"B", "C", "D", "E", "H", "L", "M", "A"};
    static const char* const kPairs[4] = {"B", "D", "H", "SP"};
    static const char* const kPushPairs[4] = {"B", "D", "H", "PSW"};
    // LDAX and STAX accept just these two, so LDAX H is reported as a bad operand.
    static const char* const kBd[2] = {"B", "D"};
    auto op_with = [&](int field, int shift) {
      bytes.push_back(static_cast<uint8_t>(in.opcode | (field < 0 ? 0 : field << shift)));
    };
    switch (in.form) {
      case Form::kNone: bytes.push_back(in.opcode); break;
      case Form::kRegDst: op_with(reg(s.args[0], kRegs, 8), 3); break;
      case Form::kRegSrc: op_with(reg(s.args[0], kRegs, 8), 0); break;
      case Form::kMov: {
        const int d = reg(s.args[0], kRegs, 8), r = reg(s.args[1], kRegs, 8);
        // The pattern would be 40h | 6 << 3 | 6 = 76h, which is the opcode of HLT.
        if (d == 6 && r == 6 && rep) error(s, s.args[1].column, "MOV M,M is no instruction (HLT)");
        bytes.push_back(static_cast<uint8_t>(0x40 | std::max(d, 0) << 3 | std::max(r, 0)));
        break;
      }
      case Form::kMvi:
        op_with(reg(s.args[0], kRegs, 8), 3);
        bytes.push_back(byte_of(s.args[1]));
        break;
      case Form::kLxi:
        // The pair goes into bits 4 and 5: LXI SP is 01h | 3 << 4 = 31h.
        op_with(reg(s.args[0], kPairs, 4), 4);
        word_of(s.args[1]);
        break;
      case Form::kPair: op_with(reg(s.args[0], kPairs, 4), 4); break;
      case Form::kPushPop: op_with(reg(s.args[0], kPushPairs, 4), 4); break;
      case Form::kBd: op_with(reg(s.args[0], kBd, 2), 4); break;
      case Form::kWord:
        bytes.push_back(in.opcode);
        word_of(s.args[0]);
        break;
      case Form::kByte:
        bytes.push_back(in.opcode);
        bytes.push_back(byte_of(s.args[0]));
        break;
      case Form::kRst: {
        const Value v = ev.evaluate(s.args[0]);
        int n = 0;
        if (v.ok && v.known && v.v >= 0 && v.v <= 7)
          n = static_cast<int>(v.v);
        else if (v.ok && rep)
          error(s, s.args[0].column, v.known ? "RST takes 0 to 7" : "value not known in time");
        // The number lands in bits 3 to 5: RST 7 is C7h | 38h = FFh.
        op_with(n, 3);
        break;
      }
    }
  }

 public:
  // The table is sorted by name, so the symbols are put back into order of definition by their
  // rank. Ranks are unique, so the comparison never reaches the pointers. Symbols without a value
  // are left out, and "X EQU -1" appears as FFFFh.
  void collect_symbols() {
    std::vector<std::pair<size_t, const std::pair<const std::string, Symbol>*>> order;
    for (const auto& entry : symbols_)
      if (entry.second.known && entry.second.order) order.push_back({entry.second.order, &entry});
    std::sort(order.begin(), order.end());
    for (const auto& [n, entry] : order)
      result_.symbols.push_back({entry->first, static_cast<uint16_t>(entry->second.value & 0xFFFF),
                                 entry->second.file, entry->second.line});
  }

 private:
  const AsmOptions& options_;
  AsmResult& result_;
  Errors errors_;
  std::deque<std::string> names_;
  std::deque<std::string> texts_;
  // The flat program after expansion; the index of a statement is also its error key.
  std::vector<Stmt> stmts_;
  std::map<std::string, Symbol> symbols_;
  // EQU values seen so far during expansion, kept apart so that the passes start with no symbol
  // known.
  std::map<std::string, Symbol> early_;
  std::vector<size_t> keys_;
  size_t key_ = 0;
  bool too_long_ = false;
  std::set<const Stmt*> reported_;
};

// The name appears in messages and listings, while the path is where the search for includes
// starts.
AsmResult assemble_named(const std::string& source, const std::string& name,
                         const std::string& path, const AsmOptions& options) {
  AsmResult result;
  result.source_name = name;
  Assembler a(options, result);
  a.run(source, name, path);
  a.collect_symbols();
  return result;
}

// The mask keeps the text at four digits, which fits the buffer.
std::string hex4(unsigned v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04X", v & 0xFFFF);
  return buf;
}

}  // namespace

std::string AsmError::message() const {
  return file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": error: " + text;
}

std::vector<uint8_t> AsmResult::binary() const {
  // As asm80 writes it: a .binfrom or .binto of 0 counts as none.
  const size_t from = bin_from.value_or(0);
  // The upper bound is inclusive, hence the + 1 below: 100H to 1FFH gives 256 bytes.
  const size_t to = bin_to && *bin_to ? *bin_to : 0xFFFF;
  if (memory.size() < 0x10000 || from > to) return {};
  return {memory.begin() + static_cast<std::ptrdiff_t>(from),
          memory.begin() + static_cast<std::ptrdiff_t>(to) + 1};
}

std::vector<uint8_t> AsmResult::tape() const {
  std::vector<uint8_t> bin = binary();
  // A source that lays out its own tape header already is a tape image, so it is returned
  // unchanged and not given a second header.
  if (bin.size() >= layout::kSignatureSize &&
      std::equal(bin.begin(), bin.begin() + layout::kSignatureSize, layout::kTapeSignature))
    return bin;
  if (high < low || memory.size() < 0x10000) return {};
  // The run address is the operand of END if given, else the first ORG, else the lowest byte
  // written.
  const uint16_t run = entry ? *entry : first_org ? *first_org : low;
  std::vector<uint8_t> t(layout::kTapeData, 0);
  std::copy(layout::kTapeSignature, layout::kTapeSignature + layout::kSignatureSize, t.begin());
  t[layout::kTapeType] = layout::kTapeTypeAddressed;
  auto put = [&](size_t at, uint16_t v) {
    t[at] = static_cast<uint8_t>(v & 0xFF);
    t[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  put(layout::kTapeStart, low);
  put(layout::kTapeEnd, high);
  put(layout::kTapeRun, run);
  // The data follows the header directly and runs from the lowest to the highest written byte,
  // both included; gaps between them go out as zeros.
  t.insert(t.end(), memory.begin() + low, memory.begin() + high + 1);
  return t;
}

std::string AsmResult::symbol_file() const {
  std::string out = "; Labels of " + base_name(source_name) + ": LABEL = ADDR (hex)\n";
  for (const AsmSymbol& s : symbols) out += s.name + " = " + hex4(s.value) + "\n";
  return out;
}

std::string AsmResult::listing() const {
  std::string out;
  auto bytes_from = [&](size_t from, size_t to) {
    std::string b;
    for (size_t k = from; k < to; ++k) {
      char h[4];
      std::snprintf(h, sizeof h, "%02X ", memory[(k)&0xFFFF]);
      b += h;
    }
    // Four bytes at three characters each take 12 columns, and the thirteenth parts them from the
    // source text.
    b.resize(13, ' ');
    return b;
  };
  auto row = [&](std::string r) {
    while (!r.empty() && r.back() == ' ') r.pop_back();
    out += r + "\n";
  };
  for (const AsmLine& l : lines) {
    // The first row shows up to four bytes beside the source line, and the rest follow in rows
    // without text: six bytes give a row of four and a row of two.
    const size_t first = std::min<size_t>(l.size, 4);
    row(hex4(l.address) + "  " + bytes_from(l.address, l.address + first) + l.text);
    for (size_t k = 4; k < l.size; k += 4)
      row(hex4(static_cast<unsigned>(l.address + k)) + "  " +
          bytes_from(l.address + k, l.address + std::min<size_t>(l.size, k + 4)));
  }
  // The symbol table as asm80 ends its listings, which the debugger reads as a symbol file.
  out += "\n\n";
  for (const AsmSymbol& s : symbols) {
    std::string row = s.name + ": ";
    if (row.size() < 20) row.resize(20, ' ');
    row += hex4(s.value) + " DEFINED AT LINE " + std::to_string(s.line);
    // The file is named only for labels from included files, as the line number alone would be
    // ambiguous.
    if (s.file != source_name) row += " IN " + s.file;
    out += row + "\n";
  }
  return out;
}

std::optional<uint16_t> AsmResult::address_of_line(const std::string& file, int line) const {
  const std::string base = base_name(file);
  // Falls back to the bare file name, so the caller may use another path to the same file. Two
  // files of one name in different folders are then taken as the same.
  auto same = [&](const std::string& f) { return f == file || base_name(f) == base; };
  bool seen = false;
  for (const AsmLine& l : lines) {
    if (!same(l.file)) continue;
    if (l.line == line) seen = true;
    // A line without bytes, such as a comment, stands for the next one that has some: if 10 is a
    // comment and 12 an instruction, asking for 10 gives the address of 12. A line that was never
    // assembled gives nothing.
    if (seen && l.line >= line && l.size > 0) return l.address;
  }
  return std::nullopt;
}

const AsmLine* AsmResult::line_at(uint16_t address) const {
  // The subtraction wraps in 16 bits, so one comparison covers both ends: for a line at 0100h with
  // 3 bytes, address 00FFh gives FFFFh and is rejected. Where lines overlap, the first one
  // assembled wins.
  for (const AsmLine& l : lines)
    if (l.size > 0 && static_cast<uint16_t>(address - l.address) < l.size) return &l;
  return nullptr;
}

bool is_assembler_source(const std::string& file_name) {
  const size_t dot = file_name.find_last_of('.');
  const size_t slash = file_name.find_last_of('/');
  // A dot inside a folder name is no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  const std::string ext = upper(std::string_view(file_name).substr(dot + 1));
  return ext == "A80" || ext == "ASM";
}

AsmResult assemble(const std::string& source, const std::string& file_name,
                   const AsmOptions& options) {
  return assemble_named(source, file_name, file_name, options);
}

AsmResult assemble_file(const std::string& path, const AsmOptions& options) {
  std::string text;
  try {
    const std::vector<uint8_t> bytes = read_file_bytes(path, kMaxSourceSize, true);
    text.assign(bytes.begin(), bytes.end());
  } catch (const IoError& e) {
    AsmResult r;
    r.source_name = path;
    r.memory.assign(0x10000, 0);
    r.errors.push_back({path, 0, 0, e.what()});
    return r;
  }
  return assemble_named(text, path, path, options);
}

}  // namespace zemtar
