#include "output.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "core/files/file_write.h"

namespace zemtar::headless {

IoError stdout_error(int err) {
  const int code = IoError::code_from_errno(err, "");
  // A closed standard output ("zemtar-headless >&-") has no message of its own in the core,
  // where no file is ever opened that way.
  if (err == EBADF) return IoError(code, "Bad file descriptor").with_path("standard output");
  return IoError(code).with_path("standard output");
}

// "-" stays a stream; a write that fails there is an error like any other.
void write_stdout(const void* data, size_t n) {
  if (std::fwrite(data, 1, n, stdout) != n) throw stdout_error(errno);
  if (std::fflush(stdout) != 0) throw stdout_error(errno);
}

void write_file(const std::string& path, const void* data, size_t n) {
  if (path == "-")
    write_stdout(data, n);
  else
    write_file_atomically(path, {static_cast<const uint8_t*>(data), n});
}

}  // namespace zemtar::headless
