#include <QApplication>
#include <QFile>
#include <QIcon>
#include <csignal>
#include <cstdio>

#include "core/base/io_error.h"
#include "core/base/paths.h"
#include "core/host/key_map.h"
#include "ui/command_line.h"
#include "ui/error_text.h"
#include "ui/file_names.h"
#include "ui/language.h"
#include "ui/main_form.h"

int main(int argc, char** argv) {
  using zemtar::CommandLine;
  // A file size limit must fail a save with an error, not end the program.
  std::signal(SIGXFSZ, SIG_IGN);
  // --help and --version need no display, only the translations.
  const CommandLine::Action early = zemtar::early_action(argc, argv);
  if (early != CommandLine::Action::kRun) {
    QCoreApplication core(argc, argv);
    zemtar::apply_language(zemtar::saved_language());
    const QString text =
        early == CommandLine::Action::kHelp ? zemtar::usage_text() : zemtar::version_text();
    std::fputs(text.toLocal8Bit().constData(), stdout);
    return 0;
  }
  QApplication app(argc, argv);
  // The user's choice of View › Language, else the system's language; numbers and dates follow.
  zemtar::apply_language(zemtar::saved_language());
  // Qt has taken its own options out by now.
  const CommandLine cl = zemtar::parse_command_line(zemtar::command_line_arguments(argc, argv));
  if (cl.action == CommandLine::Action::kUsageError) {
    std::fprintf(stderr, "zemtar: %s\n%s", cl.error.toLocal8Bit().constData(),
                 zemtar::usage_text().toLocal8Bit().constData());
    return zemtar::kUsageStatus;
  }
  // The program's title, and so the caption of its message boxes.
  QApplication::setApplicationName(QStringLiteral("Zemtar"));
  // Ties the window to zemtar.desktop on Wayland and in task bars.
  QGuiApplication::setDesktopFileName(QStringLiteral("zemtar"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/zemtar/zemtar.png")));
  zemtar::TMainForm MainForm;
  if (!cl.rom.isEmpty()) MainForm.emulator().set_rom_path(zemtar::encode_file_name(cl.rom));
  if (!cl.keymap.isEmpty()) {
    try {
      MainForm.use_command_line_key_map(
          zemtar::load_key_map(zemtar::encode_file_name(cl.keymap), zemtar::data_dir()), cl.keymap);
    } catch (const zemtar::IoError& e) {
      const QString where = e.path().empty() ? QString() : ": " + QString::fromStdString(e.path());
      std::fprintf(stderr, "zemtar: %s%s\n", qPrintable(zemtar::error_text(e)), qPrintable(where));
      return 1;
    }
  }
  if (!cl.file.isEmpty()) MainForm.open_after_start(cl.file);
  MainForm.show();
  return app.exec();
}
