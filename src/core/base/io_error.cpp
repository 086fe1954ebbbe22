/*
 * Maps a failed call's errno to an io_code number, and that number to the text users see.
 * code_from_errno() comes first, its result goes to the one-argument constructor, and
 * message_for() supplies what() from it. A code without a text of its own ends as a plain number,
 * so the message is not left empty.
 */
#include "io_error.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

namespace zemtar {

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
    case io_code::kSnapshotIncomplete: return "Snapshot is incomplete";
    case io_code::kTapeIncomplete: return "Tape image is incomplete";
    case io_code::kTapeBlockReversed: return "Tape block ends before it starts";
    case io_code::kNotAnImage: return "Not a tape image or snapshot";
    case io_code::kRomIncomplete: return "ROM image is incomplete";
    case io_code::kSymlinkLoop: return "Too many levels of symbolic links";
    case io_code::kReadOnlyFileSystem: return "Read-only file system";
    case io_code::kNotASnapshotTarget: return "Not a snapshot, so not replaced";
    case io_code::kBadSymbolLine: return "Bad symbol line";
    case io_code::kNotAFolder: return "Not a folder";
    case io_code::kNotARecording: return "Not a recording";
    case io_code::kRecordingIncomplete: return "Recording is incomplete";
    case io_code::kRecordingOtherVersion: return "Recording is from another version of Zemtar";
    case io_code::kRecordingDamaged: return "Recording is damaged";
    case io_code::kBadKeyMapLine: return "Bad key map line";
    case io_code::kNotAPng: return "Not a PNG image";
    case io_code::kPngDamaged: return "PNG image is damaged";
    case io_code::kPngUnsupported: return "PNG image of a kind Zemtar does not read";
    case io_code::kSourceErrors: return "Errors in the source";
    default: {
      char text[32];
      // A system error arrives as kSystemBase + errno: errno 5 comes in as 65541 and prints as
      // "I/O error 5", apart from code 5, "File access denied". An unlisted code below the base
      // prints unchanged.
      std::snprintf(text, sizeof text, "I/O error %d",
                    code >= io_code::kSystemBase ? code - io_code::kSystemBase : code);
      return text;
    }
  }
}

// what() is fixed at construction, so a path set later through with_path() has to be joined on
// here.
std::string IoError::message_with_path() const {
  return path_.empty() ? std::string(what()) : std::string(what()) + ": " + path_;
}

namespace {

// A missing file reads "File not found" only when its folder exists.
bool parent_folder_exists(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return true;  // the working folder
  // For "/a.dat" the text before the slash is empty, which stat() would refuse, so the root is
  // named outright; "tapes/a.dat" gives "tapes".
  const std::string parent = slash == 0 ? "/" : path.substr(0, slash);
  struct stat st {};
  // stat() follows links, so a link to a folder counts; a failed stat(), whatever the cause,
  // counts as no folder.
  return ::stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

int IoError::code_from_errno(int err, const std::string& path) {
  switch (err) {
    case ENOENT:
      // ENOENT covers a missing file and a missing folder alike. For "tapes/a.dat" the code is
      // kFileNotFound when "tapes" is a folder and kInvalidFilename when it is missing; a name
      // without a slash gives kFileNotFound.
      return parent_folder_exists(path) ? io_code::kFileNotFound : io_code::kInvalidFilename;
    case ENOTDIR:
    case ENAMETOOLONG: return io_code::kInvalidFilename;
    case EACCES:
    case EPERM:
    case EISDIR: return io_code::kAccessDenied;
    case EMFILE:
    case ENFILE: return io_code::kTooManyOpenFiles;
    case ENOSPC:
    case EDQUOT: return io_code::kDiskFull;
    case EFBIG: return io_code::kFileTooLarge;
    case ELOOP: return io_code::kSymlinkLoop;
    case EROFS: return io_code::kReadOnlyFileSystem;
    default: return io_code::system(err);
  }
}

}  // namespace zemtar
