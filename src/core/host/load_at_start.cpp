/*
 * Holds a load request until the wait it arms is reached, starting that wait again whenever the
 * emulator has restarted.
 */
#include "load_at_start.h"

#include "../emulator/emulator.h"

namespace zemtar {

void LoadAtStart::request(const Emulator& emu, std::string name, std::vector<uint8_t> bytes) {
  pending_ = true;
  name_ = std::move(name);
  bytes_ = std::move(bytes);
  wait_.arm(emu);
  restarts_ = emu.restarts();
}

void LoadAtStart::cancel() {
  pending_ = false;
  wait_.disarm();
  bytes_.clear();
}

bool LoadAtStart::due(const Emulator& emu) {
  if (!pending_) return false;
  // Checked before reached(), so a wait armed before the restart cannot make the request due.
  if (emu.restarts() != restarts_) {
    restarts_ = emu.restarts();
    wait_.arm(emu);
    return false;
  }
  if (!wait_.reached(emu)) return false;
  pending_ = false;
  return true;
}

}  // namespace zemtar
