// zemtar-headless: the machine with no window, driven by its command line.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/base/byte_file.h"
#include "core/base/io_error.h"
#include "core/base/paths.h"
#include "core/cpu/disasm.h"
#include "core/emulator/emulator.h"
#include "core/files/file_write.h"
#include "core/files/png.h"
#include "core/files/recording.h"
#include "core/files/texts.h"
#include "core/host/key_map.h"
#include "core/host/text_typer.h"

namespace {

using zemtar::AtomicFile;
using zemtar::Emulator;
using zemtar::IoError;

IoError stdout_error(int err) {
  return IoError(IoError::code_from_errno(err, "")).with_path("standard output");
}

// "-" stays a stream; a write that fails there is an error like any other.
void write_stdout(const void* data, size_t n) {
  if (std::fwrite(data, 1, n, stdout) != n) throw stdout_error(errno);
  if (std::fflush(stdout) != 0) throw stdout_error(errno);
}

enum class Op {
  kHelp,
  kRom,
  kKeymap,
  kFrames,
  kReset,
  kPause,
  kLoad,
  kKeyDown,
  kKeyUp,
  kScreenshot,
  kDumpState,
  kDumpRam,
  kDumpVram,
  kSaveSnapshot,
  kType,
  kSymbols,
  kDisasm,
  kBreak,
  kWatchWrite,
  kStep,
  kTrace,
  kHistory,
  kRewind,
  kStepBack,
  kRecord,
  kReplay
};

// What follows an option on the command line.
enum class Value {
  kNone,
  kNumber,        // decimal or 0x-hex, up to Option::max
  kFile,          // a path ('-' where the help says so)
  kText,          // any text
  kAddress,       // a hex address or a label
  kRange,         // ADDR or ADDR-ADDR
  kAddressCount,  // an address, then a count up to Option::max
};

// Every option, in the order --help lists them. A startup option takes effect before the machine
// starts, wherever it stands; the commands run in the order given. A help text's further lines
// follow a '\n'.
struct Option {
  const char* name;
  const char* alias;  // another spelling, or nullptr
  const char* shown;  // the value as the help names it
  Value value;
  long max;
  Op op;
  bool startup;
  const char* help;  // nullptr: not listed among the commands
};

constexpr Option kOptions[] = {
    {"--help", "-h", "", Value::kNone, 0, Op::kHelp, true, nullptr},
    {"--rom", nullptr, "FILE", Value::kFile, 0, Op::kRom, true, nullptr},
    {"--keymap", nullptr, "FILE|NAME", Value::kFile, 0, Op::kKeymap, true, nullptr},
    {"--frames", nullptr, "N", Value::kNumber, 1000000000L, Op::kFrames, false,
     "run N frame ticks"},
    {"--reset", nullptr, "", Value::kNone, 0, Op::kReset, false, "Reset CPU"},
    {"--pause", nullptr, "", Value::kNone, 0, Op::kPause, false, "toggle pause"},
    {"--load", nullptr, "FILE", Value::kFile, 0, Op::kLoad, false, "load a tape image or snapshot"},
    {"--key-down", nullptr, "VK", Value::kNumber, 0xFFFF, Op::kKeyDown, false,
     "press a key (Windows virtual-key code, decimal or 0x-hex; with\n--keymap, of the "
     "physical key that sends it on a US layout)"},
    {"--key-up", nullptr, "VK", Value::kNumber, 0xFFFF, Op::kKeyUp, false, "release a key"},
    {"--screenshot", nullptr, "FILE", Value::kFile, 0, Op::kScreenshot, false,
     "write the screen as a 256x256 PNG"},
    {"--dump-state", nullptr, "FILE", Value::kFile, 0, Op::kDumpState, false,
     "write the registers and latches as JSON ('-': stdout)"},
    {"--dump-ram", nullptr, "FILE", Value::kFile, 0, Op::kDumpRam, false,
     "write the 65536 bytes of main memory"},
    {"--dump-vram", nullptr, "FILE", Value::kFile, 0, Op::kDumpVram, false,
     "write the 16384 bytes of video memory"},
    {"--save-snapshot", nullptr, "FILE", Value::kFile, 0, Op::kSaveSnapshot, false,
     "write the current state as an 82205-byte snapshot"},
    {"--type", nullptr, "TEXT", Value::kText, 0, Op::kType, false,
     "type TEXT on the machine's keys (a newline is Enter), running\nthe frames that takes"},
    {"--symbols", nullptr, "FILE", Value::kFile, 0, Op::kSymbols, false,
     "add the labels of a \"LABEL = ADDR\" file or an asm80 listing"},
    {"--disasm", nullptr, "ADDR COUNT", Value::kAddressCount, 1000000, Op::kDisasm, false,
     "print COUNT instructions from ADDR as the processor sees them\n(ADDR PC: where the "
     "machine stands)"},
    {"--break", nullptr, "ADDR", Value::kAddress, 0, Op::kBreak, false,
     "arm a breakpoint: the --frames or --step that follows stops\nbefore the instruction at "
     "ADDR, and the next commands run there"},
    {"--watch-write", nullptr, "ADDR[-ADDR]", Value::kRange, 0, Op::kWatchWrite, false,
     "arm a write watch: stops after the writing instruction"},
    {"--step", nullptr, "N", Value::kNumber, 1000000000L, Op::kStep, false,
     "run exactly N instructions from where the machine stands"},
    {"--trace", nullptr, "FILE", Value::kFile, 0, Op::kTrace, false,
     "write a line for every instruction the following commands run:\nT-states, PC, bytes, "
     "mnemonic, A, flags (SZAPC, - when clear),\nBC, DE, HL, SP ('-': stdout)"},
    {"--history", nullptr, "SECONDS", Value::kNumber, 86400, Op::kHistory, false,
     "keep a history of the last SECONDS of machine time from here on\n(0: none); --rewind "
     "and --step-back keep 60 s from the start\nwithout it"},
    {"--rewind", nullptr, "FRAMES", Value::kNumber, 1000000000L, Op::kRewind, false,
     "go back FRAMES frame ticks (as far as the history reaches)"},
    {"--step-back", nullptr, "N", Value::kNumber, 1000000000L, Op::kStepBack, false,
     "go back N instructions: where a --step of N fewer would stand"},
    {"--record", nullptr, "FILE", Value::kFile, 0, Op::kRecord, false,
     "record from here to the end of the commands into FILE"},
    {"--replay", nullptr, "FILE", Value::kFile, 0, Op::kReplay, false,
     "play a recording through all its frames; the next commands run on"},
};

const char kUsageEnd[] =
    "Addresses are hex (8000, 8000h, 0x8000) or labels (the ROM's come from bios.sym\n"
    "beside bios.dat), optionally with +HEX or -HEX.\n"
    "Exit status: 0 when all ran; 3 when the last --frames or --step stopped at a\n"
    "breakpoint or watch instead of running out; 1 on an error; 2 on a bad command line.\n";

// The help, written from the table: the startup options on the usage line, then each command
// with its text in a column from the 23rd character.
std::string usage() {
  constexpr size_t kColumn = 22;
  std::string out = "usage: zemtar-headless";
  for (const Option& o : kOptions)
    if (o.startup && o.op != Op::kHelp) out += std::string(" [") + o.name + " " + o.shown + "]";
  out += " [COMMAND...]\nCommands run in the order given:\n";
  for (const Option& o : kOptions) {
    if (!o.help) continue;
    std::string line = std::string("  ") + o.name + (*o.shown ? " " : "") + o.shown;
    line += line.size() < kColumn ? std::string(kColumn - line.size(), ' ') : "  ";
    for (const char* h = o.help; *h; ++h) {
      line += *h;
      if (*h == '\n') line += std::string(kColumn, ' ');
    }
    out += line + "\n";
  }
  return out + kUsageEnd;
}

const Option* find_option(const std::string& arg) {
  for (const Option& o : kOptions)
    if (arg == o.name || (o.alias && arg == o.alias)) return &o;
  return nullptr;
}

struct Command {
  Op op;
  std::string text;
  long number = 0;
};

bool parse_number(const std::string& s, long max, long& out) {
  const bool hex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
  const std::string digits = hex ? s.substr(2) : s;
  // Digits only: strtol alone would also take signs and leading blanks.
  if (digits.empty() || digits.size() > 10) return false;
  for (char c : digits)
    if (!(hex ? std::isxdigit(static_cast<unsigned char>(c))
              : std::isdigit(static_cast<unsigned char>(c))))
      return false;
  const long v = std::strtol(digits.c_str(), nullptr, hex ? 16 : 10);
  if (v > max) return false;
  out = v;
  return true;
}

// A hex number or something that could be a label; which labels exist is known only once
// the symbol files have been read.
bool plausible_address(const std::string& s) {
  if (zemtar::parse_address(s, nullptr)) return true;
  const std::string base = s.substr(0, s.find_first_of("+-"));
  return zemtar::SymbolTable::valid_name(base);
}

// "8000  3E 3F     MVI A,3FH": the address, the bytes in a column of their own, the text.
std::string disasm_lines(const Emulator& emu, uint16_t address, long count) {
  std::string out;
  for (long k = 0; k < count; ++k) {
    int length = 1;
    out += zemtar::listing_line(emu.machine(), address, &emu.symbols(), &length) + "\n";
    address = static_cast<uint16_t>(address + length);
  }
  return out;
}

// One line per instruction, formatted by hand into a buffer of our own: a trace runs to
// millions of lines a second, so the T-state count is kept as decimal digits and counted up.
// A trace to a file takes the file's place when it ends; until then the old file stays.
class TraceWriter final : public zemtar::TraceSink {
 public:
  // file null: standard output.
  TraceWriter(const Emulator& emu, std::unique_ptr<AtomicFile> file)
      : emu_(emu), file_(std::move(file)) {
    buffer_.resize(kBufferSize);
  }
  // Ends the trace; raises the first error its writes met.
  void close() {
    if (closed_) return;
    closed_ = true;
    flush();
    if (!error_) {
      try {
        if (file_)
          file_->commit();
        else if (std::fflush(stdout) != 0)
          throw stdout_error(errno);
      } catch (const IoError& e) {
        error_ = e;
      }
    }
    file_.reset();
    if (error_) throw *error_;
  }

