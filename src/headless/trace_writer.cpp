/*
 * Formats each traced instruction into a memory buffer and passes it on in large blocks. The first
 * write error is kept and later output dropped; close() writes the rest, commits the file and
 * throws that error.
 */
#include "trace_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "output.h"

namespace zemtar::headless {

TraceWriter::TraceWriter(const Emulator& emu, std::unique_ptr<AtomicFile> file)
    : emu_(emu), file_(std::move(file)) {
  buffer_.resize(kBufferSize);
}

void TraceWriter::close() {
  if (closed_) return;
  // Set before anything can throw, so a second close() does nothing.
  closed_ = true;
  flush();
  // After a failed write the file is not committed, so an incomplete trace doesn't replace the old
  // one.
  if (!error_) {
    try {
      if (file_)
        file_->commit();
      else if (std::fflush(stdout) != 0)
        throw stdout_error(errno);
    } catch (const IoError& e) {
      error_ = e;
    }
  }
  file_.reset();
  if (error_) throw *error_;
}

void TraceWriter::instruction(const TraceRecord& r) {
  // Flushes unless the longest possible line still fits, as the writes below check no bounds.
  if (used_ > kBufferSize - kMaxLine) flush();
  char* p = buffer_.data() + used_;
  put_tstates(r.tstates);
  std::memcpy(p, digits_ + sizeof digits_ - kCountWidth, kCountWidth);
  p += kCountWidth;
  *p++ = ' ';
  p = write_trace_line(p, r, emu_.machine());
  used_ = static_cast<size_t>(p - buffer_.data());
}

// digits_ holds the count right-aligned, blanks in front; small steps are added digit by
// digit, anything else is written anew.
void TraceWriter::put_tstates(uint64_t t) {
  if (have_count_ && t >= count_ && t - count_ < 1000) {
    uint64_t add = t - count_;
    // Adding 5 to 1998: 8 + 5 writes 3 and carries 1, both nines become 0, and 1 becomes 2. A
    // blank counts as 0, so the number can grow leftwards.
    for (int i = static_cast<int>(sizeof digits_) - 1; add && i >= 0; --i) {
      const uint64_t d = (digits_[i] == ' ' ? 0 : digits_[i] - '0') + add;
      digits_[i] = static_cast<char>('0' + d % 10);
      add = d / 10;
    }
  } else {
    std::memset(digits_, ' ', sizeof digits_);
    uint64_t v = t;
    int i = static_cast<int>(sizeof digits_);
    do {
      digits_[--i] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v && i > 0);
  }
  count_ = t;
  have_count_ = true;
}

void TraceWriter::flush() {
  if (used_ && !error_) {
    try {
      if (file_)
        file_->write(buffer_.data(), used_);
      else if (std::fwrite(buffer_.data(), 1, used_, stdout) != used_)
        throw stdout_error(errno);
    } catch (const IoError& e) {
      error_ = e;
    }
  }
  // Emptied even after an error, so instruction() has room again.
  used_ = 0;
}

}  // namespace zemtar::headless
