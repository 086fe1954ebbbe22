// --trace: one line per instruction, to a file or standard output.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/base/io_error.h"
#include "core/emulator/emulator.h"
#include "core/files/file_write.h"
#include "core/files/texts.h"

namespace zemtar::headless {

// Formatted by hand into a buffer of our own: a trace runs to millions of lines a second, so
// the T-state count is kept as decimal digits and counted up. A trace to a file takes the
// file's place when it ends; until then the old file stays.
class TraceWriter final : public TraceSink {
 public:
  // file null: standard output.
  TraceWriter(const Emulator& emu, std::unique_ptr<AtomicFile> file);
  // Ends the trace; raises the first error its writes met.
  void close();
  void instruction(const TraceRecord& r) override;

 private:
  static constexpr size_t kBufferSize = 1 << 20;
  static constexpr size_t kCountWidth = 12;  // right-aligned; wider counts show their low digits
  static constexpr size_t kMaxLine = kCountWidth + 1 + kMaxTraceLine;

  void put_tstates(uint64_t t);
  // Called from inside the run, so errors are kept for close() rather than raised.
  void flush();

  const Emulator& emu_;
  std::unique_ptr<AtomicFile> file_;
  std::vector<char> buffer_;
  size_t used_ = 0;
  char digits_[20];
  uint64_t count_ = 0;
  bool have_count_ = false;
  bool closed_ = false;
  std::optional<IoError> error_;
};

}  // namespace zemtar::headless
