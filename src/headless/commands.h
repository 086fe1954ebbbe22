// One function a command, named after its option (--dump-state: command_dump_state). What
// each does is the help's text in options.cpp.
#pragma once

namespace zemtar::headless {

// Declared only: references need no definition, so this header includes nothing.
struct Runner;
struct Command;

// The command functions share one signature because a row of the option table in options.cpp holds
// its function as a plain pointer. The parser has checked the form of the words in c by then;
// labels and files are looked up when the function runs.
void command_frames(Runner& r, const Command& c);
void command_reset(Runner& r, const Command& c);
void command_pause(Runner& r, const Command& c);
void command_load(Runner& r, const Command& c);
void command_key_down(Runner& r, const Command& c);
void command_key_up(Runner& r, const Command& c);
void command_screenshot(Runner& r, const Command& c);
void command_dump_state(Runner& r, const Command& c);
void command_dump_ram(Runner& r, const Command& c);
void command_dump_vram(Runner& r, const Command& c);
void command_save_snapshot(Runner& r, const Command& c);
void command_type(Runner& r, const Command& c);
void command_symbols(Runner& r, const Command& c);
void command_disasm(Runner& r, const Command& c);
void command_break(Runner& r, const Command& c);
void command_watch_write(Runner& r, const Command& c);
void command_step(Runner& r, const Command& c);
void command_trace(Runner& r, const Command& c);
void command_history(Runner& r, const Command& c);
void command_rewind(Runner& r, const Command& c);
void command_step_back(Runner& r, const Command& c);
void command_record(Runner& r, const Command& c);
void command_replay(Runner& r, const Command& c);
// capture.cpp. SIGINT or SIGTERM during a capture: thrown at the next frame tick's end.
struct CaptureInterrupted {};
int capture_signal();
void command_capture(Runner& r, const Command& c);
void command_capture_end(Runner& r, const Command& c);
void command_capture_scale(Runner& r, const Command& c);
void command_capture_aspect(Runner& r, const Command& c);
// Expectations (expectations.cpp).
void command_expect_screen(Runner& r, const Command& c);
// Parses its hex bytes again with the function that checked them on the command line, so what was
// accepted there holds here.
void command_expect_mem(Runner& r, const Command& c);
void command_expect_reg(Runner& r, const Command& c);
// The limit counts ticks that return kNone; a stop at the user's own breakpoint on the way costs
// none.
void command_until(Runner& r, const Command& c);
void command_until_screen(Runner& r, const Command& c);
// The name waits in the runner for the next expectation; a second --name before that replaces the
// first.
void command_name(Runner& r, const Command& c);

}  // namespace zemtar::headless
