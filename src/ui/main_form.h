// uMain: the main window, its menu and its handlers.
#pragma once

#include <QImage>
#include <QMainWindow>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "core/emulator.h"

class QAction;
class QFileDialog;
class QKeyEvent;
class QMenu;
class QMenuBar;
class QMessageBox;
class QMimeData;

namespace zemtar {

class DebuggerWindow;

class TMainForm : public QMainWindow, public Frontend {
  Q_OBJECT

 public:
  // The designed outer size, frame, caption and menu bar included.
  static constexpr int kOuterWidth = 319;
  static constexpr int kOuterHeight = 272;

  explicit TMainForm(QWidget* parent = nullptr);
  ~TMainForm() override;

  Emulator& emulator() { return emulator_; }
  const Machine& machine() const { return emulator_.machine(); }

  // Modal loops go through these, so that tests can look at a box or a dialog without
  // blocking. The dialog runner returns the chosen file, or an empty name for Cancel.
  static std::function<void(QMessageBox&)> message_box_runner;
  static std::function<QString(QFileDialog&)> open_dialog_runner;

  // The application's default handler: the message and a full stop, in a box captioned "Zemtar".
  void show_error(const QString& message);
  // Runs a handler, routing an IoError to the error box; the event loop goes on.
  void guarded(const std::function<void()>& handler);

  // Frontend
  void present(const ScreenBitmap& bitmap) override;
  void focus_window() override;

  // Where the picture goes: the client area below the menu bar.
  QRect drawing_area() const;
  // How many pictures present() has shown; instrumentation for the tests.
  int presented_frames() const { return presented_frames_; }

  // Handlers, under their design names.
  void FormCreate();
  void FormActivate();
  void FormDestroy();
  void FirstPusk();
  void TimerMainTimer();
  void ResetCPU1Click();
  void English1Click();
  void N2Click();
  void N4Click();
  void N11Click();
  void WMDropFiles(const QMimeData& data);
  void FormKeyDown(const QKeyEvent& event);
  void FormKeyUp(const QKeyEvent& event);

  // ---- Machine › Debugger… (debugger_actions.cpp) ----
  // Adds Debugger… to a menu; the window opens beside this one on first use.
  void add_debugger_action(QMenu* menu);
  void Debugger1Click();
  // nullptr until Debugger… has been chosen.
  DebuggerWindow* debugger_window() const { return debugger_; }
  QMenu* Machine1 = nullptr;
  QAction* Debugger1 = nullptr;

  // Components, in the order of the design.
  QTimer* TimerMain = nullptr;
  QMenuBar* MainMenu1 = nullptr;
  QMenu* N1 = nullptr;
  QAction* N2 = nullptr;
  QAction* N3 = nullptr;
  QAction* N4 = nullptr;
  QFileDialog* OpenDialogLvt = nullptr;
  QAction* ResetCPU1 = nullptr;
  QAction* N11 = nullptr;

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void release_held_keys();
  void fit_outer_size();
  void centre_on_screen();
  void sync_pause_mark();
  void debugger_stopped();

  Emulator emulator_;
  // Keys seen pressed and not released: physical key -> the code its press sent.
  std::map<uint32_t, uint16_t> held_keys_;
  const ScreenBitmap* presenting_ = nullptr;
  // The bitmap in the window's pixel format, renewed at each paint.
  QImage frame_;
  int presented_frames_ = 0;
  bool closing_ = false;
  bool outer_size_fitted_ = false;
  DebuggerWindow* debugger_ = nullptr;
};

}  // namespace zemtar
