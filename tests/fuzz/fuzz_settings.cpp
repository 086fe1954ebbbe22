// The window's settings reader on arbitrary files: each input is written as the user's
// settings file and read through every accessor. The oracle:
// - every accessor gives a value within its bounds, or its fallback;
// - reading never writes: the file holds the input's bytes afterwards.
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz_support.h"
#include "ui/settings.h"

namespace {

// The static's initialiser runs once, on the first call, so one folder serves the whole run and
// each input overwrites the same file. XDG_CONFIG_HOME must be set before the first Settings is
// built, hence the call at the top of the entry point.
std::filesystem::path settings_file() {
  static const std::filesystem::path file = [] {
    // mkdtemp fills in the X's in place and returns this same array, so home is valid only inside
    // the lambda; the returned path holds its own copy.
    char pattern[] = "/tmp/zemtar-fuzz-settings-XXXXXX";
    const char* home = ::mkdtemp(pattern);
    if (!home) std::abort();
    ::setenv("XDG_CONFIG_HOME", home, 1);
    std::filesystem::create_directories(std::filesystem::path(home) / "Zemtar");
    return std::filesystem::path(home) / "Zemtar" / "Zemtar.ini";
  }();
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path file = settings_file();
  // The temporary stream closes at the end of this statement, so the bytes are flushed before
  // Settings is built.
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  {
    const zemtar::Settings s;
    const int zoom = s.integer(QStringLiteral("view/zoom"), 1, 1, 4);
    FUZZ_CHECK(zoom >= 1 && zoom <= 4, "zoom %d", zoom);
    // The fallback lies outside the bounds on purpose: -7 or -5 to 5 passes, but -6 fails.
    const int wide = s.integer(QStringLiteral("view/zoom"), -7, -5, 5);
    FUZZ_CHECK(wide == -7 || (wide >= -5 && wide <= 5), "integer %d", wide);
    (void)s.boolean(QStringLiteral("view/fill"), false);
    // With no stored value the two calls may differ, as each returns its fallback; with the text
    // "true" they must agree.
    FUZZ_CHECK(s.boolean(QStringLiteral("view/fill"), true) ==
                       s.boolean(QStringLiteral("view/fill"), false) ||
                   s.value(QStringLiteral("view/fill")).toString() != QStringLiteral("true"),
               "a stored boolean depends on the fallback");
    const QStringList choices = {QStringLiteral("square"), QStringLiteral("tv")};
    const QString aspect = s.choice(QStringLiteral("view/aspect"), choices, QStringLiteral("x"));
    FUZZ_CHECK(aspect == QStringLiteral("x") || choices.contains(aspect), "choice %s",
               qPrintable(aspect));
    (void)s.string_list(QStringLiteral("recent/files"));
    (void)s.value(QStringLiteral("keyboard/user_map"));
  }
  // Settings is already destroyed here, so a write made by its destructor would show too.
  std::ifstream in(file, std::ios::binary);
  const std::string after{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  FUZZ_CHECK(after == std::string(reinterpret_cast<const char*>(data), size),
             "reading changed the file (%zu bytes to %zu)", size, after.size());
  return 0;
}