  void instruction(const zemtar::TraceRecord& r) override {
    if (used_ > kBufferSize - kMaxLine) flush();
    char* p = buffer_.data() + used_;
    put_tstates(r.tstates);
    std::memcpy(p, digits_ + sizeof digits_ - kCountWidth, kCountWidth);
    p += kCountWidth;
    *p++ = ' ';
    p = zemtar::write_trace_line(p, r, emu_.machine());
    used_ = static_cast<size_t>(p - buffer_.data());
  }

 private:
  static constexpr size_t kBufferSize = 1 << 20;
  static constexpr size_t kCountWidth = 12;  // right-aligned; wider counts show their low digits
  static constexpr size_t kMaxLine = kCountWidth + 1 + zemtar::kMaxTraceLine;

  // digits_ holds the count right-aligned, blanks in front; small steps are added digit by
  // digit, anything else is written anew.
  void put_tstates(uint64_t t) {
    if (have_count_ && t >= count_ && t - count_ < 1000) {
      uint64_t add = t - count_;
      for (int i = static_cast<int>(sizeof digits_) - 1; add && i >= 0; --i) {
        const uint64_t d = (digits_[i] == ' ' ? 0 : digits_[i] - '0') + add;
        digits_[i] = static_cast<char>('0' + d % 10);
        add = d / 10;
      }
    } else {
      std::memset(digits_, ' ', sizeof digits_);
      uint64_t v = t;
      int i = static_cast<int>(sizeof digits_);
      do {
        digits_[--i] = static_cast<char>('0' + v % 10);
        v /= 10;
      } while (v && i > 0);
    }
    count_ = t;
    have_count_ = true;
  }
  // Called from inside the run, so errors are kept for close() rather than raised.
  void flush() {
    if (used_ && !error_) {
      try {
        if (file_)
          file_->write(buffer_.data(), used_);
        else if (std::fwrite(buffer_.data(), 1, used_, stdout) != used_)
          throw stdout_error(errno);
      } catch (const IoError& e) {
        error_ = e;
      }
    }
    used_ = 0;
  }

