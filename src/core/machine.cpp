/*
 * Creates the machine, resets it and advances it by one frame per timer tick. ResetComp must set
 * the frame rate before it derives the cycle budget that TimerMainTimer spends.
 */
#include "machine.h"

#include <cmath>

#include "base/paths.h"

namespace zemtar {

Machine::Machine(Frontend* frontend) : bios_path(data_dir() + "bios.dat"), frontend_(frontend) {}

std::unique_ptr<Machine> make_machine(Frontend* frontend) {
  return std::make_unique<Machine>(frontend);
}

void Machine::ResetComp(const RomFile& rom) {
  B = C = D = E = H = L = A = F = PC = SP = 0;
  paused = false;
  // At 50 frames a second the division below gives 56448 cycles a frame.
  frame_rate = 50;
  // The masks come before both table builds, which read them.
  set_flag_masks();
  // warm_start points SP here and stores warm_pc there, low byte first: FDh at AFC1h, 02h at
  // AFC2h.
  warm_sp = 0xAFC1;
  warm_pc = 0x02FD;
  // These are addresses of pointers: load_image reads the load address from the word at 0243h.
  basic_start_var = 0x0243;
  basic_end_var = 0x0245;
  invalidate_screen();
  // lrint rounds halves to even under the default rounding mode.
  cycles_per_frame = static_cast<int32_t>(std::lrint(2822400.0 / frame_rate));
  init_memory();
  reset1();
  load_bios(rom);
  i8080_do_opcodes(0);
}

void Machine::set_flag_masks() {
  flag_S = 128;
  flag_Z = 64;
  flag_bit5 = 32;
  flag_AC = 16;
  flag_bit3 = 8;
  flag_P = 4;
  flag_bit1 = 2;
  flag_CY = 1;
}

void Machine::TimerMainTimer() {
  if (paused) return;
  i8080_do_opcodes(cycles_per_frame);
  draw_screen();
}

void Machine::create_screen_bitmap() {
  if (!screen_bitmap) screen_bitmap = std::make_unique<ScreenBitmap>();
}

void Machine::release_screen_bitmap() {
  screen_bitmap.reset();
}

}  // namespace zemtar
