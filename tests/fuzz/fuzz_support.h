// What both fuzzers share: a ready emulator, a scratch folder and a check that aborts.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/base/io_error.h"
#include "core/emulator/emulator.h"
#include "core/machine.h"
#include "support/images.h"
#include "support/machine_image.h"

// libFuzzer keeps the input of any abort as a crash.
#define FUZZ_CHECK(cond, ...)                                   \
  do {                                                          \
    if (!(cond)) {                                              \
      std::fprintf(stderr, "\nfuzz check failed: %s\n", #cond); \
      std::fprintf(stderr, __VA_ARGS__);                        \
      std::fputc('\n', stderr);                                 \
      std::abort();                                             \
    }                                                           \
  } while (0)

namespace zemtar::fuzz {

// A private folder for the files a fuzzer writes, in memory where possible.
inline std::string scratch_dir() {
  std::string base = "/dev/shm";
  if (::access(base.c_str(), W_OK) != 0) base = std::filesystem::temp_directory_path().string();
  std::string pattern = base + "/zemtar-fuzz-XXXXXX";
  if (!::mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    std::abort();
  }
  return pattern;
}

inline void write_file(const std::string& path, const uint8_t* data, size_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  FUZZ_CHECK(fd >= 0, "cannot create %s", path.c_str());
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, size - done);
    FUZZ_CHECK(n > 0, "cannot write %s", path.c_str());
    done += static_cast<size_t>(n);
  }
  ::close(fd);
}

// An emulator as the window has it after start-up, with bios.dat beside the fuzzer if the
// firmware was built (else a small ROM written into dir), then `frames` ticks.
inline std::unique_ptr<Emulator> started_emulator(Frontend* frontend, const std::string& dir,
                                                  int frames) {
  auto emu = std::make_unique<Emulator>(frontend);
  if (::access(emu->rom_path().c_str(), R_OK) != 0) {
    emu->set_rom_path(dir + "/bios.dat");
    const auto rom = testing::video_loop_rom();
    write_file(emu->rom_path(), rom.data(), rom.size());
  }
  std::fprintf(stderr, "fuzz: ROM %s\n", emu->rom_path().c_str());
  emu->start();
  for (int i = 0; i < frames; ++i) emu->run_frame();
  return emu;
}

// Most inputs copy and compare the machine without the tables no run or load touches (a megabyte
// of colours, the ROM file's buffer, the picture); every kFullCheckEvery-th does it all, so a
// stray write there is still found.
constexpr int kFullCheckEvery = 64;
inline const std::set<std::string>& skipped_this_time(bool full) {
  static const std::set<std::string> none;
  return full ? none : testing::MachineImage::fixed_tables();
}

inline bool registers_in_range(const Machine& m, bool pc_16bit) {
  for (int32_t r : {m.A, m.B, m.C, m.D, m.E, m.H, m.L, m.F})
    if (r < 0 || r > 255) return false;
  if (m.SP < 0 || m.SP > 0xFFFF || m.PC < 0) return false;
  return !pc_16bit || m.PC <= 0xFFFF;
}

inline std::string registers_text(const Machine& m) {
  char s[160];
  std::snprintf(s, sizeof s, "A=%d B=%d C=%d D=%d E=%d H=%d L=%d F=%d PC=%d SP=%d", m.A, m.B, m.C,
                m.D, m.E, m.H, m.L, m.F, m.PC, m.SP);
  return s;
}

}  // namespace zemtar::fuzz
