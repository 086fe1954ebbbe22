#include "paths.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <vector>

namespace zemtar {

std::string executable_dir() {
#if defined(__EMSCRIPTEN__)
  // The page is built without a file system: its ROM image and files come as bytes.
  return "./";
#else
  std::vector<char> buf(4096);
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return "./";
    if (static_cast<size_t>(n) < buf.size()) {
      std::string path(buf.data(), static_cast<size_t>(n));
      const auto slash = path.find_last_of('/');
      return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
    }
    buf.resize(buf.size() * 2);
  }
#endif
}

std::string data_dir_for(const std::string& exe_dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::exists(exe_dir + "bios.dat", ec)) return exe_dir;
  // /proc/self/exe has no links left in it, so a lexical ".." is the real parent.
  const fs::path installed = fs::path(exe_dir + "../share/zemtar/").lexically_normal();
  if (fs::is_directory(installed, ec)) return installed.string();
  return exe_dir;
}

std::string data_dir() {
#if defined(__EMSCRIPTEN__)
  return executable_dir();
#else
  return data_dir_for(executable_dir());
#endif
}

}  // namespace zemtar
