#include "main_form.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>

#include "core/io_error.h"

namespace zemtar {

std::function<void(QWidget*, const QString&)> TMainForm::error_presenter =
    [](QWidget* parent, const QString& message) {
      QMessageBox::critical(parent, QStringLiteral("Zemtar"), message);
    };

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent), machine_(make_machine(this)) {
  TimerMain = new QTimer(this);
  TimerMain->setObjectName("TimerMain");
  // 50 ticks a second is the rate the frame budget is computed for.
  TimerMain->setInterval(20);
  TimerMain->setTimerType(Qt::PreciseTimer);
  connect(TimerMain, &QTimer::timeout, this, [this] { guarded([this] { TimerMainTimer(); }); });

  MainMenu1 = menuBar();
  MainMenu1->setObjectName("MainMenu1");
  N1 = MainMenu1->addMenu(QString::fromUtf8("Файл"));
  N1->setObjectName("N1");
  ResetCPU1 = N1->addAction(QStringLiteral("Reset CPU"));
  ResetCPU1->setObjectName("ResetCPU1");
  connect(ResetCPU1, &QAction::triggered, this, [this] { guarded([this] { ResetCPU1Click(); }); });

  FormCreate();
}

TMainForm::~TMainForm() = default;

void TMainForm::guarded(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const IoError& e) {
    error_presenter(this, QString::fromUtf8(e.what()) + QLatin1Char('.'));
  }
}

void TMainForm::present(const ScreenBitmap& bitmap) {
  (void)bitmap;
  repaint();
}

void TMainForm::focus_window() {
  activateWindow();
  setFocus();
}

void TMainForm::FormCreate() {
  machine_->CalculateColor();
  machine_->first_activation = true;
  English1Click();
}

bool TMainForm::event(QEvent* e) {
  const bool handled = QMainWindow::event(e);
  if (e->type() == QEvent::WindowActivate) FormActivate();
  return handled;
}

void TMainForm::FormActivate() {
  if (!machine_->first_activation) return;
  machine_->first_activation = false;
  FirstPusk();
}

void TMainForm::FirstPusk() {
  machine_->create_screen_bitmap();
  guarded([this] { machine_->ResetComp(); });
  // Even when the ROM image is missing the timer starts, so that a later
  // Reset CPU with the file in place brings the machine to life.
  TimerMain->start();
}

void TMainForm::TimerMainTimer() {
  machine_->TimerMainTimer();
}

void TMainForm::ResetCPU1Click() {
  machine_->ResetComp();
}

void TMainForm::English1Click() {
  setWindowTitle(QStringLiteral("Zemtar"));
  N1->setTitle(QStringLiteral("File"));
  ResetCPU1->setText(QStringLiteral("Reset CPU"));
}

}  // namespace zemtar
