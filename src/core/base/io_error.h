// The one error that file operations raise, carrying the system error code.
#pragma once

#include <stdexcept>
#include <string>

namespace zemtar {

class IoError : public std::runtime_error {
 public:
  // The message that belongs to the code.
  explicit IoError(int code);
  // A message of its own, for refusals that have no system code.
  IoError(int code, const std::string& message);

  int code() const { return code_; }
  // The file the error is about, when it names one; front ends show it after the message.
  const std::string& path() const { return path_; }
  IoError& with_path(const std::string& path) {
    path_ = path;
    return *this;
  }
  // "MESSAGE: PATH", or the message alone.
  std::string message_with_path() const;

  static std::string message_for(int code);
  // Maps a Linux errno, met while opening or reading path, onto the codes above.
  static int code_from_errno(int err, const std::string& path);

 private:
  int code_;
  std::string path_;
};

// Error codes the messages are keyed on.
namespace io_code {
constexpr int kFileNotFound = 2;
constexpr int kInvalidFilename = 3;
constexpr int kTooManyOpenFiles = 4;
constexpr int kAccessDenied = 5;
constexpr int kReadBeyondEnd = 100;
constexpr int kDiskFull = 101;
constexpr int kInvalidNumericInput = 106;
// Our own refusals, numbered past every system code.
constexpr int kFileTooLarge = 1000;
constexpr int kNotARegularFile = 1001;
constexpr int kSnapshotIncomplete = 1002;
constexpr int kTapeIncomplete = 1003;
constexpr int kTapeBlockReversed = 1004;
constexpr int kNotAnImage = 1005;
constexpr int kRomIncomplete = 1006;
constexpr int kSymlinkLoop = 1007;
constexpr int kReadOnlyFileSystem = 1008;
constexpr int kNotASnapshotTarget = 1009;
constexpr int kBadSymbolLine = 1010;
constexpr int kNotAFolder = 1011;
constexpr int kNotARecording = 1020;
constexpr int kRecordingIncomplete = 1021;
constexpr int kRecordingOtherVersion = 1022;
constexpr int kRecordingDamaged = 1023;
constexpr int kBadKeyMapLine = 1024;
constexpr int kNotAPng = 1025;
constexpr int kPngDamaged = 1026;
constexpr int kPngUnsupported = 1027;
constexpr int kSourceErrors = 1040;
// A system error without a message of its own: its number is shown as it is, and kept apart
// from the table's codes, which reuse small numbers.
constexpr int kSystemBase = 0x10000;
constexpr int system(int err) {
  return kSystemBase + err;
}
}  // namespace io_code

}  // namespace zemtar
