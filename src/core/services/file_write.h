// Writing a whole file so that a reader sees either the old file or the new one, never a part.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace zemtar {

// Writes bytes to a temporary file beside path, flushes it to disk and renames it over path.
// On any failure path is left as it was, the temporary file is removed, and an IoError naming
// path is raised.
void write_file_atomically(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace zemtar
