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

  static std::string message_for(int code);
  // Maps a Linux errno, met while opening or reading path, onto the codes above.
  static int code_from_errno(int err, const std::string& path);

 private:
  int code_;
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
}  // namespace io_code

}  // namespace zemtar
