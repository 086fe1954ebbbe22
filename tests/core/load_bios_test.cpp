#include <gtest/gtest.h>

#include "core/io_error.h"
#include "core/machine.h"
#include "support/temp_dir.h"

namespace zemtar {
namespace {

using testing::TempDir;

std::vector<uint8_t> pattern(size_t n, uint8_t salt) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 31 + salt);
  return v;
}

TEST(LoadBios, ExactSizeImageFillsTheRomArea) {
  TempDir dir;
  auto m = make_machine();
  const auto img = pattern(16406, 3);
  m->bios_path = dir.write("bios.dat", img);
  m->load_bios();
  for (int i = 0; i < 16384; ++i) ASSERT_EQ(m->ram[0xC000 + i], img[22 + i]) << i;
}

TEST(LoadBios, ShortImageAfterALongOneReadsZerosPastItsEnd) {
  TempDir dir;
  auto m = make_machine();
  m->bios_path = dir.write("long.dat", pattern(16406, 3));
  m->load_bios();
  const auto short_img = pattern(22 + 100, 9);
  m->bios_path = dir.write("short.dat", short_img);
  m->load_bios();
  for (int i = 0; i < 100; ++i) ASSERT_EQ(m->ram[0xC000 + i], short_img[22 + i]);
  for (int i = 100; i < 16384; ++i) ASSERT_EQ(m->ram[0xC000 + i], 0) << i;
}

TEST(LoadBios, OverlongImageStopsAt64KiBSoTheRomPartIsKept) {
  TempDir dir;
  auto m = make_machine();
  auto img = pattern(65536 + 5000, 1);
  // Bytes past 64 KiB differ from those 64 KiB before them, so a wrapping count would show.
  for (size_t i = 65536; i < img.size(); ++i) img[i] = static_cast<uint8_t>(~img[i - 65536]);
  m->bios_path = dir.write("big.dat", img);
  m->load_bios();
  for (int i = 0; i < 16384; ++i) ASSERT_EQ(m->ram[0xC000 + i], img[22 + i]) << i;
}

TEST(LoadBios, MissingFileRaisesFileNotFoundAndWritesNothing) {
  TempDir dir;
  auto m = make_machine();
  m->ram[0xC000] = 0x5A;
  m->bios_path = dir.file("bios.dat");
  try {
    m->load_bios();
    FAIL() << "no error";
  } catch (const IoError& e) {
    EXPECT_EQ(e.code(), 2);
    EXPECT_STREQ(e.what(), "File not found");
  }
  EXPECT_EQ(m->ram[0xC000], 0x5A);
}

}  // namespace
}  // namespace zemtar
