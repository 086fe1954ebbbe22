// uMain: the main window, its menu and its handlers.
#pragma once

#include <QMainWindow>
#include <QTimer>
#include <functional>
#include <memory>

#include "core/machine.h"

class QAction;
class QMenu;

namespace zemtar {

class TMainForm : public QMainWindow, public Frontend {
  Q_OBJECT

 public:
  explicit TMainForm(QWidget* parent = nullptr);
  ~TMainForm() override;

  Machine& machine() { return *machine_; }

  // Shows an error the way the application's default handler does; tests replace it.
  static std::function<void(QWidget*, const QString&)> error_presenter;
  // Runs a handler, routing an IoError to the error box.
  void guarded(const std::function<void()>& handler);

  // Frontend
  void present(const ScreenBitmap& bitmap) override;
  void focus_window() override;

  // Handlers, under their design names.
  void FormCreate();
  void FormActivate();
  void FirstPusk();
  void TimerMainTimer();
  void ResetCPU1Click();
  void English1Click();

  QTimer* TimerMain = nullptr;
  QMenuBar* MainMenu1 = nullptr;
  QMenu* N1 = nullptr;
  QAction* ResetCPU1 = nullptr;

 protected:
  bool event(QEvent* e) override;

 private:
  std::unique_ptr<Machine> machine_;
};

}  // namespace zemtar
