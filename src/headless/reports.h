// --report: the expectations' results as JUnit XML or TAP.
#pragma once

#include <string>
#include <vector>

#include "runner.h"

namespace zemtar::headless {

struct RunResults {
  const std::string& suite;
  const std::vector<Outcome>& outcomes;
  const std::vector<std::string>& errors;  // of the run, outside any expectation too
  double seconds;
};

std::string junit_report(const RunResults& results);
std::string tap_report(const RunResults& results);

}  // namespace zemtar::headless
