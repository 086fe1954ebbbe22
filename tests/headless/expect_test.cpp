// Expectations, runs until a condition, scripts and reports: each a small command line with
// its exit status and what it says.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/files/png.h"
#include "support/headless.h"
#include "support/images.h"
#include "support/temp_dir.h"

namespace {

using zemtar::testing::HeadlessResult;

// Reached through the NOPs of the cleared RAM in the fourth frame:
//   C000 MVI A,FD; OUT C2      video mode
//   C004 MVI A,1C; OUT C1      palette
//   C008 LXI H,4000; MVI M,FF  the first four pixels
//   C00D MVI A,3E; MVI B,01
//   C011 JMP C011
const zemtar::testing::Bytes kProgram = {0x3E, 0xFD, 0xD3, 0xC2, 0x3E, 0x1C, 0xD3,
                                         0xC1, 0x21, 0x00, 0x40, 0x36, 0xFF, 0x3E,
                                         0x3E, 0x06, 0x01, 0xC3, 0x11, 0xC0};

// Each test gets a temporary folder with the ROM and two reference pictures, one the runner's own
// screenshot and one a pixel away from it. The tests tell outcomes apart by exit status: 0 when
// the expectations hold, 4 when one fails, 2 for a usage error and 1 for an error of the run,
// which wins over a failed expectation.
class HeadlessExpect : public ::testing::Test {
 protected:
  void SetUp() override {
    rom = dir.write("bios.dat", zemtar::testing::rom_image(kProgram));
    good = dir.file("good.png");
    // Ten frames are more than enough. The 49152 NOPs below C000 take 4 T-states each, 196608 in
    // all, and a frame has 56448, so the program starts about 3.5 frames in and is in its endless
    // loop long before the screenshot.
    const HeadlessResult r = run("--frames 10 --screenshot '" + good + "'");
    // A fatal failure here keeps the test body from running, so no test compares against a picture
    // that was never made.
    ASSERT_EQ(r.status, 0) << r.out;
    // The same picture with one pixel changed.
    zemtar::Picture p = zemtar::read_png(good);
    // Kept before the pixel is overwritten, since the failure message must name the colour really
    // on the screen. Index 7 * 256 + 5 is x 5, y 7, the "(5, 7)" of that message.
    expected_there = p.pixels[7 * 256 + 5];
    p.pixels[7 * 256 + 5] = 0x563412;
    one_off = dir.file("one-off.png");
    zemtar::write_png(one_off, p.pixels.data(), 256, 256);
  }
  // --rom comes first but has no number in the runner's messages: in "--frames 10 --expect-mem
  // ..." the expectation is command 2. Paths go in single quotes, so they must not contain one.
  HeadlessResult run(const std::string& args) {
    return zemtar::testing::run_headless("--rom '" + rom + "' " + args);
  }
  // Makes missing parent folders first, because a stream does not create them. The temporary
  // stream closes at the end of its statement, so the text is on disk before the path is returned.
  std::string write(const std::string& name, const std::string& text) {
    const std::string path = dir.file(name);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
    return path;
  }
  zemtar::testing::TempDir dir;
  std::string rom, good, one_off;
  uint32_t expected_there = 0;
};

// Pixels hold red in the lowest byte, so 0x563412 prints as #123456. The buffer fits exactly: the
// sign, six digits and the terminating zero.
std::string hex_colour(uint32_t c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  return text;
}

TEST_F(HeadlessExpect, TableOfCases) {
  const std::string bad_script = write("bad.script", "--frames 1\n\n--expect-mem 8000 3E1\n");
  // The script holds a backslash and an n; the runner turns them into a real line break inside the
  // quoted name.
  const std::string named = write("named.script", "--name \"two\\nlines\"\n--expect-mem 0 01\n");
  // The A560 below is three frames of NOPs: 3 * 56448 / 4 = 42336 instructions, one address each.
  const struct {
    std::string args;
    int status;
    std::string out;  // all of what it says
  } rows[] = {
      {"--frames 10 --expect-screen '" + good + "'", 0, ""},
      {"--frames 10 --name 'one off' --expect-screen '" + one_off + "'", 4,
       "zemtar-headless: one off: Screen differs from " + one_off +
           ": 1 pixels, the first at (5, 7): " + hex_colour(expected_there) +
           ", expected #123456\n"},
      {"--frames 10 --expect-mem C000 3EFDD3C2", 0, ""},
      {"--frames 10 --expect-mem c00b 36FE", 4,
       "zemtar-headless: --expect-mem c00b 36FE (command 2): Memory at C00B holds 36FF, expected "
       "36FE\n"},
      {"--frames 10 --expect-reg A=3E,B=01,pc=C011h,HL=0x4000", 0, ""},
      {"--frames 10 --expect-reg a=3f,PC=C011,BC=0101", 4,
       "zemtar-headless: --expect-reg a=3f,PC=C011,BC=0101 (command 2): A is 3E, expected 3F; BC "
       "is 0100, expected 0101\n"},
      // Stopped where the breakpoint would stop: before the MVI A,3E has run.
      {"--until C00D 10 --expect-reg PC=C00D,A=1C --frames 1 --expect-reg A=3E", 0, ""},
      // Three frames of NOPs: still in RAM.
      {"--until C00D 3 --expect-reg PC=C00D", 4,
       "zemtar-headless: --until C00D 3 (command 1): C00D not reached in 3 frames\n"
       "zemtar-headless: --expect-reg PC=C00D (command 2): PC is A560, expected C00D\n"},
      {"--until-screen '" + good + "' 20 --expect-reg PC=C011", 0, ""},
      // An unreadable picture is an error of the run, whatever the other expectations say.
      {"--expect-screen '" + dir.file("absent.png") + "' --expect-mem 0 01", 1,
       "Zemtar: File not found: " + dir.file("absent.png") +
           ".\nzemtar-headless: --expect-mem 0 01 (command 2): Memory at 0000 holds 00, expected "
           "01\n"},
      {"--script '" + bad_script + "' --frames 1", 2,
       "zemtar-headless: " + bad_script + ":3: bad bytes for --expect-mem\n"},
      {"--script '" + named + "'", 4,
       "zemtar-headless: two\nlines: Memory at 0000 holds 00, expected 01\n"},
      {"--expect-reg A=100", 2, "zemtar-headless: bad registers for --expect-reg\n"},
      {"--report xml -", 2, "zemtar-headless: --report takes junit or tap\n"},
  };
  for (const auto& row : rows) {
    const HeadlessResult r = run(row.args);
    EXPECT_EQ(r.status, row.status) << row.args << ": " << r.out;
    // A usage error goes on with the help.
    EXPECT_EQ(row.status == 2 ? r.out.substr(0, row.out.size()) : r.out, row.out) << row.args;
  }
}

TEST_F(HeadlessExpect, AFailedScreenSavesThePictureAndItsDifference) {
  const std::string fails = dir.file("fails");
  // The slashes in the name become underscores in the file names, so both pictures land directly
  // in the folder instead of following the "..".
  const HeadlessResult r = run("--frames 10 --save-failures '" + fails +
                               "' --name 'title/../screen' --expect-screen '" + one_off + "'");
  EXPECT_EQ(r.status, 4) << r.out;
  const zemtar::Picture actual = zemtar::read_png(fails + "/title_.._screen.actual.png");
  EXPECT_EQ(actual.pixels, zemtar::read_png(good).pixels);
  const zemtar::Picture diff = zemtar::read_png(fails + "/title_.._screen.diff.png");
  std::vector<size_t> marked;
  // With red in the lowest byte, 0x0000FF is pure red, the mark for a differing pixel.
  for (size_t i = 0; i < diff.pixels.size(); ++i)
    if (diff.pixels[i] == 0x0000FF) marked.push_back(i);
  EXPECT_EQ(marked, std::vector<size_t>{7 * 256 + 5});
  // Nothing but the two files; a held expectation writes none.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(fails), {}), 2);
  // When the expectation holds, not even the folder is created.
  EXPECT_EQ(
      run("--frames 10 --save-failures '" + dir.file("none") + "' --expect-screen '" + good + "'")
          .status,
      0);
  EXPECT_FALSE(std::filesystem::exists(dir.file("none")));
}

std::string file_text(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A script in a folder of its own, with its pictures beside it, run from elsewhere: quoted
// words, comments, paths from the script's folder, both reports.
TEST_F(HeadlessExpect, ScriptWithReports) {
  std::filesystem::create_directories(dir.path() / "suite");
  std::filesystem::copy_file(good, dir.path() / "suite" / "title.png");
  const std::string script = write("suite/boot.script",
                                   "# The program's picture, then what it left in memory\n"
                                   "--until-screen title.png 20\n"
                                   "--name \"the \\\"first\\\" <bytes>\"  # named\n"
                                   "--expect-mem C000 3EFD\n"
                                   "--expect-mem C000 3EFE\n"
                                   "--expect-reg A=3E\n"
                                   "--screenshot shot.png\n");
  const std::string junit = dir.file("report.xml"), tap = dir.file("report.tap");
  // Started from the root folder, so title.png and shot.png are found only if they are taken from
  // the script's folder. The fixture's run() cannot change folder, hence the --rom here.
  const HeadlessResult r = zemtar::testing::run_headless_after(
      "cd / &&", "--rom '" + rom + "' --script '" + script + "' --report junit '" + junit +
                     "' --report tap '" + tap + "'");
  EXPECT_EQ(r.status, 4) << r.out;
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "suite" / "shot.png"));

