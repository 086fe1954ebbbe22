// zemtar-headless speaks English under every locale: scripts read what it prints.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>

#include "support/headless.h"
#include "support/temp_dir.h"

namespace {

TEST(HeadlessLocale, TextsAreTheSameUnderEveryLanguage) {
  zemtar::testing::TempDir dir;
  const std::string missing = dir.file("gone.lvt");
  // Covers the help text, a failure while running and a usage error.
  const std::string commands[] = {"--help", "--load '" + missing + "'", "--bogus"};
  for (const std::string& args : commands) {
    // LC_ALL would override LANG and LC_MESSAGES, so it is removed from the environment first.
    const auto english = zemtar::testing::run_headless_after("env -u LC_ALL LANG=C", args);
    // Two empty outputs would compare equal and prove nothing.
    ASSERT_FALSE(english.out.empty()) << args;
    for (const char* lang : {"uk_UA.UTF-8", "ru_RU.UTF-8"}) {
      const auto r = zemtar::testing::run_headless_after(
          std::string("env -u LC_ALL -u LANGUAGE LANG=") + lang + " LC_MESSAGES=" + lang, args);
      EXPECT_EQ(r.out, english.out) << lang << " " << args;
      EXPECT_EQ(r.status, english.status) << lang << " " << args;
    }
  }
  // The loop shows only that the outputs agree. This checks that the shared text is English.
  EXPECT_NE(zemtar::testing::run_headless_after("LANG=ru_RU.UTF-8", "--load '" + missing + "'")
                .out.find("File not found"),
            std::string::npos);
}

}  // namespace