  const Emulator& emu_;
  std::unique_ptr<AtomicFile> file_;
  std::vector<char> buffer_;
  size_t used_ = 0;
  char digits_[20];
  uint64_t count_ = 0;
  bool have_count_ = false;
  bool closed_ = false;
  std::optional<IoError> error_;
};

int usage_error(const std::string& why) {
  std::fprintf(stderr, "zemtar-headless: %s\n%s", why.c_str(), usage().c_str());
  return 2;
}

void write_file(const std::string& path, const void* data, size_t n) {
  if (path == "-")
    write_stdout(data, n);
  else
    zemtar::write_file_atomically(path, {static_cast<const uint8_t*>(data), n});
}

std::string state_json(const Emulator& emu) {
  const zemtar::Machine& m = emu.machine();
  std::string s;
  auto num = [&](const char* key, long v) {
    s += '"';
    s += key;
    s += "\":";
    s += std::to_string(v);
    s += ',';
  };
  s += '{';
  num("A", m.A);
  num("B", m.B);
  num("C", m.C);
  num("D", m.D);
  num("E", m.E);
  num("H", m.H);
  num("L", m.L);
  num("F", m.F);
  num("PC", m.PC);
  num("SP", m.SP);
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

}  // namespace

int main(int argc, char** argv) {
  // A file-size limit fails the write with "File too large" instead of ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  std::vector<Command> commands;
  std::string rom;
  std::string keymap;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const Option* o = find_option(arg);
    if (!o) return usage_error("unknown argument '" + arg + "'");
    Command c{o->op, {}};
    auto next = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    switch (o->value) {
      case Value::kNone: break;
      case Value::kNumber:
        if (!next(c.text) || !parse_number(c.text, o->max, c.number))
          return usage_error("bad number for " + arg);
        break;
      case Value::kFile:
        // An empty name names no file.
        if (!next(c.text) || c.text.empty()) return usage_error(arg + " needs a file");
        break;
      case Value::kText:
        if (!next(c.text)) return usage_error(arg + " needs a text");
        break;
      case Value::kAddress:
        if (!next(c.text) || !plausible_address(c.text))
          return usage_error("bad address for " + arg);
        break;
      case Value::kRange: {
        if (!next(c.text)) return usage_error("bad address for " + arg);
        const zemtar::AddressRangeText parts = zemtar::split_address_range(c.text);
        if (!plausible_address(std::string(parts.first)) ||
            !plausible_address(std::string(parts.last)))
          return usage_error("bad address for " + arg);
        break;
      }
      case Value::kAddressCount: {
        std::string count;
        if (!next(c.text) || !plausible_address(c.text))
          return usage_error("bad address for " + arg);
        if (!next(count) || !parse_number(count, o->max, c.number))
          return usage_error("bad count for " + arg);
        break;
      }
    }
    if (c.op == Op::kHelp) {
      if (std::fputs(usage().c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "Zemtar: %s.\n", stdout_error(errno).message_with_path().c_str());
        return 1;
      }
      return 0;
    }
    if (c.op == Op::kRom)
      rom = c.text;
    else if (c.op == Op::kKeymap)
      keymap = c.text;
    else
      commands.push_back(c);
  }

