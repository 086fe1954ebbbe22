/*
 * Turns the command line, and the scripts it names, into one CommandLine; no command is executed
 * here. The parser looks a word up in a table of options, takes and checks the values its row
 * lists, and then sets an action, fills a startup field, appends a command or reads a script in
 * place. Script lines go through the same take() as the command line, so their commands land in
 * one list in the order met. A failure sets the action and the error text and ends the parse.
 * Labels are checked for form only, since the symbols come later.
 */
#include "options.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "commands.h"
#include "core/base/byte_file.h"
#include "core/base/io_error.h"
#include "core/debug/symbols.h"
#include "core/host/key_map.h"
#include "expectations.h"

namespace zemtar::headless {

namespace {

using A = Arg;
// take() stops at the first kNone. A row that lists one kind leaves the second element
// value-initialised, so kNone has to be the enumerator with value 0.
constexpr std::array<Arg, 2> kNoArgs{A::kNone, A::kNone};
// Also the bound for steps and for the ticks of --until; it fits a long of 32 bits.
constexpr long kMaxFrames = 1000000000L;

// Every option, in the order --help lists them. A command is a row here and a function in
// commands.h.
constexpr Option kOptions[] = {
    {"--help", "-h", "", kNoArgs, 0, Kind::kInfo, nullptr, "show this help and exit"},
    {"--version", "-v", "", kNoArgs, 0, Kind::kInfo, nullptr, "show the version and exit"},
    {"--rom",
     nullptr,
     "FILE",
     {A::kFile},
     0,
     Kind::kStartup,
     nullptr,
     "the ROM image to use instead of the program's bios.dat"},
    {"--keymap",
     nullptr,
     "FILE|NAME",
     {A::kFile},
     0,
     Kind::kStartup,
     nullptr,
     "send --key-down through a key map: a file, or full for the map\nshipped beside the "
     "firmware"},
    {"--report",
     nullptr,
     "junit|tap FILE",
     {A::kReportFormat, A::kFile},
     0,
     Kind::kStartup,
     nullptr,
     "at the end, write a report of the expectations as JUnit XML or\nTAP ('-': stdout), also "
     "when a command failed"},
    {"--save-failures",
     nullptr,
     "DIR",
     {A::kFolder},
     0,
     Kind::kStartup,
     nullptr,
     "write NAME.actual.png and NAME.diff.png (the differing pixels\nmarked) into DIR for each "
     "screen expectation that fails"},
    {"--frames",
     nullptr,
     "N",
     {A::kNumber},
     kMaxFrames,
     Kind::kCommand,
     command_frames,
     "run N frame ticks"},
    {"--reset", nullptr, "", kNoArgs, 0, Kind::kCommand, command_reset, "Reset CPU"},
    {"--pause", nullptr, "", kNoArgs, 0, Kind::kCommand, command_pause, "toggle pause"},
    {"--load",
     nullptr,
     "FILE",
     {A::kFile},
     0,
     Kind::kCommand,
     command_load,
     "load a tape image or snapshot"},
    {"--key-down",
     nullptr,
     "VK",
     {A::kNumber},
     0xFFFF,
     Kind::kCommand,
     command_key_down,
     "press a key (Windows virtual-key code, decimal or 0x-hex; with\n--keymap, of the "
     "physical key that sends it on a US layout)"},
    {"--key-up",
     nullptr,
     "VK",
     {A::kNumber},
     0xFFFF,
     Kind::kCommand,
     command_key_up,
     "release a key"},
    {"--screenshot",
     nullptr,
     "FILE",
     {A::kFile},
     0,
     Kind::kCommand,
     command_screenshot,
     "write the screen as a 256x256 PNG"},
    {"--dump-state",
     nullptr,
     "FILE",
     {A::kFile},
     0,
     Kind::kCommand,
     command_dump_state,
     "write the registers and latches as JSON ('-': stdout)"},
    {"--dump-ram",
     nullptr,
     "FILE",
     {A::kFile},
     0,
     Kind::kCommand,
     command_dump_ram,
     "write the 65536 bytes of main memory"},
    {"--dump-vram",
     nullptr,
     "FILE",
     {A::kFile},
     0,
     Kind::kCommand,
     command_dump_vram,
     "write the 16384 bytes of video memory"},
    {"--save-snapshot",
     nullptr,
     "FILE",
     {A::kFile},
     0,
     Kind::kCommand,
     command_save_snapshot,
     "write the current state as an 82205-byte snapshot"},
    {"--type",
     nullptr,
     "TEXT",
     {A::kText},
     0,
     Kind::kCommand,
     command_type,
     "type TEXT on the machine's keys (a newline is Enter), running\nthe frames that takes"},
    {"--symbols",
     nullptr,
     "FILE",
     {A::kFile},
     0,
     Kind::kCommand,
     command_symbols,
     "add the labels of a \"LABEL = ADDR\" file or an asm80 listing"},
    {"--disasm",
     nullptr,
     "ADDR COUNT",
     {A::kAddress, A::kCount},
     1000000,
     Kind::kCommand,
     command_disasm,
     "print COUNT instructions from ADDR as the processor sees them\n(ADDR PC: where the "
     "machine stands)"},
    {"--break",
     nullptr,
     "ADDR|FILE:LINE",
     {A::kCodeAt},
     0,
     Kind::kCommand,
     command_break,
     "arm a breakpoint: the --frames or --step that follows stops\nbefore the instruction at "
     "ADDR, and the next commands run there;\nFILE:LINE: the first address of that line of "
     "the source last\nloaded (FILE as given to --load, or its file name)"},
    {"--watch-write",
     nullptr,
     "ADDR[-ADDR]",
     {A::kRange},
     0,
     Kind::kCommand,
     command_watch_write,
     "arm a write watch: stops after the writing instruction"},
    {"--step",
     nullptr,
     "N",
     {A::kNumber},
     kMaxFrames,
     Kind::kCommand,
     command_step,
     "run exactly N instructions from where the machine stands"},
    {"--trace",
     nullptr,
     "FILE",
     {A::kFile},
     0,
     Kind::kCommand,
     command_trace,
     "write a line for every instruction the following commands run:\nT-states, PC, bytes, "
     "mnemonic, A, flags (SZAPC, - when clear),\nBC, DE, HL, SP ('-': stdout)"},
    {"--history",
     nullptr,
     "SECONDS",
     {A::kNumber},
     86400,
     Kind::kCommand,
     command_history,
     "keep a history of the last SECONDS of machine time from here on\n(0: none); --rewind "
     "and --step-back keep 60 s from the start\nwithout it"},
    {"--rewind",
     nullptr,
     "FRAMES",
     {A::kNumber},
     kMaxFrames,
     Kind::kCommand,
     command_rewind,
     "go back FRAMES frame ticks (as far as the history reaches)"},
    {"--step-back",
     nullptr,
     "N",
     {A::kNumber},
     kMaxFrames,
     Kind::kCommand,
     command_step_back,
     "go back N instructions: where a --step of N fewer would stand"},
    {"--record",
     nullptr,
     "FILE",
     {A::kFile},
     0,
     Kind::kCommand,
     command_record,
     "record from here to the end of the commands into FILE"},
    {"--replay",
     nullptr,
     "FILE",
     {A::kFile},
     0,
     Kind::kCommand,
     command_replay,
     "play a recording through all its frames; the next commands run on"},
    {"--capture",
     nullptr,
     "FILE.gif",
     {A::kFile},
     0,
     Kind::kCommand,
     command_capture,
     "capture every frame tick the following commands run into an\nanimated GIF, to "
     "--capture-end or the end of the commands"},
    {"--capture-end", nullptr, "", kNoArgs, 0, Kind::kCommand, command_capture_end,
     "end the capture and write its file"},
    {"--capture-scale",
     nullptr,
     "N",
     {A::kNumber},
     4,
     Kind::kCommand,
     command_capture_scale,
     "the next --capture's scale: N (1-4) pixels a machine pixel",
     1},
    {"--capture-aspect",
     nullptr,
     "tv",
     {A::kWord},
     0,
     Kind::kCommand,
     command_capture_aspect,
     "the next --capture's aspect: tv widens it to 4:3 as the window\ndoes (square: "
     "square pixels, as unless given)",
     0,
     "tv|square"},
    {"--expect-screen",
     nullptr,
     "FILE",
     {A::kFile},
     0,
     Kind::kCommand,
     command_expect_screen,
     "expect the picture to equal the 256x256 PNG FILE"},
    {"--expect-mem",
     nullptr,
     "ADDR HEX",
     {A::kAddress, A::kHexBytes},
     0,
     Kind::kCommand,
     command_expect_mem,
     "expect memory from ADDR to hold the bytes HEX (3E01C9), read\nas the processor reads "
     "them"},
    {"--expect-reg",
     nullptr,
     "NAME=VALUE[,...]",
     {A::kRegisters},
     0,
     Kind::kCommand,
     command_expect_reg,
     "expect registers (A B C D E H L F BC DE HL SP PC) to hold\nhex values"},
    {"--until",
     nullptr,
     "ADDR FRAMES",
     {A::kAddress, A::kNumber},
     kMaxFrames,
     Kind::kCommand,
     command_until,
     "run frame ticks until PC reaches ADDR, stopping there as a\nbreakpoint does; fails after "
     "FRAMES ticks"},
    {"--until-screen",
     nullptr,
     "FILE FRAMES",
     {A::kFile, A::kNumber},
     kMaxFrames,
     Kind::kCommand,
     command_until_screen,
     "run frame ticks until the picture equals FILE; fails after\nFRAMES ticks"},
    {"--name",
     nullptr,
     "TEXT",
     {A::kText},
     0,
     Kind::kCommand,
     command_name,
     "name the next expectation in messages and reports"},
    {"--script",
     nullptr,
     "FILE",
     {A::kFile},
     0,
     Kind::kScript,
     nullptr,
     "run the commands of FILE, one a line: the same words, '#'\ncomments, quoted words; "
     "paths from the script's folder"},
};

// Follows the option list in usage(). main() itself returns 1 and 2 for some of these cases, so a
// change to its statuses belongs here too.
const char kUsageEnd[] =
    "Addresses are hex (8000, 8000h, 0x8000) or labels (the ROM's come from bios.sym\n"
    "beside bios.dat), optionally with +HEX or -HEX.\n"
    "A failed expectation is reported and the run goes on.\n"
    "Exit status: 0 when all ran and every expectation held; 4 when an expectation\n"
    "failed; 3 when the last --frames or --step stopped at a breakpoint or watch\n"
    "instead of running out; 1 on an error; 2 on a bad command line.\n";

// Exact match only, no shortened names. The pointer leads into the constant table, so a Command
// can keep it for the life of the program.
const Option* find_option(const std::string& word) {
  for (const Option& o : kOptions)
    if (word == o.name || (o.alias && word == o.alias)) return &o;
  return nullptr;
}

// Reads decimal or 0x-hex up to max; out is left alone on failure. A bare "0x" is too short to
// count as hex and fails as decimal on its x.
bool parse_number(const std::string& s, long max, long& out) {
  const bool hex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
  const std::string digits = hex ? s.substr(2) : s;
  // Digits only: strtol alone would also take signs and leading blanks.
  if (digits.empty() || digits.size() > 10) return false;
  for (char c : digits)
    if (!(hex ? std::isxdigit(static_cast<unsigned char>(c))
              : std::isdigit(static_cast<unsigned char>(c))))
      return false;
  // At most ten digits come here. Where a long is too narrow for them, strtol gives its largest
  // value, which is above the limits in the table and so is refused.
  const long v = std::strtol(digits.c_str(), nullptr, hex ? 16 : 10);
  if (v > max) return false;
  out = v;
  return true;
}

// A hex number or something that could be a label; which labels exist is known only once
// the symbol files have been read.
}  // namespace

// "game.asm:12" gives {"game.asm", 12}. Only the form is checked, not that the file exists. There
// is no value when a side is empty, when the line is 0 or when it holds anything but digits; such
// text may still be an address.
std::optional<std::pair<std::string, int>> source_line(const std::string& text) {
  // The last colon, so that a path may hold colons of its own.
  const size_t colon = text.find_last_of(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) return std::nullopt;
  int line = 0;
  for (size_t i = colon + 1; i < text.size(); ++i) {
    // The bound is tested before the multiplication: from 10000000 one more digit gives at most
    // 100000009, well inside an int.
    if (!std::isdigit(static_cast<unsigned char>(text[i])) || line > 10000000) return std::nullopt;
    line = line * 10 + (text[i] - '0');
  }
  if (line == 0) return std::nullopt;
  return std::make_pair(text.substr(0, colon), line);
}

namespace {

bool plausible_address(const std::string& s) {
  if (parse_address(s, nullptr)) return true;
  // "START+10" is judged by START alone; without a sign find_first_of() gives npos and the whole
  // text is the name. An offset after a label is settled when the command runs.
  const std::string base = s.substr(0, s.find_first_of("+-"));
  return SymbolTable::valid_name(base);
}

// Reads the words of one command line or one script line into out.
class Parser {
 public:
  // Keeps a reference: out must outlive the parser.
  explicit Parser(CommandLine& out) : out_(out) {}

