#include "file_write.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "../base/io_error.h"

namespace zemtar {

namespace {

constexpr const char kTag[] = ".zemtar-";
constexpr int kMaxLinks = 40;  // as the kernel counts them

std::string folder_of(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_of(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a write to path replaces: path after its links. Sets st to what is there, or
// leaves exists false when nothing is.
std::string resolve_target(const std::string& path, struct stat& st, bool& exists) {
  std::string p = path;
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    if (::lstat(p.c_str(), &st) != 0) {
      const int err = errno;
      // Nothing there (perhaps at the end of a dangling link): the file is made.
      if (err == ENOENT) {
        exists = false;
        return p;
      }
      throw IoError(IoError::code_from_errno(err, path)).with_path(path);
    }
    if (!S_ISLNK(st.st_mode)) {
      if (!S_ISREG(st.st_mode)) throw IoError(io_code::kNotARegularFile).with_path(path);
      exists = true;
      return p;
    }
    std::vector<char> to(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t n = ::readlink(p.c_str(), to.data(), to.size());
    if (n < 0) throw IoError(IoError::code_from_errno(errno, path)).with_path(path);
    if (static_cast<size_t>(n) == to.size()) continue;  // grew meanwhile: read it again
    const std::string link(to.data(), static_cast<size_t>(n));
    p = link.front() == '/' ? link : folder_of(p) + "/" + link;
  }
  throw IoError(io_code::kSymlinkLoop).with_path(path);
}

// ".NAME.zemtar-PID-XXXXXX": the pid says whether its writer may still be at work.
bool parse_temporary(const std::string& name, long* pid) {
  if (name.size() < 2 || name[0] != '.') return false;
  const auto tag = name.rfind(kTag);
  if (tag == std::string::npos || tag < 2) return false;
  const std::string rest = name.substr(tag + sizeof kTag - 1);
  const auto dash = rest.find('-');
  if (dash == std::string::npos || dash == 0 || rest.size() - dash - 1 != 6) return false;
  for (size_t i = 0; i < dash; ++i)
    if (rest[i] < '0' || rest[i] > '9') return false;
  if (pid) *pid = std::strtol(rest.substr(0, dash).c_str(), nullptr, 10);
  return true;
}

// Temporary files of writers that were killed before they could remove them.
void remove_stale_temporaries(const std::string& folder) {
  DIR* d = ::opendir(folder.c_str());
  if (!d) return;
  const long own = static_cast<long>(::getpid());
  while (const dirent* e = ::readdir(d)) {
    long pid = 0;
    if (!parse_temporary(e->d_name, &pid) || pid == own) continue;
    if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0) continue;
    if (pid > 0 && errno == EPERM) continue;  // alive, someone else's
    ::unlinkat(::dirfd(d), e->d_name, 0);
  }
  ::closedir(d);
}

std::string temporary_pattern(const std::string& folder, const std::string& base) {
  return folder + "/." + base + kTag + std::to_string(::getpid()) + "-XXXXXX";
}

}  // namespace

void create_folders(const std::string& folder) {
  for (size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
    const std::string part = folder.substr(0, end);
    if (!part.empty() && ::mkdir(part.c_str(), 0777) != 0) {
      const int err = errno;
      struct stat st {};
      if (err == EEXIST || ::stat(part.c_str(), &st) == 0) {
        if (::stat(part.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
          throw IoError(io_code::kNotAFolder).with_path(folder);
      } else {
        throw IoError(err == ENOTDIR ? io_code::kNotAFolder : IoError::code_from_errno(err, part))
            .with_path(folder);
      }
    }
    if (end == std::string::npos) return;
  }
}

bool is_temporary_file_name(const std::string& name) {
  return parse_temporary(name, nullptr);
}

AtomicFile::AtomicFile(const std::string& path) : path_(path) {
  if (path.empty()) throw IoError(io_code::kInvalidFilename).with_path(path);
  struct stat st {};
  bool exists = false;
  target_ = resolve_target(path, st, exists);
  folder_ = folder_of(target_);
  // A file the user may not write is refused, as the shell's > refuses it: a rename would
  // replace it all the same.
  if (exists && ::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) fail(errno);
  // A file replaced keeps its permissions; a new one gets the usual ones.
  keep_mode_ = exists;
  mode_ = st.st_mode & 07777;
  owner_ = exists ? st.st_uid : ::geteuid();
  group_ = exists ? st.st_gid : ::getegid();
  remove_stale_temporaries(folder_);
#if defined(O_TMPFILE) && !defined(__EMSCRIPTEN__)
  // Unnamed until commit: a kill leaves nothing. It is named through /proc.
  if (::access("/proc/self/fd", X_OK) == 0) {
    fd_ = ::open(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd_ < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) fail(errno);
  }
#endif
  if (fd_ < 0) {
    temp_ = temporary_pattern(folder_, base_of(target_));
    fd_ = ::mkostemp(temp_.data(), O_CLOEXEC);
    if (fd_ < 0) {
      const int err = errno;
      temp_.clear();
      fail(err);
    }
    if (!keep_mode_) {
      // mkstemp makes the file private.
      const mode_t mask = ::umask(0);
      ::umask(mask);
      mode_ = 0666 & ~mask;
      keep_mode_ = true;
    }
  }
  if (keep_mode_ && ::fchmod(fd_, static_cast<mode_t>(mode_)) != 0) fail(errno);
  // Another user's file keeps its owner where the system lets us (root); else it becomes ours.
  if ((owner_ != ::geteuid() || group_ != ::getegid()) && ::fchown(fd_, owner_, group_) != 0) {
  }
}

AtomicFile::~AtomicFile() {
  abandon();
}

void AtomicFile::abandon() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

void AtomicFile::fail(int err) {
  abandon();
  throw IoError(IoError::code_from_errno(err, path_)).with_path(path_);
}

void AtomicFile::write(const void* data, size_t size) {
  if (fd_ < 0) throw IoError(io_code::kInvalidFilename).with_path(path_);
  const auto* p = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd_, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno);
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
}

void AtomicFile::commit() {
  if (fd_ < 0) throw IoError(io_code::kInvalidFilename).with_path(path_);
  if (::fsync(fd_) != 0) fail(errno);
  // What was checked at the start may have changed meanwhile.
  struct stat st {};
  bool exists = false;
  try {
    if (resolve_target(path_, st, exists) != target_) throw IoError(io_code::kNotARegularFile);
  } catch (IoError& e) {
    abandon();
    e.with_path(path_);
    throw;
  }
  if (temp_.empty()) {
    // The unnamed file gets a name of the temporary pattern, then takes the target's.
    const std::string proc = "/proc/self/fd/" + std::to_string(fd_);
    for (int attempt = 0;; ++attempt) {
      std::string name = temporary_pattern(folder_, base_of(target_));
      const int held = ::mkostemp(name.data(), O_CLOEXEC);
      if (held < 0) fail(errno);
      // mkstemp chose a free name; linkat needs it free again, and a rival taking it is rare.
      ::close(held);
      ::unlink(name.c_str());
      if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        temp_ = name;
        break;
      }
      if (errno != EEXIST || attempt == 10) fail(errno);
    }
  }
  if (::close(fd_) != 0) {
    fd_ = -1;
    fail(errno);
  }
  fd_ = -1;
  if (::rename(temp_.c_str(), target_.c_str()) != 0) fail(errno);
  temp_.clear();
  // The rename itself reaches the disk with the folder.
  const int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

void write_file_atomically(const std::string& path, std::span<const uint8_t> bytes) {
  AtomicFile file(path);
  file.write(bytes.data(), bytes.size());
  file.commit();
}

}  // namespace zemtar