  zemtar::KeyMap key_map;
  if (!keymap.empty()) {
    try {
      key_map = zemtar::load_key_map(keymap, zemtar::data_dir());
    } catch (const IoError& e) {
      std::fprintf(stderr, "Zemtar: %s.\n", e.message_with_path().c_str());
      return 1;
    }
  }

  zemtar::NullFrontend frontend;
  Emulator emu(&frontend);
  if (!rom.empty()) emu.set_rom_path(rom);
  int status = 0;
  auto report = [&](const std::string& message) {
    std::fprintf(stderr, "Zemtar: %s.\n", message.c_str());
    status = 1;
  };

  try {
    emu.start();
  } catch (const IoError& e) {
    report(e.message_with_path());
  }
  try {
    emu.load_rom_symbols();
  } catch (const IoError& e) {
    report(e.message_with_path());
  }

  // Nothing but a screenshot looks at the picture: frames draw only when one asks.
  emu.set_draw_on_demand(true);
  // Going back needs a history; without a --history of their own they keep the default one.
  const auto has = [&](Op op) {
    return std::any_of(commands.begin(), commands.end(),
                       [&](const Command& c) { return c.op == op; });
  };
  if ((has(Op::kRewind) || has(Op::kStepBack)) && !has(Op::kHistory)) emu.time().enable_history();
  std::string record_to;
  auto finish_recording = [&] {
    if (record_to.empty()) return;
    const std::string path = std::move(record_to);
    record_to.clear();
    emu.time().save_recording(path);
  };
  std::unique_ptr<TraceWriter> trace;
  // Whether the last --frames or --step ended at a breakpoint or watch.
  bool stopped_at_condition = false;
  auto address_of = [&](const std::string& text) {
    const auto a = zemtar::parse_address(text, &emu.symbols());
    if (!a) report("unknown address " + text);
    return a;
  };

