/*
 * Carries out the headless program's commands against the emulator held in the Runner. The words
 * that arrive were checked for form only, so addresses, labels and source lines are resolved here,
 * against the symbols and the program loaded by then, and one that cannot be found stops the
 * command from acting. The frame and step commands note in r.stopped_at_condition whether
 * something cut them short. The order of commands matters: symbols have to be loaded before a
 * label is used, and a history has to be kept before a rewind.
 */
#include "commands.h"

#include <cstdio>
#include <string>
#include <vector>

#include "core/base/byte_file.h"
#include "core/cpu/disasm.h"
#include "core/files/png.h"
#include "core/files/texts.h"
#include "core/host/text_typer.h"
#include "output.h"
#include "runner.h"

namespace zemtar::headless {

namespace {

// "8000  3E 3F     MVI A,3FH": the address, the bytes in a column of their own, the text.
std::string disasm_lines(const Emulator& emu, uint16_t address, long count) {
  std::string out;
  for (long k = 0; k < count; ++k) {
    int length = 1;
    out += listing_line(emu.machine(), address, &emu.symbols(), &length) + "\n";
    // The cast wraps the address at 64 KB: a two-byte instruction at 0xFFFF is followed by the
    // line for 0x0001.
    address = static_cast<uint16_t>(address + length);
  }
  return out;
}

std::string state_json(const Emulator& emu) {
  const Machine& m = emu.machine();
  // As the processor reads them: PC grows past 0xFFFF between jumps and is read reduced.
  const Registers r = emu.registers();
  std::string s;
  // Writes a comma after the value, so a num() call must be followed by another member. The arrays
  // are written by hand, and key_matrix can therefore close the object.
  auto num = [&](const char* key, long v) {
    s += '"';
    s += key;
    s += "\":";
    s += std::to_string(v);
    s += ',';
  };
  s += '{';
  num("A", r.a);
  num("B", r.b);
  num("C", r.c);
  num("D", r.d);
  num("E", r.e);
  num("H", r.h);
  num("L", r.l);
  num("F", r.f);
  num("PC", r.pc);
  num("SP", r.sp);
  s += "\"paused\":";
  s += m.paused ? "true," : "false,";
  num("cycles_per_frame", m.cycles_per_frame);
  s += "\"ports\":[";
  for (int i = 0; i < 256; ++i) {
    if (i) s += ',';
    s += std::to_string(m.ports[i]);
  }
  s += "],\"key_matrix\":[";
  for (int i = 0; i < 16; ++i) {
    if (i) s += ',';
    s += std::to_string(m.key_matrix[i]);
  }
  s += "]}\n";
  return s;
}

void play_through(Emulator& emu) {
  while (emu.time().play_tick()) {
  }
}

}  // namespace

void command_frames(Runner& r, const Command& c) {
  r.stopped_at_condition = false;
  for (long k = 0; k < c.number; ++k) {
    // Anything but kNone means the frame was stopped early, and the ticks left are dropped: with N
    // = 10 and a stop in the fourth, six do not run.
    if (r.emu.run_frame() != StopReason::kNone) {
      r.stopped_at_condition = true;
      break;
    }
  }
}

void command_step(Runner& r, const Command& c) {
  r.stopped_at_condition = false;
  // No step is armed for 0 and the loop below is not entered; the flag is already cleared.
  if (c.number == 0) return;
  r.emu.debugger().step(static_cast<uint64_t>(c.number));
  StopReason why;
  // Frames run to their ends on the way; the step count goes on across them.
  while ((why = r.emu.continue_frame()) == StopReason::kNone) {
  }
  // kStep means the count ran out, the normal end. Any other reason counts as a stop at a
  // condition.
  r.stopped_at_condition = why != StopReason::kStep;
}

void command_break(Runner& r, const Command& c) {
  // FILE:LINE can be no label: a label has no colon.
  if (const auto at = source_line(c.text())) {
    // With no program loaded there are no source lines to ask about, and the empty result leads to
    // the same report as a line without code.
    const auto a =
        r.emu.program() ? r.emu.program()->address_of_line(at->first, at->second) : std::nullopt;
    if (a)
      r.emu.debugger().set_breakpoint(*a);
    else
      r.report("no code at " + c.text() + " in the source last loaded");
    return;
  }
  if (const auto a = r.address_of(c.text())) r.emu.debugger().set_breakpoint(*a);
}

void command_watch_write(Runner& r, const Command& c) {
  const AddressRangeText parts = split_address_range(c.text());
  const auto first = r.address_of(std::string(parts.first));
  // A single address becomes a range of one, first to first, and is resolved just once.
  const auto last = parts.single ? first : r.address_of(std::string(parts.last));
  if (first && last) r.emu.debugger().add_watch(WatchKind::kWrite, *first, *last);
}

void command_trace(Runner& r, const Command& c) {
  // The debugger holds a raw pointer to the writer that r.trace owns, so a running trace is ended
  // before the assignment below destroys its writer.
  r.end_trace();
  auto file = c.text() == "-" ? nullptr : std::make_unique<AtomicFile>(c.text());
  r.trace = std::make_unique<TraceWriter>(r.emu, std::move(file));
  r.emu.debugger().set_trace(r.trace.get());
}

void command_reset(Runner& r, const Command&) {
  r.emu.reset();
}

void command_pause(Runner& r, const Command&) {
  r.emu.toggle_pause();
}

void command_load(Runner& r, const Command& c) {
  // A recording loaded plays through, as --replay does.
  if (r.emu.load_file(c.text()) == ImageKind::kRecording) play_through(r.emu);
}

void command_key_down(Runner& r, const Command& c) {
  const auto vk = static_cast<uint16_t>(c.number);
  if (r.key_map.empty())
    r.emu.key_down(vk);
  else
    r.emu.key_down_at(r.key_map.codes_for(physical_key_by_vk(vk), vk), vk);
}

void command_key_up(Runner& r, const Command& c) {
  // The release goes by the virtual-key code alone, key map or not, so it must be the code that
  // was given to --key-down.
  r.emu.key_up(static_cast<uint16_t>(c.number));
}

void command_screenshot(Runner& r, const Command& c) {
  write_png(c.text(), r.emu.picture()->pixels, ScreenBitmap::kWidth, ScreenBitmap::kHeight);
}

void command_dump_state(Runner& r, const Command& c) {
  const std::string s = state_json(r.emu);
  write_file(c.text(), s.data(), s.size());
}

void command_dump_ram(Runner& r, const Command& c) {
  write_file(c.text(), r.emu.ram().data(), r.emu.ram().size());
}

void command_dump_vram(Runner& r, const Command& c) {
  write_file(c.text(), r.emu.vram().data(), r.emu.vram().size());
}

void command_save_snapshot(Runner& r, const Command& c) {
  r.emu.save_snapshot(c.text());
}

void command_type(Runner& r, const Command& c) {
  TextTyper typist;
  typist.start(r.emu, c.text());
  if (!typist.type_all(r.emu)) r.report("Cannot type while paused");
  // Skipped characters are a notice on stderr and do not go through r.report().
  if (typist.skipped())
    std::fprintf(stderr, "zemtar-headless: --type: %zu character(s) no key types, skipped\n",
                 typist.skipped());
}

void command_symbols(Runner& r, const Command& c) {
  r.emu.load_symbols(c.text());
}

void command_history(Runner& r, const Command& c) {
  if (c.number == 0)
    r.emu.time().disable_history();
  else
    r.emu.time().enable_history({static_cast<double>(c.number), HistoryBudget{}.bytes});
}

void command_rewind(Runner& r, const Command& c) {
  if (!r.emu.time().history()) {
    r.report("--rewind: no history is kept");
    return;
  }
  const uint64_t back = r.emu.time().rewind_frames(static_cast<uint64_t>(c.number));
  // A shortfall is only a notice here: asked for 500 frames with 120 kept, it prints 120.
  // --step-back reports a shortfall through r.report() instead.
  if (back < static_cast<uint64_t>(c.number))
    std::fprintf(stderr,
                 "zemtar-headless: --rewind: %llu frame(s) back, as far as the history "
                 "reaches\n",
                 static_cast<unsigned long long>(back));
}

void command_step_back(Runner& r, const Command& c) {
  if (!r.emu.time().history())
    r.report("--step-back: no history is kept");
  else if (!r.emu.time().step_back(static_cast<uint64_t>(c.number)))
    r.report("--step-back: the history does not reach " + std::to_string(c.number) +
             " instructions back");
}

void command_record(Runner& r, const Command& c) {
  // Comes first, while r.record_to still names the file of a recording already running.
  r.finish_recording();
  r.emu.time().start_recording();
  r.record_to = c.text();
}

void command_replay(Runner& r, const Command& c) {
  // The signature first, as a load does: a large file that is no recording is not read.
  r.emu.time().play_file(c.text());
  play_through(r.emu);
}

void command_disasm(Runner& r, const Command& c) {
  // PC: where the machine stands, after a --break or a --step.
  const std::string& where = c.text();
  // Tested before parse_address(), so PC is taken as the register even if a label has that name.
  const bool at_pc = where == "PC" || where == "pc";
  const auto address = at_pc ? std::optional<uint16_t>(r.emu.registers().pc)
                             : parse_address(where, &r.emu.symbols());
  if (!address) {
    r.report("unknown address " + where);
    return;
  }
  const std::string s = disasm_lines(r.emu, *address, c.number);
  write_stdout(s.data(), s.size());
}

}  // namespace zemtar::headless
