#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/gif_read.h"
#include "support/headless.h"
#include "support/png_read.h"
#include "support/temp_dir.h"

namespace {

using zemtar::testing::read_gif;
using zemtar::testing::read_png;
using zemtar::testing::run_headless;
using zemtar::testing::TempDir;

const std::string kBin = ZEMTAR_BIN_DIR;
constexpr int kVkSpace = 32, kVkRight = 39, kVkDown = 40;

// The demo started and left to draw, as a person would load it.
const std::string kDemo = "--frames 12 --load '" + kBin + "/demo.lvt' --frames 20";

// What a person does while the capture runs: the sprite moved, the palette stepped (Space),
// and a still stretch that the GIF holds as one frame.
struct Step {
  int vk;  // 0: frames only
  int frames;
};
const std::vector<Step> kSteps = {{kVkRight, 3}, {0, 2},        {kVkSpace, 1}, {0, 3}, {kVkDown, 4},
                                  {kVkSpace, 1}, {kVkSpace, 1}, {kVkRight, 2}, {0, 30}};

int ticks_of(const std::vector<Step>& steps) {
  int n = 0;
  for (const Step& s : steps) n += s.frames;
  return n;
}

// The steps as commands; with shots, every frame tick followed by its screenshot.
std::string commands(const std::vector<Step>& steps, const TempDir* shots) {
  std::string out;
  int tick = 0;
  auto frames = [&](int n) {
    if (!shots) {
      out += " --frames " + std::to_string(n);
      return;
    }
    for (int k = 0; k < n; ++k)
      out += " --frames 1 --screenshot '" + shots->file(std::to_string(tick++) + ".png") + "'";
  };
  for (const Step& s : steps) {
    if (s.vk) out += " --key-down " + std::to_string(s.vk);
    frames(s.frames);
    if (s.vk) out += " --key-up " + std::to_string(s.vk);
  }
  return out;
}

std::vector<uint8_t> bytes_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

struct Shape {
  const char* name;
  const char* options;
  int scale;
  int width, height;
};

class CaptureShape : public ::testing::TestWithParam<Shape> {};

// Every frame tick of the GIF, expanded by its delay, is the screenshot taken at that tick,
// scaled as the window scales it: none dropped, none doubled.
TEST_P(CaptureShape, EveryFrameIsTheScreenshotOfItsTick) {
  const Shape shape = GetParam();
  TempDir dir;
  const std::string gif = dir.file("c.gif");
  auto r = run_headless(kDemo + " " + shape.options + " --capture '" + gif + "'" +
                        commands(kSteps, nullptr));
  ASSERT_EQ(r.status, 0) << r.out;
  r = run_headless(kDemo + commands(kSteps, &dir));
  ASSERT_EQ(r.status, 0) << r.out;

  const auto read = read_gif(gif);
  ASSERT_EQ(read.error, "");
  EXPECT_EQ(read.width, shape.width);
  EXPECT_EQ(read.height, shape.height);
  EXPECT_TRUE(read.loops_forever);
  for (const auto& f : read.frames) EXPECT_EQ(f.delay % 2, 0) << f.delay;
  const auto ticks = read.ticks();
  ASSERT_EQ(ticks.size(), size_t(ticks_of(kSteps)));
  // Equal pictures in a row are one frame; the still stretch is one frame of 30 ticks or more.
  for (size_t i = 1; i < read.frames.size(); ++i)
    EXPECT_NE(read.frames[i].pixels, read.frames[i - 1].pixels) << "frame " << i;
  EXPECT_GE(read.frames.back().delay, 60);

  for (size_t t = 0; t < ticks.size(); ++t) {
    std::string why;
    const std::vector<uint32_t> shot = read_png(dir.file(std::to_string(t) + ".png"), why);
    ASSERT_EQ(shot.size(), 65536u) << why;
    const std::vector<uint32_t>& frame = *ticks[t];
    int wrong = 0;
    for (int y = 0; y < shape.height && wrong < 3; ++y)
      for (int x = 0; x < shape.width && wrong < 3; ++x) {
        // Column x shows machine column floor(256 x / width), as the window's picture does.
        const uint32_t want = shot[size_t(y / shape.scale) * 256 + size_t(x) * 256 / shape.width];
        if (frame[size_t(y) * shape.width + x] != want && ++wrong)
          ADD_FAILURE() << "tick " << t << " at " << x << "," << y;
      }
    ASSERT_EQ(wrong, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, CaptureShape,
    ::testing::Values(Shape{"Square", "", 1, 256, 256},
                      Shape{"Scale2", "--capture-scale 2", 2, 512, 512},
                      Shape{"Tv", "--capture-aspect tv", 1, 341, 256},
                      Shape{"Scale3Tv", "--capture-scale 3 --capture-aspect tv", 3, 1024, 768}),
    [](const ::testing::TestParamInfo<Shape>& info) { return std::string(info.param.name); });

TEST(Capture, APaletteChangeBringsAColourTableOfItsOwn) {
  TempDir dir;
  const std::string gif = dir.file("p.gif");
  const auto r = run_headless(kDemo + " --capture '" + gif + "' --frames 3 --key-down " +
                              std::to_string(kVkSpace) + " --frames 2 --key-up 32 --frames 3");
  ASSERT_EQ(r.status, 0) << r.out;
  const auto read = read_gif(gif);
  ASSERT_EQ(read.error, "");
  ASSERT_GE(read.frames.size(), 2u);
  EXPECT_FALSE(read.frames.front().local_colors);
  EXPECT_TRUE(read.frames.back().local_colors);
  // The demo's four colours before and after.
  auto colors = [](const std::vector<uint32_t>& p) {
    std::vector<uint32_t> c(p.begin(), p.end());
    std::sort(c.begin(), c.end());
    c.erase(std::unique(c.begin(), c.end()), c.end());
    return c;
  };
  EXPECT_EQ(colors(read.frames.front().pixels).size(), 4u);
  EXPECT_NE(colors(read.frames.front().pixels), colors(read.frames.back().pixels));
}

// The same recording gives the same bytes, and the same as the capture made while recording.
TEST(Capture, ARecordingGivesTheSameGifEveryTime) {
  TempDir dir;
  const std::string lvr = dir.file("r.lvr");
  auto r = run_headless(kDemo + " --record '" + lvr + "' --capture '" + dir.file("live.gif") + "'" +
                        commands(kSteps, nullptr));
  ASSERT_EQ(r.status, 0) << r.out;
  for (const char* name : {"a.gif", "b.gif"}) {
    r = run_headless("--capture '" + dir.file(name) + "' --replay '" + lvr + "'");
    ASSERT_EQ(r.status, 0) << r.out;
  }
  const std::vector<uint8_t> a = bytes_of(dir.file("a.gif"));
  ASSERT_GT(a.size(), 100u);
  EXPECT_EQ(a, bytes_of(dir.file("b.gif")));
  EXPECT_EQ(a, bytes_of(dir.file("live.gif")));
  EXPECT_EQ(read_gif(dir.file("a.gif")).ticks().size(), size_t(ticks_of(kSteps)));
}

// --capture-end writes the file there; what runs after it is not in it.
TEST(Capture, EndsWhereTold) {
  TempDir dir;
  const std::string gif = dir.file("e.gif");
  const auto r = run_headless(kDemo + " --capture '" + gif + "' --frames 5 --capture-end" +
                              commands(kSteps, nullptr));
  ASSERT_EQ(r.status, 0) << r.out;
  const auto read = read_gif(gif);
  ASSERT_EQ(read.error, "");
  EXPECT_EQ(read.ticks().size(), 5u);
}

// Stopped by a signal in the middle of a long run, the file is whole and holds the ticks run.
TEST(Capture, ARunStoppedEarlyStillWritesAWholeFile) {
  TempDir dir;
  const std::string gif = dir.file("s.gif");
  const auto r =
      zemtar::testing::run_headless_after("timeout --preserve-status -s TERM 2",
                                          kDemo + " --capture '" + gif + "' --frames 1000000000");
  ASSERT_EQ(r.status, 128 + 15) << r.out;
  const std::string mark = "holds ";
  const size_t at = r.out.find(mark);
  ASSERT_NE(at, std::string::npos) << r.out;
  const size_t ticks = std::stoul(r.out.substr(at + mark.size()));
  const auto read = read_gif(gif);
  ASSERT_EQ(read.error, "");
  EXPECT_EQ(read.ticks().size(), ticks);
  EXPECT_GT(ticks, 0u);
}

TEST(Capture, RefusesWhatItCannotDo) {
  TempDir dir;
  const std::string gif = dir.file("x.gif");
  for (const std::string bad : {"--capture-scale 0", "--capture-scale 5", "--capture-aspect wide"})
    EXPECT_EQ(run_headless(bad + " --capture '" + gif + "' --frames 1").status, 2) << bad;
  const auto r = run_headless("--capture '" + dir.file("no/such/folder/x.gif") + "' --frames 2");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("Zemtar: "), std::string::npos) << r.out;
  EXPECT_FALSE(std::filesystem::exists(gif));
}

}  // namespace
