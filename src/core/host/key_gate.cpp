#include "key_gate.h"

#include "../emulator/emulator.h"

namespace zemtar {

bool KeyGate::due(const Emulator& emu, uint32_t source) const {
  const auto it = last_.find(source);
  if (it == last_.end()) return true;
  return emu.keyboard_reads() - it->second.reads >= kMinReads ||
         it->second.frames >= kMaxWaitFrames;
}

void KeyGate::apply(Emulator& emu, const Change& c) {
  // Noted before the press runs its frame: the reads of that run are what sees it.
  last_[c.source] = Seen{emu.keyboard_reads(), 0};
  if (c.down && c.by_vk)
    emu.key_down(c.vk, c.source);
  else if (c.down)
    emu.key_down_at(c.codes, c.source);
  else
    emu.key_up(c.vk, c.source);
}

void KeyGate::drain(Emulator& emu) {
  while (!queue_.empty() && due(emu, queue_.front().source)) {
    const Change c = std::move(queue_.front());
    queue_.pop_front();
    apply(emu, c);
  }
}

void KeyGate::add(Emulator& emu, Change c) {
  // An auto-repeat of a key held changes nothing the program could miss: at once, as before.
  if (c.down && queue_.empty() && !emu.held_codes(c.source).empty()) {
    if (c.by_vk)
      emu.key_down(c.vk, c.source);
    else
      emu.key_down_at(c.codes, c.source);
    return;
  }
  queue_.push_back(std::move(c));
  drain(emu);
}

void KeyGate::press(Emulator& emu, const std::vector<uint16_t>& codes, uint32_t source) {
  add(emu, Change{true, false, source, 0, codes});
}

void KeyGate::press_vk(Emulator& emu, uint16_t vk, uint32_t source) {
  add(emu, Change{true, true, source, vk, {}});
}

void KeyGate::release(Emulator& emu, uint16_t vk, uint32_t source) {
  add(emu, Change{false, false, source, vk, {}});
}

void KeyGate::release_all(Emulator& emu) {
  queue_.clear();
  last_.clear();
  emu.release_all_keys();
}

void KeyGate::before_frame(Emulator& emu) {
  for (auto& [source, seen] : last_) ++seen.frames;
  drain(emu);
  // Sources long seen need no note any more.
  for (auto it = last_.begin(); it != last_.end();)
    it =
        due(emu, it->first) && it->second.frames > kMaxWaitFrames ? last_.erase(it) : std::next(it);
}

}  // namespace zemtar
