#include "core/base/paths.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace zemtar {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Which folder the data is read from, for the trees a program runs in.
TEST(DataDir, BuildTreeInstalledTreeAndNeither) {
  struct Case {
    const char* name;
    bool bios_beside;     // bin/bios.dat
    bool installed_data;  // share/zemtar/
    const char* expected;
  };
  const Case cases[] = {
      {"build tree", true, false, "bin/"},
      {"installed", false, true, "share/zemtar/"},
      // A build that was also installed under the same prefix still reads its own ROM.
      {"build tree beside an installed one", true, true, "bin/"},
      // Nothing anywhere: the error names bios.dat beside the program.
      {"neither", false, false, "bin/"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string root = dir.path().string() + "/";
    fs::create_directories(root + "bin");
    if (c.bios_beside) dir.write("bin/bios.dat", {0});
    if (c.installed_data) fs::create_directories(root + "share/zemtar");
    EXPECT_EQ(data_dir_for(root + "bin/"), root + c.expected) << c.name;
  }
}

}  // namespace
}  // namespace zemtar
