// --load through the headless runner: a tape runs from its run address on the next frames.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/base/layout.h"
#include "support/headless.h"
#include "support/images.h"
#include "support/temp_dir.h"

namespace {

using Result = zemtar::testing::HeadlessResult;
using zemtar::testing::run_headless;
const auto run = run_headless;

// The number after "key": in the index-th JSON dump of out.
long field(const std::string& out, const std::string& key, int index = 0) {
  size_t at = 0;
  for (int i = 0; i < index; ++i) at = out.find('\n', at) + 1;
  const size_t k = out.find("\"" + key + "\":", at);
  if (k == std::string::npos) return -1;
  return std::stol(out.substr(k + key.size() + 3));
}

// MVI A,42h; LXI H,1234h; JMP 9005h (a loop on itself)
const std::vector<uint8_t> kProgram = {0x3E, 0x42, 0x21, 0x34, 0x12, 0xC3, 0x05, 0x90};

std::vector<uint8_t> tape(uint16_t start, uint16_t run, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> b = {'L', 'V', 'O', 'V', '/', '2', '.', '0', '/', 0xD0, 0, 0, 0, 0, 0, 0};
  const uint16_t end = static_cast<uint16_t>(start + data.size() - 1);
  for (uint16_t w : {start, end, run}) {
    b.push_back(static_cast<uint8_t>(w & 0xFF));
    b.push_back(static_cast<uint8_t>(w >> 8));
  }
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

TEST(HeadlessLoad, TapeRunsFromItsRunAddress) {
  zemtar::testing::TempDir dir;
  const std::string rom = dir.write("bios.dat", zemtar::testing::rom_image({}));
  const std::string lvt = dir.write("prog.lvt", tape(0x9000, 0x9000, kProgram));
  const std::string ram = dir.file("ram.bin");
  const Result r = run("--rom '" + rom + "' --load '" + lvt +
                       "' --dump-state - --frames 2 --dump-state - --dump-ram '" + ram + "'");
  ASSERT_EQ(r.status, 0) << r.out;

  // Right after the load: warm-started, at the run address.
  EXPECT_EQ(field(r.out, "PC", 0), 0x9000) << r.out;
  EXPECT_EQ(field(r.out, "SP", 0), 0xAFC1);
  EXPECT_EQ(field(r.out, "A", 0), 0);
  // After the frames: the program ran and loops at its JMP.
  EXPECT_EQ(field(r.out, "PC", 1), 0x9005) << r.out;
  EXPECT_EQ(field(r.out, "A", 1), 0x42);
  EXPECT_EQ(field(r.out, "H", 1), 0x12);
  EXPECT_EQ(field(r.out, "L", 1), 0x34);
  EXPECT_EQ(field(r.out, "SP", 1), 0xAFC1);

  std::ifstream in(ram, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), 65536u);
  EXPECT_TRUE(std::equal(kProgram.begin(), kProgram.end(), bytes.begin() + 0x9000));
  // The warm stack holds the return address 0x02FD.
  EXPECT_EQ(bytes[0xAFC1], 0xFD);
  EXPECT_EQ(bytes[0xAFC2], 0x02);
}

TEST(HeadlessLoad, MissingImageIsReportedAndTheRunGoesOn) {
  zemtar::testing::TempDir dir;
  const std::string rom = dir.write("bios.dat", zemtar::testing::rom_image({}));
  const Result r =
      run("--rom '" + rom + "' --load '" + dir.file("absent.lvt") + "' --dump-state -");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out.find("Zemtar: File not found: " + dir.file("absent.lvt") + ".\n"), 0u) << r.out;
  EXPECT_EQ(field(r.out, "PC"), 0) << r.out;
  EXPECT_EQ(field(r.out, "SP"), 0);
}

// A snapshot written in one run and loaded in another continues exactly where the first
// run went on from: same registers, latches, RAM and video RAM after the same frames.
TEST(HeadlessLoad, SavedSnapshotLoadsAndRunsOnAsTheOriginalDid) {
  zemtar::testing::TempDir dir;
  const std::string rom = dir.write("bios.dat", zemtar::testing::video_loop_rom());
  const std::string sav = dir.file("state.sav");
  auto tail = [&](const std::string& name) {
    return " --frames 7 --dump-state - --dump-ram '" + dir.file(name + ".ram") + "' --dump-vram '" +
           dir.file(name + ".vram") + "'";
  };
  // Taken in video mode, half way through the ROM's first picture.
  const Result first =
      run("--rom '" + rom + "' --frames 5 --save-snapshot '" + sav + "'" + tail("first"));
  ASSERT_EQ(first.status, 0) << first.out;
  EXPECT_NE(first.out.find("\"ports\":["), std::string::npos) << first.out;
  const Result second = run("--rom '" + rom + "' --load '" + sav + "'" + tail("second"));
  ASSERT_EQ(second.status, 0) << second.out;
  EXPECT_EQ(std::filesystem::file_size(sav), zemtar::layout::kSnapshotSize);
  EXPECT_EQ(second.out, first.out);
  for (const char* part : {".ram", ".vram"}) {
    std::ifstream a(dir.file(std::string("first") + part), std::ios::binary);
    std::ifstream b(dir.file(std::string("second") + part), std::ios::binary);
    const std::string x((std::istreambuf_iterator<char>(a)), std::istreambuf_iterator<char>());
    const std::string y((std::istreambuf_iterator<char>(b)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(x.empty());
    EXPECT_TRUE(x == y) << part << " differs";
  }
}

TEST(HeadlessLoad, SnapshotThatCannotBeWrittenIsReportedWithItsPath) {
  zemtar::testing::TempDir dir;
  const std::string rom = dir.write("bios.dat", zemtar::testing::rom_image({}));
  const std::string sav = dir.file("absent/state.sav");
  const Result r = run("--rom '" + rom + "' --save-snapshot '" + sav + "'");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Zemtar: Invalid filename: " + sav + ".\n");
}

// The ROM image is reported once; its symbol file is optional and never reported, whether the
// file or its whole folder is missing.
TEST(HeadlessLoad, MissingRomIsReportedWithoutItsSymbolFile) {
  zemtar::testing::TempDir dir;
  const struct {
    std::string rom;
    const char* message;
  } rows[] = {{dir.file("bios.dat"), "File not found"},
              {dir.file("absent/bios.dat"), "Invalid filename"}};
  for (const auto& row : rows) {
    const Result r = run("--rom '" + row.rom + "' --frames 1");
    EXPECT_EQ(r.status, 1) << row.rom;
    EXPECT_EQ(r.out, "Zemtar: " + std::string(row.message) + ": " + row.rom + ".\n");
  }
}

}  // namespace
