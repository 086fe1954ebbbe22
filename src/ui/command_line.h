// zemtar [--rom FILE] [--keymap FILE|NAME] [FILE]: what the window's command line asks for.
#pragma once

#include <QString>
#include <QStringList>

namespace zemtar {

struct CommandLine {
  enum class Action { kRun, kHelp, kVersion, kUsageError };
  Action action = Action::kRun;
  QString rom;     // absolute, or empty for the program's bios.dat (data_dir())
  QString file;    // absolute, or empty
  QString keymap;  // a map's file (absolute) or a shipped map's name, or empty
  QString error;   // for kUsageError
};

// args: the arguments after the program's name, once Qt has taken its own options out.
CommandLine parse_command_line(const QStringList& args);
// The arguments after the program's name, with the bytes of file names kept (see file_names.h).
// After QApplication's constructor argv holds only what Qt left.
QStringList command_line_arguments(int argc, char** argv);
// Whether the arguments ask for --help or --version, looked at before Qt has seen them.
CommandLine::Action early_action(int argc, char** argv);

QString usage_text();
QString version_text();
// The exit status of a usage error.
constexpr int kUsageStatus = 2;

}  // namespace zemtar
