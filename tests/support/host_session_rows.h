// The host session's rows (host_session_rows.txt), read and run through a front end's driver:
// the core's tests drive them through HostSession, the window's through TMainForm. The page's
// tests read the same file in tests/web/host_session_rows.mjs.
#pragma once

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/host/key_map.h"
#include "core/host/physical_keys.h"

namespace zemtar::testing {

struct RowStep {
  int line = 0;
  std::string op;
  // A step's argument, or what a check looks at (a place for held, legend and keys).
  std::string arg;
  int place = -1;
  // A check's expected value; checks are the steps with one.
  bool check = false;
  std::string value;
};

struct SessionRow {
  std::string name;
  std::vector<RowStep> steps;
};

// What a front end does for each step, and what it shows for each check.
class RowDriver {
 public:
  virtual ~RowDriver() = default;
  virtual void frames(int n) = 0;
  virtual void key(const PhysicalKey& key, bool down) = 0;
  virtual void key_map(const std::string& text) = 0;
  virtual void type(const std::string& text) = 0;
  // file: a file of the firmware's build, by name.
  virtual void load_at_start(const std::string& file) = 0;
  virtual void open(const std::string& file) = 0;
  virtual void record() = 0;
  virtual void play() = 0;
  // The recording stopped and played view-only.
  virtual void play_view_only() = 0;
  // An on-screen key pressed and let go.
  virtual void tap(int place) = 0;
  // "0" or "1" for playing, typing and held; the count for loads; the text for legend and keys.
  virtual std::string shown(const std::string& what, int place) = 0;
};

inline std::string host_session_rows_path() {
  return std::string(ZEMTAR_SOURCE_DIR) + "/tests/support/host_session_rows.txt";
}

// "main C R" or "second C R" to the place's number; -1 for anything else.
inline int row_place(const std::string& text) {
  std::istringstream in(text);
  std::string matrix;
  int c = -1, r = -1;
  in >> matrix >> c >> r;
  if (matrix == "main" && c >= 0 && c < 8 && r >= 0 && r < 8) return c * 8 + r;
  if (matrix == "second" && c >= 0 && c < 4 && r >= 0 && r < 4) return 64 + c * 4 + r;
  return -1;
}

// The rows, or an empty list with error set.
inline std::vector<SessionRow> read_host_session_rows(std::string& error) {
  std::ifstream in(host_session_rows_path());
  if (!in) {
    error = "cannot read " + host_session_rows_path();
    return {};
  }
  std::vector<SessionRow> rows;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos || line[first] == '#') continue;
    line = line.substr(first);
    const size_t space = line.find(' ');
    RowStep step;
    step.line = number;
    step.op = line.substr(0, space);
    step.arg = space == std::string::npos ? "" : line.substr(space + 1);
    if (step.op == "row") {
      rows.push_back({step.arg, {}});
      continue;
    }
    static const char* const kChecks[] = {"playing", "typing", "loads", "held", "legend", "keys"};
    for (const char* c : kChecks) step.check = step.check || step.op == c;
    if (step.check) {
      const size_t eq = line.find(" = ");
      if (eq == std::string::npos) {
        error = "line " + std::to_string(number) + ": a check without \" = \"";
        return {};
      }
      step.value = line.substr(eq + 3);
      step.arg = space < eq ? line.substr(space + 1, eq - space - 1) : "";
      if (!step.arg.empty()) step.place = row_place(step.arg);
    }
    if (step.op == "tap") step.place = row_place(step.arg);
    if (rows.empty()) {
      error = "line " + std::to_string(number) + ": a step before the first row";
      return {};
    }
    rows.back().steps.push_back(step);
  }
  return rows;
}

// Runs a row; each check that does not hold is told to fail (line, what, expected, shown).
// False on a step the driver cannot take (an unknown key or step).
inline bool run_host_session_row(
    const SessionRow& row, RowDriver& d,
    const std::function<void(int, const std::string&, const std::string&, const std::string&)>&
        fail) {
  for (const RowStep& s : row.steps) {
    if (s.check) {
      const std::string shown = d.shown(s.op, s.place);
      if (shown != s.value) fail(s.line, s.op + " " + s.arg, s.value, shown);
      continue;
    }
    if (s.op == "frames") {
      d.frames(std::stoi(s.arg));
    } else if (s.op == "down" || s.op == "up") {
      const PhysicalKey* key = physical_key_by_code(s.arg);
      if (!key) return false;
      d.key(*key, s.op == "down");
    } else if (s.op == "keymap") {
      std::string text = s.arg;
      for (char& c : text)
        if (c == '|') c = '\n';
      d.key_map(text);
    } else if (s.op == "type") {
      d.type(s.arg);
    } else if (s.op == "load_at_start") {
      d.load_at_start(s.arg);
    } else if (s.op == "open") {
      d.open(s.arg);
    } else if (s.op == "record") {
      d.record();
    } else if (s.op == "play") {
      d.play();
    } else if (s.op == "play_view_only") {
      d.play_view_only();
    } else if (s.op == "tap" && s.place >= 0) {
      d.tap(s.place);
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace zemtar::testing
