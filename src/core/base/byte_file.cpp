/*
 * Serves a regular file's bytes from an 8192-byte buffer that fill() reloads once pos_ has caught
 * up with len_. read_byte(), read() and eof() share these two positions, so calls to them can be
 * mixed; eof() may itself load a block, but consumes none of it. read_file_bytes() runs the whole
 * sequence of open, bounded read and close, and adds the path to errors that lack one.
 */
#include "byte_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "io_error.h"

namespace zemtar {

ByteFile::ByteFile(const std::string& path) : path_(path) {
  // Non-blocking, so that a FIFO without a writer cannot hang the open.
  fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) throw IoError(IoError::code_from_errno(errno, path));
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    // close() may overwrite errno, so it is kept first. The destructor does not run when a
    // constructor throws, so each refusal from here on closes fd_ itself.
    const int err = errno;
    ::close(fd_);
    throw IoError(IoError::code_from_errno(err, path));
  }
  if (S_ISDIR(st.st_mode)) {
    ::close(fd_);
    throw IoError(io_code::kAccessDenied);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd_);
    throw IoError(io_code::kNotARegularFile);
  }
  size_ = static_cast<uint64_t>(st.st_size);
}

ByteFile::~ByteFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool ByteFile::fill() {
  for (;;) {
    const ssize_t n = ::read(fd_, buffer_, sizeof buffer_);
    if (n > 0) {
      pos_ = 0;
      len_ = static_cast<size_t>(n);
      return true;
    }
    if (n == 0) return false;
    if (errno == EINTR) continue;
    throw IoError(IoError::code_from_errno(errno, path_));
  }
}

uint8_t ByteFile::read_byte() {
  if (pos_ == len_ && !fill()) throw IoError(io_code::kReadBeyondEnd);
  return buffer_[pos_++];
}

size_t ByteFile::read(std::span<uint8_t> out) {
  size_t done = 0;
  while (done < out.size()) {
    if (pos_ == len_ && !fill()) break;
    const size_t n = std::min(out.size() - done, len_ - pos_);
    std::copy_n(buffer_ + pos_, n, out.data() + done);
    pos_ += n;
    done += n;
  }
  return done;
}

bool ByteFile::eof() {
  return pos_ == len_ && !fill();
}

void ByteFile::rewind() {
  if (::lseek(fd_, 0, SEEK_SET) != 0) throw IoError(IoError::code_from_errno(errno, path_));
  pos_ = 0;
  len_ = 0;
}

void ByteFile::close() {
  if (fd_ < 0) return;
  const int fd = fd_;
  // Cleared before the call, so that the destructor does not close the same number again when
  // close() fails and throws.
  fd_ = -1;
  if (::close(fd) != 0) throw IoError(IoError::code_from_errno(errno, path_));
}

std::vector<uint8_t> read_file_bytes(const std::string& path, size_t max_size, bool refuse_larger) {
  try {
    ByteFile file(path);
    if (refuse_larger && file.size() > max_size) throw IoError(io_code::kFileTooLarge);
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(std::min<uint64_t>(file.size(), max_size)));
    // Bounded as well, in case the file grows while it is read.
    uint8_t chunk[8192];
    for (;;) {
      // With max_size 10000 and a longer file the reads ask for 8192, then 1808 bytes; the size
      // then equals max_size and, with refuse_larger, eof() tells an exact fit from a larger file.
      const size_t n = file.read(std::span(chunk, std::min(sizeof chunk, max_size - bytes.size())));
      bytes.insert(bytes.end(), chunk, chunk + n);
      if (bytes.size() == max_size) {
        if (refuse_larger && !file.eof()) throw IoError(io_code::kFileTooLarge);
        break;
      }
      if (n == 0) break;
    }
    file.close();
    return bytes;
  } catch (IoError& e) {
    if (e.path().empty()) e.with_path(path);
    throw;
  }
}

}  // namespace zemtar
