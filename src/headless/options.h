// zemtar-headless's command line: the one table of its options, the parse and the help.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zemtar::headless {

struct Runner;
struct Command;
// A command's work, over the runner the commands share.
using CommandFn = void (*)(Runner&, const Command&);

// One word that follows an option.
enum class Arg {
  kNone,
  kNumber,        // decimal or 0x-hex, up to Option::max
  kCount,         // the same, after an address
  kFile,          // a path ('-' where the help says so); in a script, from the script's folder
  kText,          // any text
  kAddress,       // a hex address or a label
  kCodeAt,        // an address, or FILE:LINE of the source last loaded
  kRange,         // ADDR or ADDR-ADDR
  kFolder,        // a path, as kFile
  kHexBytes,      // bytes as hex digits, two a byte
  kRegisters,     // NAME=VALUE[,NAME=VALUE...]
  kReportFormat,  // junit or tap
  kWord,          // one of Option::words
};

enum class Kind {
  kInfo,     // --help, --version: shown, then the program ends
  kStartup,  // takes effect before the machine starts, wherever it stands
  kCommand,  // runs in the order given
  kScript,   // its file's commands take its place, read with the command line
};

struct Option {
  const char* name;
  const char* alias;  // another spelling, or nullptr
  const char* shown;  // the words as the help names them
  std::array<Arg, 2> args;
  long max;  // of a number
  Kind kind;
  CommandFn run;                // a command's work
  const char* help;             // further lines follow a '\n'; nullptr: not listed
  long min = 0;                 // of a number
  const char* words = nullptr;  // what a kWord takes, '|' apart
};

struct Command {
  const Option* option = nullptr;
  std::vector<std::string> args;  // the words after the option, paths made whole
  long number = 0;                // the number among them, if any
  std::string where;              // "FILE:LINE" for a script's line, else empty
  size_t position = 0;            // among all the commands, from 1
  const std::string& text() const { return args.front(); }
};

struct Report {
  std::string format;  // junit or tap
  std::string path;    // '-': standard output
};

struct CommandLine {
  enum class Action { kRun, kHelp, kVersion, kUsageError, kFileError };
  Action action = Action::kRun;
  std::string error;  // for kUsageError, and kFileError's message with its path
  std::string rom;
  std::string keymap;
  std::string file;  // loaded before the commands, as the window loads its FILE
  std::vector<Command> commands;
  std::vector<Report> reports;
  std::string failures_dir;  // --save-failures
  std::string suite;         // the reports' name: the first script, else the tape
};

CommandLine parse_command_line(int argc, const char* const* argv);
// "FILE:LINE" (LINE from 1) split in two; nothing for any other text.
std::optional<std::pair<std::string, int>> source_line(const std::string& text);
// Splits a script's line into words: blanks apart, '...' and "..." (with \", \\ and \n) quoted,
// '#' at the start of a word ends the line. False on an unclosed quote.
bool split_script_line(const std::string& line, std::vector<std::string>& words);
// The help, written from the table.
std::string usage();
std::string version_text();

}  // namespace zemtar::headless
