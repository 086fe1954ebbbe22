#include "../machine.h"

namespace zemtar {

void Machine::invalidate_screen() {
  for (auto& entry : screen_cache) entry = 0x0101;
}
void Machine::draw_screen() {
  if (frontend_ && screen_bitmap) frontend_->present(*screen_bitmap);
}

}  // namespace zemtar
