// The runner's command line as the window's takes it: --rom=FILE, a FILE, "--" and --version.
#include <gtest/gtest.h>

#include <string>

#include "support/headless.h"
#include "support/images.h"
#include "support/temp_dir.h"

namespace {

using zemtar::testing::HeadlessResult;

// MVI A,42h; JMP 9002h
const zemtar::testing::Bytes kProgram = {0x3E, 0x42, 0xC3, 0x02, 0x90};

class HeadlessCommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.write("bios.dat", zemtar::testing::rom_image({}));
    dir.write("-prog.lvt", zemtar::testing::tape_block(0x9000, 0x9000, kProgram));
  }
  // Run in the folder, so that names can start with a dash.
  HeadlessResult run(const std::string& args) {
    return zemtar::testing::run_headless_after("cd '" + dir.path().string() + "' &&", args);
  }
  zemtar::testing::TempDir dir;
};

TEST_F(HeadlessCommandLine, FileAndJoinedValuesAndTheEndOfOptions) {
  const struct {
    const char* args;
    int status;
    const char* out;  // the start of what it prints
  } rows[] = {
      // The FILE loads before the first command, wherever it stands.
      {"--rom=bios.dat --dump-state - -- -prog.lvt", 0, "{\"A\":0,"},
      {"--rom=bios.dat --frames=2 --dump-state - -- -prog.lvt", 0, "{\"A\":66,"},
      {"--rom bios.dat ./-prog.lvt --frames 2 --dump-state -", 0, "{\"A\":66,"},
      // After "--" nothing is an option.
      {"--rom bios.dat -- --version", 1, "Zemtar: File not found: --version.\n"},
      {"--rom bios.dat -- ./-prog.lvt ./-prog.lvt", 2, "zemtar-headless: one FILE at most\n"},
      {"--rom bios.dat ''", 2, "zemtar-headless: FILE must not be empty\n"},
      {"--rom= --frames 1", 2, "zemtar-headless: --rom needs a file\n"},
      {"--reset=1", 2, "zemtar-headless: unknown argument '--reset=1'\n"},
      {"--frames 1 --version --what", 0, "zemtar-headless " ZEMTAR_VERSION "\n"},
      {"-v", 0, "zemtar-headless " ZEMTAR_VERSION "\n"},
  };
  for (const auto& row : rows) {
    const HeadlessResult r = run(row.args);
    EXPECT_EQ(r.status, row.status) << row.args << ": " << r.out;
    EXPECT_EQ(r.out.substr(0, std::string(row.out).size()), row.out) << row.args;
  }
}

}  // namespace