  // Takes the option at words[i] and its values; i ends at the last word taken. base: the
  // folder relative paths start from (empty: as given); where: "FILE:LINE: " or empty.
  bool take(const std::vector<std::string>& words, size_t& i, const std::string& base,
            const std::string& where) {
    std::string word = words[i];
    std::string joined;  // --option=VALUE
    bool has_joined = false;
    const Option* o = find_option(word);
    // The word as it stands is looked up first, then what comes before the first '=': "--type=a=b"
    // is --type with the value "a=b".
    if (!o && word.rfind("--", 0) == 0 && word.find('=') != std::string::npos) {
      joined = word.substr(word.find('=') + 1);
      word.resize(word.find('='));
      o = find_option(word);
      // An option without values does not take the joined form: --reset=1 is an unknown argument.
      has_joined = o && o->args[0] != Arg::kNone;
      if (!has_joined) o = nullptr;
    }
    if (!o) return fail(where + "unknown argument '" + words[i] + "'");
    if (o->kind == Kind::kInfo && !where.empty())
      return fail(where + o->name + " does not belong in a script");
    Command c;
    c.option = o;
    for (const Arg kind : o->args) {
      if (kind == Arg::kNone) break;
      std::string value;
      bool present = true;
      // The joined text serves as the first value and is used up there; a second comes from the
      // next word, as in "--expect-mem=8000 3E01C9".
      if (has_joined) {
        value = joined;
        has_joined = false;
      } else if (i + 1 < words.size()) {
        // The next word is a value whatever it looks like, so one that begins with '-' is not read
        // as an option.
        value = words[++i];
      } else {
        present = false;
      }
      // check() may rewrite value, as it does for relative paths in a script, so value is stored
      // only afterwards. A number also goes to c.number.
      if (!check(kind, *o, present, value, c.number, base)) return fail(where + why_);
      c.args.push_back(value);
    }
    // Drops the ": " at the end: "run.txt:3: " becomes "run.txt:3".
    if (!where.empty()) c.where = where.substr(0, where.size() - 2);
    const std::string name = o->name;
    switch (o->kind) {
      case Kind::kInfo:
        // parse_command_line() returns on an action other than kRun, so --help ends the parse
        // there and mistakes after it are not seen.
        out_.action = name == "--help" ? CommandLine::Action::kHelp : CommandLine::Action::kVersion;
        break;
      case Kind::kStartup:
        // --rom, --keymap and --save-failures keep the last value given; --report adds to a list.
        // A new startup option needs its own branch, or its value would land in failures_dir.
        if (name == "--rom")
          out_.rom = c.text();
        else if (name == "--keymap")
          out_.keymap = c.text();
        else if (name == "--report")
          out_.reports.push_back({c.args[0], c.args[1]});
        else
          out_.failures_dir = c.text();
        break;
      case Kind::kCommand:
        // Counted from 1 over the command line and its scripts together.
        c.position = out_.commands.size() + 1;
        out_.commands.push_back(std::move(c));
        break;
      // Read on the spot, so the script's commands stand between those before and after --script.
      case Kind::kScript: return read_script(c.text(), where);
    }
    return true;
  }

