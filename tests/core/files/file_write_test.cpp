// The atomic writer: every kind of target, a kill half way, and the temporaries of killed writers.
#include "core/files/file_write.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/base/io_error.h"
#include "support/temp_dir.h"
#include "support/write_targets.h"

namespace zemtar {
namespace {

namespace fs = std::filesystem;
using testing::WriteTarget;

// Runs fn in a child process set up for the target's kind; gives back what it printed.
template <typename Fn>
std::string in_child(WriteTarget kind, Fn fn) {
  // The child sends the text of fn through this pipe, since its memory is a copy and nothing it
  // changes there reaches the parent.
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return "no pipe";
  const pid_t child = ::fork();
  // The user change and the size limit below cannot be taken back by the process, so they are made
  // in a child and end with it. Exit code 3 means the setup failed, 4 that the report could not be
  // sent.
  if (child == 0) {
    ::close(pipe_fds[0]);
    // Root passes over permission bits, so a read-only target would be written all the same; the
    // child becomes an ordinary user first. The group goes before the user, because after setuid
    // the process may no longer change its group.
    if ((kind == WriteTarget::kReadOnlyFolder || kind == WriteTarget::kReadOnlyFile) &&
        ::geteuid() == 0 && (::setgid(testing::kNobody) != 0 || ::setuid(testing::kNobody) != 0))
      ::_exit(3);
    if (kind == WriteTarget::kSizeLimit) {
      // Going over the limit raises SIGXFSZ, which kills the process by default. Ignored, it lets
      // the write fail with an error that the writer can report.
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit small{256, 256};
      if (::setrlimit(RLIMIT_FSIZE, &small) != 0) ::_exit(3);
    }
    const std::string said = fn();
    if (::write(pipe_fds[1], said.data(), said.size()) < 0) ::_exit(4);
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  std::string said;
  char buf[512];
  // The loop ends when no write end of the pipe is open, which is why the parent closes its own
  // first. Reading comes before waitpid, as a child with more text than the pipe holds would
  // otherwise block and never exit.
  ssize_t n;
  while ((n = ::read(pipe_fds[0], buf, sizeof buf)) > 0) said.append(buf, static_cast<size_t>(n));
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // This text equals no expected message, so a child that crashed or failed its setup fails the
  // test that called.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child failed";
  return said;
}

TEST(AtomicWriter, EveryKindOfTarget) {
  // 4096 bytes are well over the 256 that the size limit allows, so that row fails part of the way
  // through the data.
  const std::vector<uint8_t> bytes(4096, 0xA5);
  for (const auto& row : testing::kWriteTargets) {
    SCOPED_TRACE(row.name);
    testing::TempDir dir;
    const std::string path = testing::prepare_write_target(dir.path(), row.kind);
    if (path.empty()) continue;  // not here: a device node needs root
    const std::string said = in_child(row.kind, [&]() -> std::string {
      try {
        write_file_atomically(path, bytes);
        return "written";
      } catch (const IoError& e) {
        return e.message_with_path();
      }
    });
    // A row without a message is one whose write must succeed; the others must give their message
    // followed by the path.
    EXPECT_EQ(said, row.message ? std::string(row.message) + ": " + path : "written");
    // Checked in the parent after the child has ended, and for refused writes too: an empty string
    // means that the folder is as the kind requires.
    EXPECT_EQ(testing::write_target_problems(dir.path(), row.kind, bytes), "");
  }
}

TEST(AtomicWriter, ReplacedFileKeepsItsPermissionsAndANewOneTakesTheUmask) {
  testing::TempDir dir;
  const std::string kept = dir.file("kept");
  std::ofstream(kept) << "x";
  // 0640 differs from the 0644 that a new file gets below, so a replacement that took the default
  // mode would show.
  fs::permissions(kept, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  write_file_atomically(kept, std::vector<uint8_t>{1});
  EXPECT_EQ(fs::status(kept).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // The umask is fixed for this one write, since the expected 0644 is 0666 without the bits of
  // 022, and then put back for the tests that follow in this process.
  const mode_t was = ::umask(022);
  write_file_atomically(dir.file("new"), std::vector<uint8_t>{1});
  ::umask(was);
  EXPECT_EQ(fs::status(dir.file("new")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                fs::perms::others_read);
}

// A writer killed half way leaves the old file whole and no temporary file.
TEST(AtomicWriter, KillHalfWayLeavesTheOldFileAndNothingBeside) {
  testing::TempDir dir;
  const std::string path = dir.file("out");
  std::ofstream(path) << testing::kOldContent;
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The file is opened and partly written but never finished, so the rename to the target has
    // not happened when the kill comes.
    AtomicFile file(path);
    const std::vector<uint8_t> half(100000, 1);
    file.write(half.data(), half.size());
    if (::write(ready[1], "w", 1) != 1) ::_exit(4);
    ::pause();
    ::_exit(0);
  }
  char c = 0;
  // Blocks until the child has done its write, so the kill cannot come too early. SIGKILL cannot
  // be caught, so no destructor or handler in the child gets to tidy up.
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  // The old content is passed as the expected bytes, less the terminating zero of the array.
  EXPECT_EQ(testing::write_target_problems(
                dir.path(), WriteTarget::kRegular,
                std::vector<uint8_t>(testing::kOldContent,
                                     testing::kOldContent + sizeof testing::kOldContent - 1)),
            "");
}

// What a writer killed between naming its file and the rename leaves is removed by the next
// write there; a live writer's is not, nor a file that only looks alike.
TEST(AtomicWriter, NextWriteRemovesTemporariesOfDeadWriters) {
  testing::TempDir dir;
  // A child that has exited and been waited for gives a process number that no longer belongs to a
  // running process.
  const pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ::waitpid(dead, nullptr, 0);
  const std::string stale = ".other.sav.zemtar-" + std::to_string(dead) + "-a1B2c3";
  // The parent of the test stands for another writer that is still running.
  const std::string live = ".other.sav.zemtar-" + std::to_string(::getppid()) + "-a1B2c3";
  // The last two names only look alike: one has x where the process number belongs, the other
  // lacks the leading dot.
  for (const std::string& name : {stale, live, std::string(".other.sav.zemtar-x-a1B2c3"),
                                  std::string("notes.zemtar-1-a1B2c3")})
    std::ofstream(dir.file(name)) << "x";
  EXPECT_TRUE(is_temporary_file_name(stale));
  EXPECT_FALSE(is_temporary_file_name("notes.zemtar-1-a1B2c3"));
  // The target is out while the stale name belongs to .other.sav, so the clean-up covers the
  // folder and not just the file being written.
  write_file_atomically(dir.file("out"), std::vector<uint8_t>{1});
  std::vector<std::string> left{".other.sav.zemtar-x-a1B2c3", live, "notes.zemtar-1-a1B2c3", "out"};
  // The vectors are compared in order, and the live name, with digits after the dash, sorts before
  // the one with x.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(testing::names_in_folder(dir.path()), left);
}

TEST(AtomicWriter, LinkLoopAndEmptyNameAreRefusedWithThePath) {
  testing::TempDir dir;
  fs::create_symlink("b", dir.path() / "a");
  fs::create_symlink("a", dir.path() / "b");
  // The empty path gives a message with no colon and path after it. The last row shows that a
  // missing parent folder is refused, not made.
  const struct {
    std::string path;
    std::string message;
  } rows[] = {
      {dir.file("a"), "Too many levels of symbolic links: " + dir.file("a")},
      {"", "Invalid filename"},
      {dir.file("absent/out"), "Invalid filename: " + dir.file("absent/out")},
  };
  for (const auto& row : rows) {
    try {
      write_file_atomically(row.path, std::vector<uint8_t>{1});
      ADD_FAILURE() << row.path << " written";
    } catch (const IoError& e) {
      EXPECT_EQ(e.message_with_path(), row.message);
    }
  }
  EXPECT_EQ(testing::names_in_folder(dir.path()), (std::vector<std::string>{"a", "b"}));
}

TEST(CreateFolders, MakesWhatIsMissingOrSaysWhyNot) {
  testing::TempDir dir;
  std::ofstream(dir.file("file")) << "x";
  fs::create_directory(dir.path() / "ro");
  // Others get the right to pass through the temporary folder, or the child that gave up root
  // would be stopped here and never reach ro.
  fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::others_exec);
  fs::permissions(dir.path() / "ro", fs::perms::owner_read | fs::perms::owner_exec |
                                         fs::perms::others_read | fs::perms::others_exec);
  const struct {
    std::string folder;
    const char* message;  // nullptr: made
    // Rows that leave this out run as the current user; the last one names the read-only kind so
    // that in_child drops root.
    WriteTarget as = WriteTarget::kRegular;
  } rows[] = {
      {dir.file("a/b/c"), nullptr},
      {dir.file("a/b/c"), nullptr},  // there already
      {dir.file("file/data"), "Not a folder"},
      {dir.file("file"), "Not a folder"},
      {dir.file("ro/data"), "File access denied", WriteTarget::kReadOnlyFolder},
  };
  for (const auto& row : rows) {
    // Folders made in a child stay on disk, so the second row finds a/b/c already there, and so
    // does the check after the loop.
    const std::string said = in_child(row.as, [&]() -> std::string {
      try {
        create_folders(row.folder);
        return "made";
      } catch (const IoError& e) {
        return e.message_with_path();
      }
    });
    EXPECT_EQ(said, row.message ? std::string(row.message) + ": " + row.folder : "made");
  }
  EXPECT_TRUE(fs::is_directory(dir.path() / "a/b/c"));
  EXPECT_TRUE(fs::is_empty(dir.path() / "ro"));
  fs::permissions(dir.path() / "ro", fs::perms::owner_all);
}

}  // namespace
}  // namespace zemtar