  const std::string tap_text = file_text(tap);
  // The time differs between runs, so the text is cut before it. The plan counts four
  // expectations; --name and --screenshot are not among them.
  EXPECT_EQ(tap_text.substr(0, tap_text.rfind("# time ")),
            "TAP version 13\n# " + script +
                "\n1..4\n"
                "ok 1 - --until-screen " +
                dir.file("suite/title.png") + " 20 (" + script +
                ":2)\n"
                "ok 2 - the \"first\" <bytes>\n"
                "not ok 3 - --expect-mem C000 3EFE (" +
                script +
                ":5)\n"
                "  ---\n"
                "  message: \"Memory at C000 holds 3EFD, expected 3EFE\"\n"
                "  severity: fail\n"
                "  ...\n"
                "ok 4 - --expect-reg A=3E (" +
                script + ":6)\n");

  // Skipping leaves the test at once, so this stays below the TAP checks, which need no outside
  // tool.
  if (std::system("command -v xmllint >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "xmllint (libxml2-utils, scripts/setup.sh) is missing: the JUnit report is "
                    "not parsed";
  // The query sits in single quotes for the shell and must not contain any. Error output is merged
  // in, so a parse error shows up in the failed comparison.
  auto xpath = [&](const std::string& query) {
    std::string out;
    FILE* p = popen(("xmllint --xpath '" + query + "' '" + junit + "' 2>&1").c_str(), "r");
    char buf[4096];
    for (size_t n; p && (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    if (p) pclose(p);
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  };
  EXPECT_EQ(xpath("string(/testsuites/testsuite/@name)"), script);
  EXPECT_EQ(xpath("string(/testsuites/testsuite/@tests)"), "4");
  EXPECT_EQ(xpath("string(/testsuites/testsuite/@failures)"), "1");
  EXPECT_EQ(xpath("count(//testcase/failure)"), "1");
  // The parser undoes the XML escapes, so getting the quotes and angle brackets back shows they
  // were escaped properly.
  EXPECT_EQ(xpath("string(//testcase[2]/@name)"), "the \"first\" <bytes>");
  EXPECT_EQ(xpath("string(//testcase[3]/failure/@message)"),
            "Memory at C000 holds 3EFD, expected 3EFE");
}

// The report is written when a command failed too, and says the run's errors.
TEST_F(HeadlessExpect, ReportAfterAFailedCommand) {
  // The failed --load is command 1 and does not stop the run: the expectation after it still
  // holds, yet the status stays 1.
  const HeadlessResult r =
      run("--load '" + dir.file("absent.lvt") + "' --expect-mem C000 3E --report tap -");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("1..1\nok 1 - --expect-mem C000 3E (command 2)\n# Zemtar: File not found: " +
                       dir.file("absent.lvt") + ".\n# time "),
            std::string::npos)
      << r.out;
}

}  // namespace