  // Each line of the file is read as one command.
  bool read_script(const std::string& path, const std::string& where) {
    // Also what ends a script that names itself: eight levels are read, the ninth fails.
    if (depth_ >= kMaxDepth) return fail(where + "--script nested too deeply");
    std::vector<uint8_t> bytes;
    try {
      bytes = read_file_bytes(path, kMaxScriptSize, true);
    } catch (const IoError& e) {
      // With kFileError rather than kUsageError, main() prints no usage text and returns 1, not 2.
      out_.action = CommandLine::Action::kFileError;
      out_.error = e.message_with_path();
      return false;
    }
    // Set before the lines are read, so the outer script gives the name and not one nested in it.
    if (out_.suite.empty()) out_.suite = path;
    // "tests/run.txt" gives "tests"; "run.txt" gives an empty base, and its paths stay as written.
    const std::string base = std::filesystem::path(path).parent_path().string();
    std::string_view text = without_byte_order_mark(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    ++depth_;
    // Local to this level: a nested script splits its lines into a vector of its own while take()
    // still refers to this one.
    std::vector<std::string> words;
    for (size_t number = 1; !text.empty(); ++number) {
      const std::string line(take_line(text));
      const std::string here = path + ":" + std::to_string(number) + ": ";
      if (!split_script_line(line, words)) return fail(here + "a quote is not closed");
      if (words.empty()) continue;
      size_t i = 0;
      if (!take(words, i, base, here)) return false;
      // take() leaves i at the last word it used; anything after that is a mistake and not a
      // second command.
      if (i + 1 < words.size())
        return fail(here + "one command a line, then '" + words[i + 1] + "'");
    }
    --depth_;
    return true;
  }

  // Returns false so that a caller can pass the result straight on. parse_command_line() also
  // calls it for mistakes in FILE.
  bool fail(const std::string& why) {
    out_.action = CommandLine::Action::kUsageError;
    out_.error = why;
    return false;
  }

 private:
  // True when value suits its kind; otherwise why_ holds the reason, to which take() adds the
  // place. number is set for numbers and counts only.
  bool check(Arg kind, const Option& o, bool present, std::string& value, long& number,
             const std::string& base) {
    const std::string name = o.name;
    auto no = [&](const std::string& why) {
      why_ = why;
      return false;
    };
    switch (kind) {
      case Arg::kNone: return true;
      case Arg::kNumber:
        return (present && parse_number(value, o.max, number) && number >= o.min) ||
               no("bad number for " + name);
      case Arg::kCount:
        return (present && parse_number(value, o.max, number)) || no("bad count for " + name);
      case Arg::kFile:
        // An empty name names no file.
        if (!present || value.empty()) return no(name + " needs a file");
        // In the script tests/run.txt, "game.bin" becomes "tests/game.bin". "-", absolute paths
        // and the name of a key map stay as they are.
        if (!base.empty() && value != "-" && std::filesystem::path(value).is_relative() &&
            !(name == "--keymap" && is_key_map_name(value)))
          value = (std::filesystem::path(base) / value).string();
        return true;
      case Arg::kFolder:
        if (!present || value.empty()) return no(name + " needs a folder");
        if (!base.empty() && std::filesystem::path(value).is_relative())
          value = (std::filesystem::path(base) / value).string();
        return true;
      case Arg::kText: return present || no(name + " needs a text");
      case Arg::kHexBytes: {
        std::vector<uint8_t> bytes;
        return (present && parse_hex_bytes(value, bytes)) || no("bad bytes for " + name);
      }
      case Arg::kRegisters: {
        std::vector<RegisterValue> registers;
        return (present && parse_registers(value, registers)) || no("bad registers for " + name);
      }
      case Arg::kReportFormat:
        return (present && (value == "junit" || value == "tap")) ||
               no(name + " takes junit or tap");
      case Arg::kWord: {
        // The bars on both sides make the search match whole words: "|tv|" is in "|tv|square|",
        // "|t|" is not. A value with a bar of its own is refused, or "tv|square" would match.
        const std::string words = std::string("|") + o.words + "|";
        return (present && !value.empty() && value.find('|') == std::string::npos &&
                words.find("|" + value + "|") != std::string::npos) ||
               no("bad value for " + name + " (" + o.words + ")");
      }
      case Arg::kCodeAt:
        // What is no FILE:LINE falls through and is tried as an address.
        if (present && source_line(value)) return true;
        [[fallthrough]];
      case Arg::kAddress:
        return (present && plausible_address(value)) || no("bad address for " + name);
      case Arg::kRange: {
        if (!present) return no("bad address for " + name);
        const AddressRangeText parts = split_address_range(value);
        return (plausible_address(std::string(parts.first)) &&
                plausible_address(std::string(parts.last))) ||
               no("bad address for " + name);
      }
    }
    return true;
  }

  static constexpr int kMaxDepth = 8;
  static constexpr size_t kMaxScriptSize = size_t{16} << 20;

  CommandLine& out_;
  std::string why_;
  int depth_ = 0;
};

}  // namespace

// Options go through the parser, which moves i past their values; other words are collected as
// FILE. argv[0] is skipped, so argc must be at least 1.
CommandLine parse_command_line(int argc, const char* const* argv) {
  CommandLine out;
  Parser parser(out);
  const std::vector<std::string> words(argv + 1, argv + argc);
  std::vector<std::string> files;
  bool options_done = false;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    // "-" alone counts as a FILE. The empty word is tested before w[0] is looked at.
    if (options_done || w.empty() || w[0] != '-' || w == "-") {
      files.push_back(w);
    } else if (w == "--") {
      options_done = true;
    } else if (!parser.take(words, i, "", "")) {
      return out;
    } else if (out.action != CommandLine::Action::kRun) {
      return out;
    }
  }
  // One machine takes one file; which of two was meant is not ours to guess.
  if (files.size() > 1) parser.fail("one FILE at most");
  // An empty name names no file; starting without one would hide the mistake.
  else if (files.size() == 1 && files.front().empty())
    parser.fail("FILE must not be empty");
  else if (files.size() == 1)
    out.file = files.front();
  // The suite takes its name from the first of these that is there: a script, FILE, the file of
  // the first --load or --replay, the program's name.
  if (out.suite.empty()) out.suite = out.file;
  for (const Command& c : out.commands)
    if (out.suite.empty() && (c.option->run == command_load || c.option->run == command_replay))
      out.suite = c.text();
  if (out.suite.empty()) out.suite = "zemtar-headless";
  return out;
}

// Splits much as a shell does: blanks part words, quoted and bare pieces that touch join into one,
// and '' gives an empty word. False when a quote stays open; words is then incomplete.
bool split_script_line(const std::string& line, std::vector<std::string>& words) {
  words.clear();
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    // '#' starts a comment only where a word would begin: a#b is one word.
    if (i >= line.size() || line[i] == '#') break;
    std::string word;
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) {
      const char c = line[i++];
      if (c == '\'') {
        // Single quotes take everything up to the next one as it is, backslashes too.
        const size_t end = line.find('\'', i);
        if (end == std::string::npos) return false;
        word += line.substr(i, end - i);
        i = end + 1;
      } else if (c == '"') {
        for (;;) {
          if (i >= line.size()) return false;
          const char d = line[i++];
          if (d == '"') break;
          // In double quotes a backslash has a meaning only before '"', before another backslash
          // and before n; elsewhere it stays, so "C:\dir" keeps its own.
          if (d == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
            word += line[i++];
          } else if (d == '\\' && i < line.size() && line[i] == 'n') {
            word += '\n';  // for --type, whose newline is Enter
            ++i;
          } else {
            word += d;
          }
        }
      } else {
        word += c;
      }
    }
    words.push_back(word);
  }
  return true;
}

