// 8080EXM: about 2.9 billion instructions, one call each. Its CRCs come from real silicon, so
// under this machine's auxiliary-carry and POP PSW rules 23 of its 25 groups print ERROR; the
// expected file holds every CRC found.
#include <gtest/gtest.h>

#include "core/cpu/cpm_harness.h"

namespace zemtar {
namespace {

TEST(Exerciser, Exm8080) {
  check_exerciser("8080EXM");
}

}  // namespace
}  // namespace zemtar
