// Runs zemtar-headless with a command line and collects what it printed.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace zemtar::testing {

struct HeadlessResult {
  int status = -1;
  std::string out;  // standard output and standard error together
};

// Runs a program of the build (zemtar-headless, zemtar-asm, ...). prefix goes before it on the
// shell's line (a limit, another user); args may end in a redirection of standard output,
// since standard error is taken first.
inline HeadlessResult run_program(const std::string& prefix, const std::string& program,
                                  const std::string& args) {
  const std::string cmd =
      prefix + " " + std::string(ZEMTAR_BIN_DIR) + "/" + program + " 2>&1 " + args;
  HeadlessResult r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  r.status = WEXITSTATUS(pclose(p));
  return r;
}

inline HeadlessResult run_headless_after(const std::string& prefix, const std::string& args) {
  return run_program(prefix, "zemtar-headless", args);
}

inline HeadlessResult run_headless(const std::string& args) {
  return run_headless_after("", args);
}

}  // namespace zemtar::testing
