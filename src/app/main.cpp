#include <QApplication>
#include <QLocale>

#include "ui/main_form.h"

int main(int argc, char** argv) {
  // The designed thread locale 1049 is Russian (Russia).
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Zemtar"));
  zemtar::TMainForm MainForm;
  MainForm.show();
  return app.exec();
}
