// Writing a whole file so that a reader sees either the old file or the new one, never a part.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace zemtar {

// A file written beside its target and put in its place only by commit(). The target is the
// file the path names after its symbolic links: a link stays a link and the file it points to
// is replaced; a dangling link gets the file it points to. A target that is there and is not a
// regular file (FIFO, device, socket, folder) is refused as "Not a regular file", and one the
// user may not write as "File access denied", before anything is created. A file replaced keeps
// its mode, and its owner where the system allows it; another name of it (a hard link) keeps the
// old bytes. Every failure raises an IoError naming the path as given and leaves the target as
// it was; an AtomicFile dropped without commit() leaves nothing behind.
class AtomicFile {
 public:
  explicit AtomicFile(const std::string& path);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  void write(const void* data, size_t size);
  // Flushes the file to disk and renames it over the target.
  void commit();

  const std::string& path() const { return path_; }

 private:
  [[noreturn]] void fail(int err);
  void abandon();

  std::string path_;    // as the caller named it, for the messages
  std::string target_;  // the file that is replaced
  std::string folder_;
  std::string temp_;  // the named temporary file, when the system gave no unnamed one
  int fd_ = -1;
  bool keep_mode_ = false;
  unsigned mode_ = 0;
  unsigned owner_ = 0, group_ = 0;
};

// An AtomicFile holding bytes.
void write_file_atomically(const std::string& path, std::span<const uint8_t> bytes);

// Makes folder and those above it that are missing. Raises an IoError naming folder with the
// reason the system gave ("Read-only file system", "File access denied", "Not a folder").
void create_folders(const std::string& folder);

// Whether name is one of the temporary files AtomicFile makes (".NAME.zemtar-PID-XXXXXX").
bool is_temporary_file_name(const std::string& name);

}  // namespace zemtar
