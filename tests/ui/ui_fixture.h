// What the window tests share: seams that record message boxes and dialogs instead of
// blocking, ROM and tape files in a temporary folder, a started main window, and a main that
// keeps the settings of every test in a temporary folder.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>
#include <vector>

#include "support/images.h"
#include "ui/main_form.h"
#include "ui/open_dialog.h"
#include "ui/settings.h"

namespace zemtar::testing {

// Settings and data of every window test go to folders of their own, made before main() and
// before Qt first looks: a test never reads or writes the developer's own files.
struct PrivateXdgHomes {
  PrivateXdgHomes() {
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
      auto* dir = new QTemporaryDir;  // lives as long as the program
      qputenv(name, QFile::encodeName(dir->path()));
      dirs.push_back(dir);
    }
  }
  ~PrivateXdgHomes() {
    for (QTemporaryDir* d : dirs) delete d;
  }
  std::vector<QTemporaryDir*> dirs;
};
inline PrivateXdgHomes private_xdg_homes;

struct ShownBox {
  QString title;
  QString text;
  QMessageBox::Icon icon;
};

// Replaces the modal loops for as long as it lives.
class Seams {
 public:
  Seams() {
    TMainForm::message_box_runner = [this](QMessageBox& box) {
      boxes.push_back({box.windowTitle(), box.text(), box.icon()});
      if (QAbstractButton* b = box_answer ? box.button(*box_answer) : nullptr) b->click();
    };
    TMainForm::open_dialog_runner = [this](QFileDialog& dialog) {
      ++dialogs_shown;
      if (on_dialog) on_dialog(dialog);
      return dialog_answer;
    };
    TMainForm::save_dialog_runner = [this](QFileDialog& dialog) {
      ++save_dialogs_shown;
      if (on_save_dialog) on_save_dialog(dialog);
      return save_answer;
    };
  }
  ~Seams() {
    TMainForm::message_box_runner = [](QMessageBox&) { QFAIL("message box without a seam"); };
    TMainForm::open_dialog_runner = [](QFileDialog&) { return QString(); };
    TMainForm::save_dialog_runner = [](QFileDialog&) { return QString(); };
  }

  std::vector<ShownBox> boxes;
  // The button a question box is answered with (none: closed unanswered).
  std::optional<QMessageBox::StandardButton> box_answer;
  int dialogs_shown = 0;
  QString dialog_answer;  // empty: Cancel
  std::function<void(QFileDialog&)> on_dialog;
  int save_dialogs_shown = 0;
  QString save_answer;  // empty: Cancel
  std::function<void(QFileDialog&)> on_save_dialog;
};

inline QString write_file(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return {};
  return path;
}

// A file's bytes; none when it cannot be read.
inline QByteArray read_all(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QByteArray qbytes(const Bytes& b) {
  return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
}

// The ROM that runs a loop, a CALL and port writes and draws the keyboard onto the screen.
inline QByteArray busy_rom() {
  return qbytes(testing::video_loop_rom());
}

// A ROM image: the header, then the code at 0xC000, zeros (NOPs) after it.
inline QByteArray rom_image(const QByteArray& code = {}) {
  return qbytes(testing::rom_image(Bytes(code.begin(), code.end())));
}

// A type 0xD0 tape image that puts one byte at address and runs from there.
inline QByteArray tape_image(uint16_t address, uint8_t byte) {
  return qbytes(tape_d0(address, address, address, {byte}));
}

// A main window on a ROM of NOPs, activated, so that its frame timer runs.
class StartedForm {
 public:
  explicit StartedForm(const QByteArray& rom = rom_image()) {
    bios = write_file(dir.filePath("bios.dat"), rom);
    form = std::make_unique<TMainForm>();
    form->emulator().set_rom_path(QFile::encodeName(bios).toStdString());
    form->show();
    started = QTest::qWaitForWindowActive(form.get()) && form->TimerMain->isActive();
  }

  TMainForm& operator*() { return *form; }
  TMainForm* operator->() { return form.get(); }

  QTemporaryDir dir;
  QString bios;
  std::unique_ptr<TMainForm> form;
  bool started = false;
};

// The settings folder of this test run ($XDG_CONFIG_HOME), made by ZEMTAR_UI_TEST_MAIN.
inline QString& config_home() {
  static QString home;
  return home;
}

// Forgets every setting: the next window starts as on a first run.
inline void forget_settings() {
  QDir(config_home()).removeRecursively();
  QDir().mkpath(config_home());
}

// The files in the settings folder, for tests that check that nothing was written.
inline QStringList files_in_config_home() {
  QStringList files;
  QDirIterator it(config_home(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) files << it.next();
  return files;
}

// Frames run by hand, the timer stopped, so that the counts are exact.
inline void run_frames(TMainForm& f, int n) {
  f.TimerMain->stop();
  for (int i = 0; i < n; ++i) f.emulator().run_frame();
}

}  // namespace zemtar::testing

// As QTEST_MAIN, with $XDG_CONFIG_HOME and $XDG_DATA_HOME in a temporary folder of the run
// whatever the caller set, so that no test ever writes a developer's own settings.
#define ZEMTAR_UI_TEST_MAIN(TestObject)                                                \
  int main(int argc, char** argv) {                                                    \
    QTemporaryDir xdg;                                                                 \
    if (!xdg.isValid()) return 2;                                                      \
    zemtar::testing::config_home() = xdg.filePath(QStringLiteral("config"));           \
    QDir().mkpath(zemtar::testing::config_home());                                     \
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(zemtar::testing::config_home()));     \
    qputenv("XDG_DATA_HOME", QFile::encodeName(xdg.filePath(QStringLiteral("data")))); \
    QApplication app(argc, argv);                                                      \
    app.setAttribute(Qt::AA_Use96Dpi, true);                                           \
    TestObject tc;                                                                     \
    QTEST_SET_MAIN_SOURCE_PATH                                                         \
    return QTest::qExec(&tc, argc, argv);                                              \
  }
