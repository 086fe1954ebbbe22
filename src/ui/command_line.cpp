/*
 * Turns the program's arguments into a CommandLine that says whether to run, print something or
 * report a usage error. early_action() looks at the raw argv for the help and version options,
 * command_line_arguments() decodes argv into strings, and parse_command_line() works through those
 * strings; the first and the last share info_action(), so they know the same spellings. Parsing
 * makes one pass and stops at the first bad option or information option. File names become
 * absolute only after the whole line has been accepted.
 */
#include "command_line.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstring>

#include "core/host/key_map.h"
#include "file_names.h"

namespace zemtar {

namespace {

// kRun here means that arg is neither option, not that a run was asked for; both callers test for
// it.
CommandLine::Action info_action(const QString& arg) {
  if (arg == QLatin1String("--help") || arg == QLatin1String("-h"))
    return CommandLine::Action::kHelp;
  if (arg == QLatin1String("--version") || arg == QLatin1String("-v"))
    return CommandLine::Action::kVersion;
  return CommandLine::Action::kRun;
}

CommandLine usage_error(const QString& why) {
  CommandLine c;
  c.action = CommandLine::Action::kUsageError;
  c.error = why;
  return c;
}

}  // namespace

CommandLine parse_command_line(const QStringList& args) {
  CommandLine c;
  QStringList files;
  bool options_done = false;
  for (int i = 0; i < args.size(); ++i) {
    const QString& arg = args[i];
    // After -- every word is a file, so "-- -x.lvt" names the file -x.lvt. A lone - counts as a
    // file name too.
    if (options_done || !arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-")) {
      files << arg;
    } else if (arg == QLatin1String("--")) {
      options_done = true;
    } else if (info_action(arg) != CommandLine::Action::kRun) {
      c.action = info_action(arg);
      return c;
    } else if (arg == QLatin1String("--rom")) {
      if (i + 1 >= args.size() || args[i + 1].isEmpty())
        return usage_error(QCoreApplication::translate("CommandLine", "--rom needs a file"));
      // The value is taken as it stands, even when it begins with a dash, and ++i keeps the loop
      // from reading it again as an argument.
      c.rom = args[++i];
    } else if (arg.startsWith(QLatin1String("--rom="))) {
      c.rom = arg.mid(6);
      if (c.rom.isEmpty())
        return usage_error(QCoreApplication::translate("CommandLine", "--rom needs a file"));
    } else if (arg == QLatin1String("--keymap") || arg.startsWith(QLatin1String("--keymap="))) {
      const bool joined = arg.startsWith(QLatin1String("--keymap="));
      if (!joined && i + 1 >= args.size())
        return usage_error(
            QCoreApplication::translate("CommandLine", "--keymap needs a file or a name"));
      // The joined form drops the 9 characters of --keymap=, so --keymap=full gives full. An empty
      // value in either form is caught just below.
      c.keymap = joined ? arg.mid(9) : args[++i];
      if (c.keymap.isEmpty())
        return usage_error(
            QCoreApplication::translate("CommandLine", "--keymap needs a file or a name"));
    } else {
      return usage_error(
          QCoreApplication::translate("CommandLine", "unknown option '%1'").arg(arg));
    }
  }
  // One machine takes one file; which of two was meant is not ours to guess.
  if (files.size() > 1)
    return usage_error(QCoreApplication::translate("CommandLine", "one FILE at most"));
  // An empty name names no file; starting without one would hide the mistake.
  if (!files.isEmpty() && files.front().isEmpty())
    return usage_error(QCoreApplication::translate("CommandLine", "FILE must not be empty"));
  if (!c.rom.isEmpty()) c.rom = QFileInfo(c.rom).absoluteFilePath();
  // A shipped map's name is kept as typed, since making it absolute would turn it into a path.
  if (!c.keymap.isEmpty() && !is_key_map_name(c.keymap.toStdString()))
    c.keymap = QFileInfo(c.keymap).absoluteFilePath();
  if (!files.isEmpty() && !files.front().isEmpty())
    c.file = QFileInfo(files.front()).absoluteFilePath();
  return c;
}

QStringList command_line_arguments(int argc, char** argv) {
  QStringList args;
  for (int i = 1; i < argc; ++i) args << decode_file_name(QByteArray(argv[i]));
  return args;
}

CommandLine::Action early_action(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    // What follows -- is a file name: "zemtar -- --help" is a run, as in parse_command_line().
    if (std::strcmp(argv[i], "--") == 0) break;
    const auto a = info_action(QString::fromLocal8Bit(argv[i]));
    if (a != CommandLine::Action::kRun) return a;
  }
  return CommandLine::Action::kRun;
}

QString usage_text() {
  return QCoreApplication::translate(
      "CommandLine",
      "usage: zemtar [--rom FILE] [--keymap FILE|NAME] [FILE]\n"
      "Runs the PK-01 Lvov emulator. FILE is loaded once the machine has started, as\n"
      "if dropped on the window: a tape image (.lvt), a snapshot (.sav), a recording\n"
      "(.lvr, which then plays) or a program's source (.a80, .asm: assembled and\n"
      "loaded as the tape it makes).\n"
      "  --rom FILE     the ROM image to use instead of the program's bios.dat\n"
      "  --keymap FILE|NAME\n"
      "                 send the host keys through a key map: a file, or full for the\n"
      "                 map shipped beside the firmware (for this run only)\n"
      "  -h, --help     show this help and exit\n"
      "  -v, --version  show the version and exit\n"
      "Qt's own options (-platform NAME, -display DISPLAY, ...) work as well.\n");
}

QString version_text() {
  return QStringLiteral("zemtar " ZEMTAR_VERSION "\n");
}

}  // namespace zemtar
