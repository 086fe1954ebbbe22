// The classic CP/M processor tests, compared output and totals with the expected files.
// 8080EXM has a test program of its own (exm/), since it runs for half a minute.
#include <gtest/gtest.h>

#include "cpm_harness.h"

namespace zemtar {
namespace {

TEST(Exerciser, Tst8080) {
  check_exerciser("TST8080");
}
TEST(Exerciser, Pre8080) {
  check_exerciser("8080PRE");
}
// Stops with "CPU FAILED" at its DCR test, which expects Intel's auxiliary carry.
TEST(Exerciser, Cputest) {
  check_exerciser("CPUTEST");
}

}  // namespace
}  // namespace zemtar
