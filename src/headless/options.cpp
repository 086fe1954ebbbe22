#include "options.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "commands.h"
#include "core/debug/symbols.h"
#include "core/host/key_map.h"

namespace zemtar::headless {

namespace {

using A = Arg;
constexpr std::array<Arg, 2> kNoArgs{A::kNone, A::kNone};
constexpr long kMaxFrames = 1000000000L;

// Every option, in the order --help lists them. A command is a row here and a function in
// commands.h.
constexpr Option kOptions[] = {
    {"--help", "-h", "", kNoArgs, 0, Kind::kInfo, nullptr, "show this help and exit"},
    {"--version", "-v", "", kNoArgs, 0, Kind::kInfo, nullptr, "show the version and exit"},
    {"--rom", nullptr, "FILE", {A::kFile}, 0, Kind::kStartup, nullptr, nullptr},
    {"--keymap", nullptr, "FILE|NAME", {A::kFile}, 0, Kind::kStartup, nullptr, nullptr},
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
};

const char kUsageEnd[] =
    "Addresses are hex (8000, 8000h, 0x8000) or labels (the ROM's come from bios.sym\n"
    "beside bios.dat), optionally with +HEX or -HEX.\n"
    "Exit status: 0 when all ran; 3 when the last --frames or --step stopped at a\n"
    "breakpoint or watch instead of running out; 1 on an error; 2 on a bad command line.\n";

const Option* find_option(const std::string& word) {
  for (const Option& o : kOptions)
    if (word == o.name || (o.alias && word == o.alias)) return &o;
  return nullptr;
}

bool parse_number(const std::string& s, long max, long& out) {
  const bool hex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
  const std::string digits = hex ? s.substr(2) : s;
  // Digits only: strtol alone would also take signs and leading blanks.
  if (digits.empty() || digits.size() > 10) return false;
  for (char c : digits)
    if (!(hex ? std::isxdigit(static_cast<unsigned char>(c))
              : std::isdigit(static_cast<unsigned char>(c))))
      return false;
  const long v = std::strtol(digits.c_str(), nullptr, hex ? 16 : 10);
  if (v > max) return false;
  out = v;
  return true;
}

// A hex number or something that could be a label; which labels exist is known only once
// the symbol files have been read.
}  // namespace

std::optional<std::pair<std::string, int>> source_line(const std::string& text) {
  const size_t colon = text.find_last_of(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) return std::nullopt;
  int line = 0;
  for (size_t i = colon + 1; i < text.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i])) || line > 10000000) return std::nullopt;
    line = line * 10 + (text[i] - '0');
  }
  if (line == 0) return std::nullopt;
  return std::make_pair(text.substr(0, colon), line);
}

namespace {

bool plausible_address(const std::string& s) {
  if (parse_address(s, nullptr)) return true;
  const std::string base = s.substr(0, s.find_first_of("+-"));
  return SymbolTable::valid_name(base);
}

// Reads the words of one command line or one script line into out.
class Parser {
 public:
  explicit Parser(CommandLine& out) : out_(out) {}

  // Takes the option at words[i] and its values; i ends at the last word taken. base: the
  // folder relative paths start from (empty: as given); where: "FILE:LINE: " or empty.
  bool take(const std::vector<std::string>& words, size_t& i, const std::string& base,
            const std::string& where) {
    std::string word = words[i];
    std::string joined;  // --option=VALUE
    bool has_joined = false;
    const Option* o = find_option(word);
    if (!o && word.rfind("--", 0) == 0 && word.find('=') != std::string::npos) {
      joined = word.substr(word.find('=') + 1);
      word.resize(word.find('='));
      o = find_option(word);
      has_joined = o && o->args[0] != Arg::kNone;
      if (!has_joined) o = nullptr;
    }
    if (!o) return fail(where + "unknown argument '" + words[i] + "'");
    Command c;
    c.option = o;
    for (const Arg kind : o->args) {
      if (kind == Arg::kNone) break;
      std::string value;
      bool present = true;
      if (has_joined) {
        value = joined;
        has_joined = false;
      } else if (i + 1 < words.size()) {
        value = words[++i];
      } else {
        present = false;
      }
      if (!check(kind, *o, present, value, c.number, base)) return fail(where + why_);
      c.args.push_back(value);
    }
    if (!where.empty()) c.where = where.substr(0, where.size() - 2);
    switch (o->kind) {
      case Kind::kInfo:
        out_.action = o->name == std::string("--help") ? CommandLine::Action::kHelp
                                                       : CommandLine::Action::kVersion;
        break;
      case Kind::kStartup:
        (o->name == std::string("--rom") ? out_.rom : out_.keymap) = c.text();
        break;
      case Kind::kCommand: out_.commands.push_back(std::move(c)); break;
    }
    return true;
  }

  bool fail(const std::string& why) {
    out_.action = CommandLine::Action::kUsageError;
    out_.error = why;
    return false;
  }

 private:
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
        return (present && parse_number(value, o.max, number)) || no("bad number for " + name);
      case Arg::kCount:
        return (present && parse_number(value, o.max, number)) || no("bad count for " + name);
      case Arg::kFile:
        // An empty name names no file.
        if (!present || value.empty()) return no(name + " needs a file");
        if (!base.empty() && value != "-" && std::filesystem::path(value).is_relative() &&
            !(name == "--keymap" && is_key_map_name(value)))
          value = (std::filesystem::path(base) / value).string();
        return true;
      case Arg::kText: return present || no(name + " needs a text");
      case Arg::kCodeAt:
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

  CommandLine& out_;
  std::string why_;
};

}  // namespace

CommandLine parse_command_line(int argc, const char* const* argv) {
  CommandLine out;
  Parser parser(out);
  const std::vector<std::string> words(argv + 1, argv + argc);
  std::vector<std::string> files;
  bool options_done = false;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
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
  return out;
}

bool split_script_line(const std::string& line, std::vector<std::string>& words) {
  words.clear();
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i >= line.size() || line[i] == '#') break;
    std::string word;
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) {
      const char c = line[i++];
      if (c == '\'') {
        const size_t end = line.find('\'', i);
        if (end == std::string::npos) return false;
        word += line.substr(i, end - i);
        i = end + 1;
      } else if (c == '"') {
        for (;;) {
          if (i >= line.size()) return false;
          const char d = line[i++];
          if (d == '"') break;
          if (d == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
            word += line[i++];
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
    if (o.kind == Kind::kCommand && !commands) {
      out += "Commands run in the order given:\n";
      commands = true;
    }
    std::string line = "  ";
    if (o.alias) line += std::string(o.alias) + ", ";
    line += std::string(o.name) + (*o.shown ? " " : "") + o.shown;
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
  return "zemtar-headless " ZEMTAR_VERSION "\n";
}

}  // namespace zemtar::headless
