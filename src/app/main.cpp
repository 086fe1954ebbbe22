#include <QApplication>
#include <QIcon>
#include <QLocale>

#include "ui/main_form.h"

int main(int argc, char** argv) {
  // The designed thread locale 1049 is Russian (Russia); it must be in place before the
  // application object takes its locale.
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  QApplication app(argc, argv);
  // The program's title, and so the caption of its message boxes.
  QApplication::setApplicationName(QStringLiteral("Zemtar"));
  // Ties the window to zemtar.desktop on Wayland and in task bars.
  QGuiApplication::setDesktopFileName(QStringLiteral("zemtar"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/zemtar/zemtar.png")));
  zemtar::TMainForm MainForm;
  MainForm.show();
  return app.exec();
}
