// A file of bytes, opened for reading: open, read one byte, end-of-file test, close.
// Every failure raises IoError.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zemtar {

class ByteFile {
 public:
  // Opens path for reading. Only regular files are accepted: a FIFO or a device
  // could block or never end.
  explicit ByteFile(const std::string& path);
  ~ByteFile();
  ByteFile(const ByteFile&) = delete;
  ByteFile& operator=(const ByteFile&) = delete;

  // The next byte; at the end of the file raises "Read beyond end of file".
  uint8_t read_byte();
  // Up to out.size() bytes more; fewer only at the end of the file.
  size_t read(std::span<uint8_t> out);
  bool eof();
  // Positions the file at offset 0 again, so that it can be read once more.
  void rewind();
  void close();
  // The size the file had when it was opened.
  uint64_t size() const { return size_; }

 private:
  bool fill();

  std::string path_;
  int fd_ = -1;
  uint64_t size_ = 0;
  uint8_t buffer_[8192];
  size_t pos_ = 0;
  size_t len_ = 0;
};

// The whole file, read through ByteFile. A file larger than max_size is refused as "File too
// large" when refuse_larger is set, before anything is read; otherwise reading stops there.
// Every error carries the path.
std::vector<uint8_t> read_file_bytes(const std::string& path, size_t max_size, bool refuse_larger);

// Drops a UTF-8 byte-order mark at the start of a text file, which some editors write.
inline std::string_view without_byte_order_mark(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  return text;
}

// Takes the next line off text, without its line end ("\n" or "\r\n").
inline std::string_view take_line(std::string_view& text) {
  const size_t end = text.find('\n');
  std::string_view line = text.substr(0, end);
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

}  // namespace zemtar