  for (const Command& c : commands) {
    try {
      switch (c.op) {
        case Op::kFrames: {
          stopped_at_condition = false;
          for (long k = 0; k < c.number; ++k) {
            if (emu.run_frame() != zemtar::StopReason::kNone) {
              stopped_at_condition = true;
              break;
            }
          }
          break;
        }
        case Op::kStep: {
          stopped_at_condition = false;
          if (c.number == 0) break;
          emu.debugger().step(static_cast<uint64_t>(c.number));
          zemtar::StopReason r;
          // Frames run to their ends on the way; the step count goes on across them.
          while ((r = emu.continue_frame()) == zemtar::StopReason::kNone) {
          }
          stopped_at_condition = r != zemtar::StopReason::kStep;
          break;
        }
        case Op::kBreak:
          if (const auto a = address_of(c.text)) emu.debugger().set_breakpoint(*a);
          break;
        case Op::kWatchWrite: {
          const zemtar::AddressRangeText parts = zemtar::split_address_range(c.text);
          const auto first = address_of(std::string(parts.first));
          const auto last = parts.single ? first : address_of(std::string(parts.last));
          if (first && last) emu.debugger().add_watch(zemtar::WatchKind::kWrite, *first, *last);
          break;
        }
        case Op::kTrace: {
          emu.debugger().set_trace(nullptr);
          if (trace) {
            auto ended = std::move(trace);
            try {
              ended->close();
            } catch (const IoError& e) {
              report(e.message_with_path());
            }
          }
          auto file = c.text == "-" ? nullptr : std::make_unique<AtomicFile>(c.text);
          trace = std::make_unique<TraceWriter>(emu, std::move(file));
          emu.debugger().set_trace(trace.get());
          break;
        }
        case Op::kHelp:
        case Op::kRom:
        case Op::kKeymap: break;  // taken while reading the command line
        case Op::kReset: emu.reset(); break;
        case Op::kPause: emu.toggle_pause(); break;
        case Op::kLoad:
          // A recording loaded plays through, as --replay does.
          if (emu.load_file(c.text) == zemtar::ImageKind::kRecording) {
            while (emu.time().play_tick()) {
            }
          }
          break;
        case Op::kKeyDown: {
          const auto vk = static_cast<uint16_t>(c.number);
          if (key_map.empty())
            emu.key_down(vk);
          else
            emu.key_down_at(key_map.codes_for(zemtar::physical_key_by_vk(vk), vk), vk);
          break;
        }
        case Op::kKeyUp: emu.key_up(static_cast<uint16_t>(c.number)); break;
        case Op::kScreenshot:
          zemtar::write_png(c.text, emu.picture()->pixels, zemtar::ScreenBitmap::kWidth,
                            zemtar::ScreenBitmap::kHeight);
          break;
        case Op::kDumpState: {
          const std::string s = state_json(emu);
          write_file(c.text, s.data(), s.size());
          break;
        }
        case Op::kDumpRam: write_file(c.text, emu.ram().data(), emu.ram().size()); break;
        case Op::kDumpVram: write_file(c.text, emu.vram().data(), emu.vram().size()); break;
        case Op::kSaveSnapshot: emu.save_snapshot(c.text); break;
        case Op::kType: {
          zemtar::TextTyper typist;
          typist.start(emu, c.text);
          if (!typist.type_all(emu)) report("Cannot type while paused");
          if (typist.skipped())
            std::fprintf(stderr,
                         "zemtar-headless: --type: %zu character(s) no key types, skipped\n",
                         typist.skipped());
          break;
        }
        case Op::kSymbols: emu.load_symbols(c.text); break;
        case Op::kHistory:
          if (c.number == 0)
            emu.time().disable_history();
          else
            emu.time().enable_history(
                {static_cast<double>(c.number), zemtar::HistoryBudget{}.bytes});
          break;
        case Op::kRewind: {
          if (!emu.time().history()) {
            report("--rewind: no history is kept");
            break;
          }
          const uint64_t back = emu.time().rewind_frames(static_cast<uint64_t>(c.number));
          if (back < static_cast<uint64_t>(c.number))
            std::fprintf(stderr,
                         "zemtar-headless: --rewind: %llu frame(s) back, as far as the history "
                         "reaches\n",
                         static_cast<unsigned long long>(back));
          break;
        }
        case Op::kStepBack:
          if (!emu.time().history())
            report("--step-back: no history is kept");
          else if (!emu.time().step_back(static_cast<uint64_t>(c.number)))
            report("--step-back: the history does not reach " + std::to_string(c.number) +
                   " instructions back");
          break;
        case Op::kRecord:
          finish_recording();
          emu.time().start_recording();
          record_to = c.text;
          break;
        case Op::kReplay: {
          const std::vector<uint8_t> bytes = zemtar::read_file_bytes(c.text, size_t{1} << 30, true);
          emu.time().play_recording(bytes, c.text);
          while (emu.time().play_tick()) {
          }
          break;
        }
        case Op::kDisasm: {
          // PC: where the machine stands, after a --break or a --step.
          const bool at_pc = c.text == "PC" || c.text == "pc";
          const auto address = at_pc ? std::optional<uint16_t>(emu.registers().pc)
                                     : zemtar::parse_address(c.text, &emu.symbols());
          if (!address) {
            report("unknown address " + c.text);
            break;
          }
          const std::string s = disasm_lines(emu, *address, c.number);
          write_stdout(s.data(), s.size());
          break;
        }
      }
    } catch (const IoError& e) {
      report(e.message_with_path());
    }
  }
  try {
    finish_recording();
  } catch (const IoError& e) {
    report(e.message_with_path());
  }
  if (trace) {
    emu.debugger().set_trace(nullptr);
    try {
      trace->close();
    } catch (const IoError& e) {
      report(e.message_with_path());
    }
  }
  if (status == 0 && stopped_at_condition) status = 3;
  return status;
}
