/*
 * Reads the link to the running executable and keeps its target up to the last slash, or "./" if
 * that fails.
 */
#include "paths.h"

#include <unistd.h>

#include <vector>

namespace zemtar {

std::string executable_dir() {
  std::vector<char> buf(4096);
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return "./";
    // readlink cuts a long target silently, so a full buffer is doubled and read again.
    if (static_cast<size_t>(n) < buf.size()) {
      std::string path(buf.data(), static_cast<size_t>(n));
      const auto slash = path.find_last_of('/');
      return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
    }
    buf.resize(buf.size() * 2);
  }
}

}  // namespace zemtar
