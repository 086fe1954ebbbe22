// A file given at start (the window's command line, a file manager's "open with", the page's
// address) is loaded once the program in the ROM has finished starting: loaded before, it is
// overwritten by the program's own start (a tape without addresses goes where words that the
// start sets up say). "Finished starting" is InputWait's rule, so it holds for any ROM.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "input_wait.h"

namespace zemtar {

class Emulator;

class LoadAtStart {
 public:
  // Remembers the file (its name, and its bytes for a front end that has no file system to
  // read it from later) and waits from now on. Replaces an earlier request.
  void request(const Emulator& emu, std::string name, std::vector<uint8_t> bytes = {});
  // The user loaded something else meanwhile: that stays.
  void cancel();
  bool pending() const { return pending_; }

  // Called after every tick of frames. True, once, when the request is due; take it then. A
  // reset or a load before that makes it wait for the program's start again.
  bool due(const Emulator& emu);
  const std::string& name() const { return name_; }
  std::vector<uint8_t> take_bytes() { return std::move(bytes_); }

 private:
  bool pending_ = false;
  std::string name_;
  std::vector<uint8_t> bytes_;
  InputWait wait_;
  uint64_t restarts_ = 0;
};

}  // namespace zemtar
