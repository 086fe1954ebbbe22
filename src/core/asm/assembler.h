// Zemtar's own 8080 assembler: the dialect the firmware is written in (Intel mnemonics, EQU,
// ORG, DB/DW/DS, .include, .binfrom/.binto, .rept/.endm), computing in integers. The command
// line zemtar-asm, the loader of sources, the window's editor and the page use this one.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zemtar {

struct AsmError {
  std::string file;  // as given to assemble() or to .include
  int line = 0;      // from 1
  int column = 0;    // from 1
  std::string text;  // "unknown mnemonic FOO"

  // "FILE:LINE:COLUMN: error: TEXT", the form editors jump to.
  std::string message() const;
};

struct AsmSymbol {
  std::string name;  // as the debugger shows it (in capitals: names ignore case)
  uint16_t value = 0;
  std::string file;  // where it is defined
  int line = 0;
};

// Where a source line's bytes went: the listing's line table.
struct AsmLine {
  std::string file;
  int line = 0;
  uint16_t address = 0;
  uint16_t size = 0;  // bytes emitted by the line (0 for a label or a comment)
  std::string text;   // the line as written
};

struct AsmResult {
  std::string source_name;       // the file name given to assemble()
  std::vector<AsmError> errors;  // every error of the source, in order; empty when it assembled
  // The 64 KiB address space as assembled (bytes no line emitted are 0) and the range written.
  std::vector<uint8_t> memory;
  uint16_t low = 0, high = 0;  // first and last address emitted; high < low when none was
  std::optional<uint16_t> bin_from, bin_to;  // .binfrom / .binto
  std::optional<uint16_t> entry;             // END label
  std::optional<uint16_t> first_org;
  std::vector<AsmSymbol> symbols;  // labels and EQUs, in order of definition
  std::vector<AsmLine> lines;      // every source line, in order of assembly

  bool ok() const { return errors.empty(); }
  // What asm80's -t bin writes: the .binfrom/.binto range, else the whole address space as it
  // does.
  std::vector<uint8_t> binary() const;
  // A tape (type D0h) of what was assembled, run at entry or the first ORG; a source that
  // writes its own tape header keeps it as written.
  std::vector<uint8_t> tape() const;
  // "LABEL = ADDR" lines, as the debugger's symbol files read.
  std::string symbol_file() const;
  // Address, bytes, source line.
  std::string listing() const;
  // The first address of a line of a file (by the name given or its base name).
  std::optional<uint16_t> address_of_line(const std::string& file, int line) const;
  // The line whose bytes hold address.
  const AsmLine* line_at(uint16_t address) const;
};

// Reads an included file by the name the source gives (relative to the including file's
// folder, then to the include folders); nullopt when there is none.
using AsmReader = std::function<std::optional<std::string>(const std::string& name,
                                                           const std::string& from_file)>;

struct AsmOptions {
  std::vector<std::string> include_dirs;
  AsmReader reader;  // empty: read from the file system
};

// Whether a file name is one of an assembler source: .a80 or .asm, in either case.
bool is_assembler_source(const std::string& file_name);

// Assembles source, named file_name in messages.
AsmResult assemble(const std::string& source, const std::string& file_name,
                   const AsmOptions& options = {});
// Reads and assembles a file; a file that cannot be read is an error of the result.
AsmResult assemble_file(const std::string& path, const AsmOptions& options = {});

}  // namespace zemtar
