/*
 * Turns a failed file operation's errno into a code, and a code into the text that what() returns.
 * code_from_errno picks the code, and the one-argument constructor gets its wording from
 * message_for. The path counts only for ENOENT, where the file system is asked a second time.
 */
#include "io_error.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

namespace zemtar {

// message_for is static, so it can run before the base class is constructed.
IoError::IoError(int code) : std::runtime_error(message_for(code)), code_(code) {}

IoError::IoError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}

std::string IoError::message_for(int code) {
  switch (code) {
    case io_code::kFileNotFound: return "File not found";
    case io_code::kInvalidFilename: return "Invalid filename";
    case io_code::kTooManyOpenFiles: return "Too many open files";
    case io_code::kAccessDenied: return "File access denied";
    case io_code::kReadBeyondEnd: return "Read beyond end of file";
    case io_code::kDiskFull: return "Disk full";
    case io_code::kInvalidNumericInput: return "Invalid numeric input";
    case io_code::kFileTooLarge: return "File too large";
    case io_code::kNotARegularFile: return "Not a regular file";
    default: {
      // The longest int takes 11 characters, so text and terminator need 22 of the 32 bytes.
      char text[32];
      std::snprintf(text, sizeof text, "I/O error %d", code);
      return text;
    }
  }
}

namespace {

// A missing file reads "File not found" only when its folder exists.
bool parent_folder_exists(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return true;  // the working folder
  // For "/x" the cut would leave an empty path, which stat refuses, so the root is named outright.
  const std::string parent = slash == 0 ? "/" : path.substr(0, slash);
  struct stat st {};
  return ::stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

int IoError::code_from_errno(int err, const std::string& path) {
  switch (err) {
    case ENOENT:
      // ENOENT does not tell which part is missing: "/a/b" gives kFileNotFound if /a is a folder,
      // otherwise kInvalidFilename.
      return parent_folder_exists(path) ? io_code::kFileNotFound : io_code::kInvalidFilename;
    case ENOTDIR:
    case ENAMETOOLONG: return io_code::kInvalidFilename;
    case EACCES:
    case EPERM:
    case EISDIR: return io_code::kAccessDenied;
    case EMFILE:
    case ENFILE: return io_code::kTooManyOpenFiles;
    case ENOSPC: return io_code::kDiskFull;
    default: return err;
  }
}

}  // namespace zemtar
