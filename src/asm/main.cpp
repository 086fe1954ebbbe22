// zemtar-asm: Zemtar's 8080 assembler on the command line.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "core/asm/assembler.h"
#include "core/base/io_error.h"
#include "core/files/file_write.h"

namespace {

// Main prints this to stdout for -h, with status 0, while usage_error puts it on stderr below the
// complaint.
constexpr const char* kUsage =
    "usage: zemtar-asm [-o OUT] [--lst FILE] [--sym FILE] [-I DIR] SOURCE\n"
    "Assembles an 8080 source (the dialect of asm80's 8080 mode) into OUT.\n"
    "\n"
    "  -o OUT      the output: SOURCE with .bin by default; the .binfrom/.binto range,\n"
    "              else the whole 64 KiB address space; OUT ending in .lvt is a tape\n"
    "  --lst FILE  a listing: address, bytes, source line, then the labels\n"
    "  --sym FILE  the labels as \"LABEL = ADDR\" lines, as the debugger reads them\n"
    "  -I DIR      a folder to look for included files in (after the including file's)\n"
    "  -h, --help  this text\n"
    "\n"
    "Errors are printed as FILE:LINE:COLUMN: error: TEXT; on any error nothing is written\n"
    "and the exit status is 1.\n";

// Returning the status lets main end with "return usage_error(...)". A bad command line gives 2,
// which keeps it apart from the 1 of a failed assembly or write.
int usage_error(const std::string& why) {
  std::fprintf(stderr, "zemtar-asm: %s\n%s", why.c_str(), kUsage);
  return 2;
}

// Only s is folded to lower case, so the tail has to be given in lower case: "GAME.LVT" matches
// ".lvt".
bool ends_with(const std::string& s, const std::string& tail) {
  if (s.size() < tail.size()) return false;
  for (size_t i = 0; i < tail.size(); ++i) {
    char c = s[s.size() - tail.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c != tail[i]) return false;
  }
  return true;
}

// SOURCE with its extension replaced by .bin (or .bin added).
std::string default_output(const std::string& source) {
  const size_t slash = source.find_last_of('/');
  const size_t dot = source.find_last_of('.');
  // The dot must come later than the first character of the file name. In "a.b/game" it belongs to
  // the folder and in "src/.asm" it starts the name, so both just get .bin added.
  const bool has_ext = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  return (has_ext ? source.substr(0, dot) : source) + ".bin";
}

// The commit comes last, so an exception from the write leaves before it.
void write_text(const std::string& path, const std::string& text) {
  zemtar::AtomicFile f(path);
  f.write(text.data(), text.size());
  f.commit();
}

}  // namespace

int main(int argc, char** argv) {
  // With the signal ignored, a write beyond the file size limit fails with an error code instead
  // of killing the process.
  std::signal(SIGXFSZ, SIG_IGN);
  std::string out, lst, sym, source;
  zemtar::AsmOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the next argument as the option's value and moves i past it. A missing or empty one
    // gives false and leaves i alone.
    auto value = [&](std::string& into) {
      if (i + 1 >= argc || argv[i + 1][0] == '\0') return false;
      into = argv[++i];
      return true;
    };
    if (arg == "-h" || arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "-o") {
      if (!value(out)) return usage_error("-o needs a file");
    } else if (arg == "--lst") {
      if (!value(lst)) return usage_error("--lst needs a file");
    } else if (arg == "--sym") {
      if (!value(sym)) return usage_error("--sym needs a file");
    } else if (arg == "-I") {
      std::string dir;
      if (!value(dir)) return usage_error("-I needs a folder");
      options.include_dirs.push_back(dir);
    } else if (arg.size() > 2 && arg.compare(0, 2, "-I") == 0) {
      options.include_dirs.push_back(arg.substr(2));
    } else if (arg == "--") {
      // Exactly one argument must follow "--", and it is taken as it is, so a SOURCE may begin
      // with a dash.
      if (i + 2 != argc || !source.empty()) return usage_error("one SOURCE expected");
      source = argv[++i];
    } else if (!arg.empty() && arg[0] == '-') {
      return usage_error("unknown argument '" + arg + "'");
    } else {
      if (!source.empty()) return usage_error("one SOURCE expected");
      source = arg;
    }
  }
  if (source.empty()) return usage_error("no SOURCE given");
  // This waits until the loop is over, since -o may stand after SOURCE.
  if (out.empty()) out = default_output(source);

  const zemtar::AsmResult r = zemtar::assemble_file(source, options);
  if (!r.ok()) {
    for (const zemtar::AsmError& e : r.errors) std::fprintf(stderr, "%s\n", e.message().c_str());
    return 1;
  }
  // The name of the output alone chooses its format.
  const bool tape = ends_with(out, ".lvt");
  const std::vector<uint8_t> bytes = tape ? r.tape() : r.binary();
  // An empty tape means that the source put no byte into memory.
  if (tape && bytes.empty()) {
    std::fprintf(stderr, "%s: error: nothing assembled for the tape\n", source.c_str());
    return 1;
  }
  try {
    zemtar::write_file_atomically(out, bytes);
    if (!lst.empty()) write_text(lst, r.listing());
    if (!sym.empty()) write_text(sym, r.symbol_file());
  } catch (const zemtar::IoError& e) {
    std::fprintf(stderr, "zemtar-asm: %s\n", e.message_with_path().c_str());
    return 1;
  }
  return 0;
}
