// Every file the headless runner writes, against every kind of target; and standard output
// that cannot be written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/headless.h"
#include "support/temp_dir.h"
#include "support/write_targets.h"

namespace {

using zemtar::testing::HeadlessResult;
using zemtar::testing::WriteTarget;

// Runs the command under the conditions the kind of target needs: a file size limit, or a user
// whom permission bits can stop. Other kinds run plainly.
HeadlessResult run_as(WriteTarget kind, const std::string& args) {
  // The limit in blocks of 512 bytes: every writer here writes more than one.
  if (kind == WriteTarget::kSizeLimit)
    return zemtar::testing::run_headless_after("ulimit -f 1 &&", args);
  // Root ignores permission bits, so a read-only target would be written without an error. An
  // ordinary user needs no switch.
  if ((kind == WriteTarget::kReadOnlyFolder || kind == WriteTarget::kReadOnlyFile) &&
      ::geteuid() == 0) {
    // Nobody may not reach the build's ROM image (a checkout under /root): a copy it can read.
    static zemtar::testing::TempDir rom_dir;
    // The static initializer makes the copy once, on the first call that needs it, and later calls
    // reuse it. rom_dir is static too, so the folder outlives the calls.
    static const std::string rom = [] {
      namespace fs = std::filesystem;
      const fs::path copy = rom_dir.path() / "bios.dat";
      fs::copy_file(fs::path(ZEMTAR_BIN_DIR) / "bios.dat", copy,
                    fs::copy_options::overwrite_existing);
      fs::permissions(copy, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
      // Execute permission lets other users open the ROM by its path without being able to list
      // the folder.
      fs::permissions(rom_dir.path(), fs::perms::owner_all | fs::perms::others_exec);
      return copy.string();
    }();
    // Supplementary groups are dropped as well, since one of root's groups could still grant
    // access. --rom goes first so that the copy is in place before the other options act.
    return zemtar::testing::run_headless_after("setpriv --reuid=65534 --regid=65534 --clear-groups",
                                               "--rom '" + rom + "' " + args);
  }
  return zemtar::testing::run_headless(args);
}

TEST(HeadlessWrite, EveryWriterAgainstEveryKindOfTarget) {
  // The path goes between before and after. --trace needs its steps after it, because options act
  // in order and the trace must be open when they run.
  const struct {
    const char* before;  // the option that names the file
    const char* after;
  } writers[] = {
      {"--frames 3 --screenshot", ""},    {"--frames 3 --dump-state", ""},
      {"--frames 3 --dump-ram", ""},      {"--frames 3 --dump-vram", ""},
      {"--frames 3 --save-snapshot", ""}, {"--trace", "--step 200"},
  };
  for (const auto& w : writers) {
    // What the writer writes to a file nobody had.
    zemtar::testing::TempDir fresh;
    const auto ref = run_as(WriteTarget::kRegular,
                            std::string(w.before) + " '" + fresh.file("out") + "' " + w.after);
    ASSERT_EQ(ref.status, 0) << w.before << ": " << ref.out;
    const auto expected = zemtar::testing::file_bytes(fresh.file("out"));
    // An empty reference would let a target that received nothing pass as correctly written.
    ASSERT_FALSE(expected.empty());
    for (const auto& row : zemtar::testing::kWriteTargets) {
      SCOPED_TRACE(std::string(w.before) + " to a " + row.name);
      zemtar::testing::TempDir dir;
      const std::string path = zemtar::testing::prepare_write_target(dir.path(), row.kind);
      // An empty path means there is no target of this kind to try, so the row is skipped.
      if (path.empty()) continue;
      const auto r = run_as(row.kind, std::string(w.before) + " '" + path + "' " + w.after);
      // A row without a message is a target where the write must succeed.
      if (row.message) {
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "Zemtar: " + std::string(row.message) + ": " + path + ".\n");
      } else {
        EXPECT_EQ(r.status, 0) << r.out;
      }
      // Checked after failures too: the folder must be left as the kind demands, not just the
      // message be right.
      EXPECT_EQ(zemtar::testing::write_target_problems(dir.path(), row.kind, expected), "");
    }
  }
}

TEST(HeadlessWrite, StandardOutputThatCannotBeWrittenIsAnError) {
  for (const char* args : {"--disasm 0 10", "--dump-state -", "--dump-ram -", "--dump-vram -",
                           "--trace - --step 10", "--help"}) {
    // run_program puts 2>&1 before args, so standard error already goes to the pipe when this
    // redirection moves standard output. The message can therefore still be read. /dev/full
    // refuses writes with the disk full error.
    const auto r = zemtar::testing::run_headless(std::string(args) + " >/dev/full");
    EXPECT_EQ(r.status, 1) << args;
    EXPECT_EQ(r.out, "Zemtar: Disk full: standard output.\n") << args;
    // >&- closes standard output before the program starts, so writing to it fails with a bad
    // descriptor instead.
    const auto closed = zemtar::testing::run_headless(std::string(args) + " >&-");
    EXPECT_EQ(closed.status, 1) << args;
    EXPECT_EQ(closed.out, "Zemtar: Bad file descriptor: standard output.\n") << args;
  }
}

}  // namespace
