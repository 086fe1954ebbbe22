#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QLocale>
#include <csignal>
#include <cstdio>

#include "ui/command_line.h"
#include "ui/file_names.h"
#include "ui/main_form.h"

int main(int argc, char** argv) {
  using zemtar::CommandLine;
  // A file size limit must fail a save with an error, not end the program.
  std::signal(SIGXFSZ, SIG_IGN);
  // --help and --version need no display.
  switch (zemtar::early_action(argc, argv)) {
    case CommandLine::Action::kHelp: std::fputs(qPrintable(zemtar::usage_text()), stdout); return 0;
    case CommandLine::Action::kVersion:
      std::fputs(qPrintable(zemtar::version_text()), stdout);
      return 0;
    default: break;
  }
  // The designed thread locale 1049 is Russian (Russia); it must be in place before the
  // application object takes its locale.
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  QApplication app(argc, argv);
  // Qt has taken its own options out by now.
  const CommandLine cl = zemtar::parse_command_line(zemtar::command_line_arguments(argc, argv));
  if (cl.action == CommandLine::Action::kUsageError) {
    std::fprintf(stderr, "zemtar: %s\n%s", qPrintable(cl.error), qPrintable(zemtar::usage_text()));
    return zemtar::kUsageStatus;
  }
  // The program's title, and so the caption of its message boxes.
  QApplication::setApplicationName(QStringLiteral("Zemtar"));
  // Ties the window to zemtar.desktop on Wayland and in task bars.
  QGuiApplication::setDesktopFileName(QStringLiteral("zemtar"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/zemtar/zemtar.png")));
  zemtar::TMainForm MainForm;
  if (!cl.rom.isEmpty()) MainForm.emulator().set_rom_path(zemtar::encode_file_name(cl.rom));
  if (!cl.file.isEmpty()) MainForm.open_after_start(cl.file);
  MainForm.show();
  return app.exec();
}
