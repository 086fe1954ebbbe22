// Texts that several front ends show, written once: the error box, the listing line, the trace
// line. Messages stay English; a front end that translates passes its own message in.
#pragma once

#include <cstdint>
#include <string>

#include "../base/hex.h"

namespace zemtar {

class Machine;
class SymbolTable;
struct TraceRecord;

// The error box: the message and a full stop, then the file it is about on a line of its own
// when there is one.
std::string error_box_text(const std::string& message, const std::string& file);

// One line of a listing, "8000  3E 3F     MVI A,3FH": the address, the instruction's bytes in
// a column of their own, the text, as the processor sees memory. length: the instruction's.
std::string listing_line(const Machine& machine, uint16_t address, const SymbolTable* symbols,
                         int* length = nullptr);

// The longest trace line write_trace_line writes.
constexpr size_t kMaxTraceLine = 120;
// A trace line after its T-state column: PC, bytes, mnemonic, A, flags (SZAPC, '-' when clear),
// BC, DE, HL, SP and a line end. machine: where the bytes at PC are read. Returns the end.
char* write_trace_line(char* out, const TraceRecord& record, const Machine& machine);

}  // namespace zemtar
