// Standard output as the runner writes it: "-" names it wherever a file could stand.
#pragma once

#include <cstddef>
#include <string>

#include "core/base/io_error.h"

namespace zemtar::headless {

// The error of a write to standard output that failed with err.
IoError stdout_error(int err);
// Writes and flushes; IoError naming standard output when either fails.
void write_stdout(const void* data, size_t n);
// A file, or standard output for "-"; files are written atomically.
void write_file(const std::string& path, const void* data, size_t n);

}  // namespace zemtar::headless
