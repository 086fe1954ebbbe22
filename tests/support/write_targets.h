// The kinds of place a writer may be asked to write to, made in a folder and checked afterwards:
// one table of them serves every family of writers.
#pragma once

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zemtar::testing {

enum class WriteTarget {
  kRegular,
  kLinkToFile,
  kDanglingLink,
  kFifo,
  kDevice,  // made only as root
  kSocket,
  kFolder,
  kReadOnlyFolder,  // written as nobody when the test runs as root
  kReadOnlyFile,    // in a folder the writer may write; as nobody when the test runs as root
  kSizeLimit,       // written under a file-size limit of a few hundred bytes
};

struct WriteTargetCase {
  WriteTarget kind;
  const char* name;
  const char* message;  // the refusal, or nullptr when the file is written
};

inline const WriteTargetCase kWriteTargets[] = {
    {WriteTarget::kRegular, "regular file", nullptr},
    {WriteTarget::kLinkToFile, "link to a file", nullptr},
    // A dangling link gets the file it points to, as a shell's > does.
    {WriteTarget::kDanglingLink, "dangling link", nullptr},
    {WriteTarget::kFifo, "FIFO", "Not a regular file"},
    {WriteTarget::kDevice, "device node", "Not a regular file"},
    {WriteTarget::kSocket, "socket", "Not a regular file"},
    {WriteTarget::kFolder, "folder", "Not a regular file"},
    {WriteTarget::kReadOnlyFolder, "read-only folder", "File access denied"},
    // Refused as the shell's > refuses it, though the folder would let a rename replace it.
    {WriteTarget::kReadOnlyFile, "read-only file", "File access denied"},
    {WriteTarget::kSizeLimit, "file-size limit", "File too large"},
};

inline constexpr uid_t kNobody = 65534;
inline const char kOldContent[] = "the old file\n";

inline std::vector<uint8_t> file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<std::string> names_in_folder(const std::filesystem::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// Makes the target of kind in dir (which must be empty) and returns the path to write.
// Returns "" when the kind cannot be made here (a device node when not root).
inline std::string prepare_write_target(const std::filesystem::path& dir, WriteTarget kind) {
  namespace fs = std::filesystem;
  const fs::path out = dir / "out";
  auto old_file = [](const fs::path& p) { std::ofstream(p, std::ios::binary) << kOldContent; };
  switch (kind) {
    case WriteTarget::kRegular:
    case WriteTarget::kSizeLimit: old_file(out); break;
    case WriteTarget::kLinkToFile: old_file(dir / "real"); [[fallthrough]];
    case WriteTarget::kDanglingLink: fs::create_symlink("real", out); break;
    case WriteTarget::kFifo:
      if (::mkfifo(out.c_str(), 0644) != 0) return "";
      break;
    case WriteTarget::kDevice:
      if (::geteuid() != 0 || ::mknod(out.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) return "";
      break;
    case WriteTarget::kSocket: {
      const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un a{};
      a.sun_family = AF_UNIX;
      if (out.string().size() >= sizeof a.sun_path) return "";
      std::copy_n(out.c_str(), out.string().size(), a.sun_path);
      const bool bound = ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
      ::close(s);
      if (!bound) return "";
      break;
    }
    case WriteTarget::kFolder: fs::create_directory(out); break;
    case WriteTarget::kReadOnlyFolder: {
      const fs::path ro = dir / "ro";
      fs::create_directory(ro);
      old_file(ro / "out");
      // Open to nobody on the way in, closed to writing at the end.
      fs::permissions(dir, fs::perms::owner_all | fs::perms::others_exec);
      for (fs::path p = dir.parent_path(); p != p.root_path(); p = p.parent_path())
        if ((fs::status(p).permissions() & fs::perms::others_exec) == fs::perms::none) return "";
      fs::permissions(ro, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                              fs::perms::others_exec);
      return (ro / "out").string();
    }
    case WriteTarget::kReadOnlyFile:
      old_file(out);
      fs::permissions(out, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
      // Nobody's own folder and file: only the file's mode stands in the way.
      if (::geteuid() == 0 && (::chown(dir.c_str(), kNobody, kNobody) != 0 ||
                               ::chown(out.c_str(), kNobody, kNobody) != 0))
        return "";
      for (fs::path p = dir.parent_path(); p != p.root_path(); p = p.parent_path())
        if ((fs::status(p).permissions() & fs::perms::others_exec) == fs::perms::none) return "";
      break;
  }
  return out.string();
}

// What is wrong in dir after a write of `written` to the target of kind, or "": the new bytes
// where a write is made, the old target untouched where it is refused, and nothing else in the
// folder. Without a test framework, so that every family of writers' tests can use it.
inline std::string write_target_problems(const std::filesystem::path& dir, WriteTarget kind,
                                         const std::vector<uint8_t>& written) {
  namespace fs = std::filesystem;
  const fs::path out = dir / "out";
  const std::vector<uint8_t> old(kOldContent, kOldContent + sizeof kOldContent - 1);
  using Names = std::vector<std::string>;
  std::string problems;
  auto expect = [&](bool ok, const char* what) {
    if (!ok) problems += problems.empty() ? what : std::string("; ") + what;
  };
  const fs::file_status st = fs::symlink_status(out);
  switch (kind) {
    case WriteTarget::kRegular:
      expect(file_bytes(out) == written, "the file does not hold what was written");
      break;
    case WriteTarget::kLinkToFile:
    case WriteTarget::kDanglingLink:
      expect(fs::is_symlink(st) && fs::read_symlink(out) == "real", "the link was replaced");
      expect(file_bytes(dir / "real") == written,
             "the file linked to does not hold what was written");
      break;
    case WriteTarget::kFifo: expect(fs::is_fifo(st), "the FIFO was replaced"); break;
    case WriteTarget::kDevice: expect(fs::is_character_file(st), "the device was replaced"); break;
    case WriteTarget::kSocket: expect(fs::is_socket(st), "the socket was replaced"); break;
    case WriteTarget::kFolder:
      expect(fs::is_directory(st) && fs::is_empty(out), "the folder was changed");
      break;
    case WriteTarget::kReadOnlyFolder:
      expect(file_bytes(dir / "ro" / "out") == old, "the old file changed");
      expect(names_in_folder(dir / "ro") == Names{"out"}, "something was left beside the file");
      fs::permissions(dir / "ro", fs::perms::owner_all);
      return problems;
    case WriteTarget::kReadOnlyFile:
    case WriteTarget::kSizeLimit: expect(file_bytes(out) == old, "the old file changed"); break;
  }
  const bool link = kind == WriteTarget::kLinkToFile || kind == WriteTarget::kDanglingLink;
  expect(names_in_folder(dir) == (link ? Names{"out", "real"} : Names{"out"}),
         "something was left beside the file");
  return problems;
}

}  // namespace zemtar::testing
