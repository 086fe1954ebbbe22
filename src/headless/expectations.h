// What the expectations take from their words, for the parse and the run alike.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zemtar::headless {

// "3E01C9": two hex digits a byte, at least one byte.
bool parse_hex_bytes(const std::string& text, std::vector<uint8_t>& bytes);

struct RegisterValue {
  std::string name;  // upper case: A, B, ..., BC, DE, HL, SP, PC
  uint16_t value;
};
// "A=3E,PC=9005": names of either case, hex values within the register's width.
bool parse_registers(const std::string& text, std::vector<RegisterValue>& registers);

}  // namespace zemtar::headless
