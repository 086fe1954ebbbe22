// What the window tests share: seams that record message boxes and dialogs instead of
// blocking, ROM and tape files in a temporary folder, and a started main window.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

#include "support/images.h"
#include "ui/main_form.h"

namespace zemtar::testing {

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
    };
    TMainForm::open_dialog_runner = [this](QFileDialog& dialog) {
      ++dialogs_shown;
      if (on_dialog) on_dialog(dialog);
      return dialog_answer;
    };
  }
  ~Seams() {
    TMainForm::message_box_runner = [](QMessageBox&) { QFAIL("message box without a seam"); };
    TMainForm::open_dialog_runner = [](QFileDialog&) { return QString(); };
  }

  std::vector<ShownBox> boxes;
  int dialogs_shown = 0;
  QString dialog_answer;  // empty: Cancel
  std::function<void(QFileDialog&)> on_dialog;
};

inline QString write_file(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return {};
  return path;
}

inline QByteArray qbytes(const Bytes& b) {
  return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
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

}  // namespace zemtar::testing