// The startup options on the usage line, then each option with its text in a column from the
// 23rd character.
std::string usage() {
  constexpr size_t kColumn = 22;
  std::string out = "usage: zemtar-headless";
  for (const Option& o : kOptions)
    if (o.kind == Kind::kStartup) out += std::string(" [") + o.name + " " + o.shown + "]";
  out +=
      " [COMMAND...] [[--] FILE]\n"
      "FILE, a tape image or a snapshot, is loaded before the commands run.\n";
  bool commands = false;
  for (const Option& o : kOptions) {
    if (!o.help) continue;
    // The heading goes in once, before the first command or script row, so info and startup rows
    // must stand ahead of those in the table.
    if (o.kind != Kind::kInfo && o.kind != Kind::kStartup && !commands) {
      out += "Commands run in the order given:\n";
      commands = true;
    }
    std::string line = "  ";
    if (o.alias) line += std::string(o.alias) + ", ";
    line += std::string(o.name) + (*o.shown ? " " : "") + o.shown;
    // "  --rom FILE" has 12 characters and gets ten blanks; a line that already reaches the column
    // gets two, and its text starts further right.
    line += line.size() < kColumn ? std::string(kColumn - line.size(), ' ') : "  ";
    for (const char* h = o.help; *h; ++h) {
      line += *h;
      if (*h == '\n') line += std::string(kColumn, ' ');
    }
    out += line + "\n";
  }
  return out + kUsageEnd;
}

std::string version_text() {
  // ZEMTAR_VERSION must be a string literal for the pieces to join.
  return "zemtar-headless " ZEMTAR_VERSION "\n";
}

}  // namespace zemtar::headless
