/*
 * Loads ROM images of exact, short, overlong and missing size into a fresh machine and checks the
 * ROM area of its ram afterwards. Each test writes its image to a temporary directory, sets
 * bios_path, then calls load_bios, which reads the path from the machine. Failures arrive as
 * IoError, and the tests check both the error and what is left in ram.
 */
#include <gtest/gtest.h>

#include "core/base/io_error.h"
#include "core/base/layout.h"
#include "core/machine.h"
#include "support/temp_dir.h"

namespace zemtar {
namespace {

using testing::TempDir;

// 31 is odd, so any 256 consecutive bytes all differ; salt 3 gives 3, 34, 65 and so on. A copy
// displaced by one byte therefore fails.
std::vector<uint8_t> pattern(size_t n, uint8_t salt) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 31 + salt);
  return v;
}

TEST(LoadBios, ExactSizeImageFillsTheRomArea) {
  TempDir dir;
  auto m = make_machine();
  const auto img = pattern(layout::kRomImageSize, 3);
  m->bios_path = dir.write("bios.dat", img);
  m->load_bios();
  for (size_t i = 0; i < layout::kRomSize; ++i)
    ASSERT_EQ(m->ram[layout::kRomStart + i], img[layout::kRomHeaderSize + i]) << i;
}

// A ROM cut short is not run in part, nor topped up with an earlier image's bytes.
TEST(LoadBios, ShortImageAfterALongOneIsRefusedWithItsPathAndClearsTheRomArea) {
  TempDir dir;
  auto m = make_machine();
  m->bios_path = dir.write("long.dat", pattern(layout::kRomImageSize, 3));
  m->load_bios();
  const std::string short_path = dir.write("short.dat", pattern(layout::kRomImageSize - 1, 9));
  m->bios_path = short_path;
  try {
    m->load_bios();
    FAIL() << "no error";
  } catch (const IoError& e) {
    EXPECT_EQ(e.code(), io_code::kRomIncomplete);
    EXPECT_EQ(e.message_with_path(), "ROM image is incomplete: " + short_path);
  }
  // The first load left pattern bytes here, so zeros show that the refused load cleared them.
  for (size_t i = 0; i < layout::kRomSize; ++i) ASSERT_EQ(m->ram[layout::kRomStart + i], 0) << i;
}

TEST(LoadBios, OverlongImageStopsAt64KiBSoTheRomPartIsKept) {
  TempDir dir;
  auto m = make_machine();
  auto img = pattern(65536 + 5000, 1);
  // Bytes past 64 KiB differ from those 64 KiB before them, so a wrapping count would show.
  for (size_t i = 65536; i < img.size(); ++i) img[i] = static_cast<uint8_t>(~img[i - 65536]);
  m->bios_path = dir.write("big.dat", img);
  m->load_bios();
  for (size_t i = 0; i < layout::kRomSize; ++i)
    ASSERT_EQ(m->ram[layout::kRomStart + i], img[layout::kRomHeaderSize + i]) << i;
}

TEST(LoadBios, MissingFileRaisesFileNotFoundAndWritesNothing) {
  TempDir dir;
  auto m = make_machine();
  // A nonzero marker tells an untouched area from a cleared one, since a short image zeroes this
  // byte.
  m->ram[layout::kRomStart] = 0x5A;
  m->bios_path = dir.file("bios.dat");
  try {
    m->load_bios();
    FAIL() << "no error";
  } catch (const IoError& e) {
    EXPECT_EQ(e.code(), 2);
    EXPECT_STREQ(e.what(), "File not found");
    EXPECT_EQ(e.path(), m->bios_path);
  }
  EXPECT_EQ(m->ram[layout::kRomStart], 0x5A);
}

}  // namespace
}  // namespace zemtar
