// Fast typing that loses nothing: the host keys of the window and the page pass through here on
// their way to the machine. A press and its release that reach the machine between two keyboard
// scans merge, and so does a release and the next press of the same key: the program never sees
// the key change. So a change of a host key waits until the program has scanned the keyboard a
// few times since that key's last change, and what comes after it waits behind it, in order.
// The core's key_down and key_up themselves stay as they are (the headless runner uses them).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <vector>

namespace zemtar {

class Emulator;

class KeyGate {
 public:
  // Reads of the keyboard ports a key's change must have been seen by: some six scans of both
  // matrices by the Zemtar firmware, more than its four-scan debounce. A program that reads
  // nothing is waited for kMaxWaitFrames frames at most.
  static constexpr uint64_t kMinReads = 72;
  static constexpr int kMaxWaitFrames = 2;

  // A host key's press (at these places) and its release, by source as Emulator names them.
  void press(Emulator& emu, const std::vector<uint16_t>& codes, uint32_t source);
  // The same through the machine's own table (Emulator::key_down), as a front end without a map.
  void press_vk(Emulator& emu, uint16_t vk, uint32_t source);
  void release(Emulator& emu, uint16_t vk, uint32_t source);
  // Every key up at once and nothing kept (focus lost).
  void release_all(Emulator& emu);
  // Before every frame: the changes that are due.
  void before_frame(Emulator& emu);
  // Changes kept back, for the tests and the measures.
  size_t waiting() const { return queue_.size(); }

 private:
  struct Change {
    bool down;
    bool by_vk;
    uint32_t source;
    uint16_t vk;
    std::vector<uint16_t> codes;
  };
  struct Seen {
    uint64_t reads = 0;
    int frames = 0;
  };
  bool due(const Emulator& emu, uint32_t source) const;
  void apply(Emulator& emu, const Change& c);
  void add(Emulator& emu, Change c);
  void drain(Emulator& emu);

  std::deque<Change> queue_;
  // Per source: the keyboard reads at its last change, and the frames run since.
  std::map<uint32_t, Seen> last_;
};

}  // namespace zemtar
