/*
 * Checks how a failed file operation becomes a numbered IoError and how the number becomes the
 * text the user sees. One test goes from code to message, another from an errno value and its path
 * to the code, and the ByteFile tests reach the same codes and messages through real files in a
 * TempDir. A number without a text of its own reads "I/O error N".
 */
#include "core/base/io_error.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "core/base/byte_file.h"
#include "support/temp_dir.h"

namespace zemtar {
namespace {

using testing::TempDir;

TEST(IoErrorMessages, FollowTheCode) {
  const struct {
    int code;
    const char* message;
  } cases[] = {{2, "File not found"},
               {3, "Invalid filename"},
               {4, "Too many open files"},
               {5, "File access denied"},
               {100, "Read beyond end of file"},
               {101, "Disk full"},
               {106, "Invalid numeric input"},
               {7, "I/O error 7"},
               {27, "I/O error 27"},
               {1000, "File too large"},
               {1001, "Not a regular file"},
               {io_code::kNotAnImage, "Not a tape image or snapshot"},
               {io_code::kNotAFolder, "Not a folder"},
               {1234, "I/O error 1234"}};
  // The std::string makes this a comparison of text; two char pointers would be compared by
  // address.
  for (const auto& c : cases) EXPECT_EQ(IoError(c.code).what(), std::string(c.message)) << c.code;
}

TEST(IoErrorMapping, LinuxErrorsReadAsTheUserExpects) {
  TempDir dir;
  // Neither file is created, but the folder of this one exists. That alone separates the two
  // ENOENT rows: 2 when only the file is missing, 3 when its folder is missing too. A bare name
  // such as relative.lvt counts as the first kind.
  const std::string in_existing = dir.file("missing.lvt");
  const std::string in_missing = dir.file("no-such-folder/missing.lvt");
  const struct {
    int err;
    std::string path;
    int code;
  } cases[] = {{ENOENT, in_existing, 2},
               {ENOENT, in_missing, 3},
               {ENOENT, "relative.lvt", 2},
               {EACCES, in_existing, 5},
               {EPERM, in_existing, 5},
               {EISDIR, in_existing, 5},
               {EMFILE, in_existing, 4},
               {ENFILE, in_existing, 4},
               {ENOSPC, in_existing, 101},
               {EDQUOT, in_existing, 101},
               {ENOTDIR, in_existing, 3},
               {ENAMETOOLONG, in_existing, 3},
               {EFBIG, in_existing, io_code::kFileTooLarge},
               {ELOOP, in_existing, io_code::kSymlinkLoop},
               {EROFS, in_existing, io_code::kReadOnlyFileSystem}};
  for (const auto& c : cases)
    EXPECT_EQ(IoError::code_from_errno(c.err, c.path), c.code) << c.err << " " << c.path;
  // Numbers the table does not map read "I/O error N", whatever the table uses N for: EIO is
  // 5 ("File access denied" in the table), ENETUNREACH 101 ("Disk full").
  for (const int err : {EIO, EINTR, ENETDOWN, ENETUNREACH, EISCONN, ENXIO, ETXTBSY}) {
    const IoError e(IoError::code_from_errno(err, in_existing));
    EXPECT_EQ(e.what(), "I/O error " + std::to_string(err)) << err;
  }
}

TEST(ByteFileReads, BytesThenEndOfFile) {
  TempDir dir;
  ByteFile f(dir.write("two", {0x12, 0xFE}));
  EXPECT_EQ(f.size(), 2u);
  EXPECT_FALSE(f.eof());
  EXPECT_EQ(f.read_byte(), 0x12);
  EXPECT_EQ(f.read_byte(), 0xFE);
  // eof() turns true as soon as the last byte is taken, without a failed read first.
  EXPECT_TRUE(f.eof());
  // Caught by hand, because the code inside the exception is checked as well as its type.
  try {
    f.read_byte();
    FAIL() << "read past the end";
  } catch (const IoError& e) {
    EXPECT_EQ(e.code(), 100);
  }
  f.close();
}

TEST(ByteFileOpens, RefusalsCarryTheirMessages) {
  TempDir dir;
  const struct {
    std::string path;
    const char* message;
  } cases[] = {{dir.file("absent"), "File not found"},
               {dir.file("absent-dir/x"), "Invalid filename"},
               {dir.path().string(), "File access denied"}};
  for (const auto& c : cases) {
    try {
      ByteFile f(c.path);
      // ADD_FAILURE lets the loop go on to the next path, where FAIL would leave the test.
      ADD_FAILURE() << "opened " << c.path;
    } catch (const IoError& e) {
      EXPECT_STREQ(e.what(), c.message) << c.path;
    }
  }
}

}  // namespace
}  // namespace zemtar
