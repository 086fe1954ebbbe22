#include "main_form.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCompleter>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QProxyStyle>
#include <QScreen>
#include <QUrl>

#include "core/io_error.h"
#include "core/paths.h"
#include "debugger_window.h"
#include "key_translate.h"

namespace zemtar {

namespace {

// Every key belongs to the emulated machine, Alt too: it must not put the menu bar into
// keyboard mode.
class NoAltMenuStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* data) const override {
    if (hint == QStyle::SH_MenuBar_AltKeyNavigation) return 0;
    return QProxyStyle::styleHint(hint, option, widget, data);
  }
};

// The first dropped file, if it is a local one.
QString first_local_file(const QMimeData& data) {
  const QList<QUrl> urls = data.urls();
  if (urls.isEmpty() || !urls.front().isLocalFile()) return {};
  return QDir::toNativeSeparators(urls.front().toLocalFile());
}

std::string to_file_name(const QString& path) {
  return QFile::encodeName(path).toStdString();
}

}  // namespace

std::function<void(QMessageBox&)> TMainForm::message_box_runner = [](QMessageBox& box) {
  box.exec();
};

std::function<QString(QFileDialog&)> TMainForm::open_dialog_runner = [](QFileDialog& dialog) {
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().front();
};

TMainForm::TMainForm(QWidget* parent)
    : QMainWindow(parent),
      emulator_(this),
      frame_(ScreenBitmap::kWidth, ScreenBitmap::kHeight, QImage::Format_RGB32) {
  setObjectName(QStringLiteral("MainForm"));

  TimerMain = new QTimer(this);
  TimerMain->setObjectName(QStringLiteral("TimerMain"));
  // 50 ticks a second is the rate the frame budget is computed for; QTimer never queues
  // overdue ticks.
  TimerMain->setInterval(20);
  TimerMain->setTimerType(Qt::PreciseTimer);
  connect(TimerMain, &QTimer::timeout, this, [this] { guarded([this] { TimerMainTimer(); }); });

  MainMenu1 = menuBar();
  MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
  // The picture fills what is below the menu bar, so the bar stays in the window.
  MainMenu1->setNativeMenuBar(false);
  auto* menu_style = new NoAltMenuStyle;
  menu_style->setParent(MainMenu1);
  MainMenu1->setStyle(menu_style);

  // Designed captions; English1Click replaces them during creation.
  N1 = new QMenu(QString::fromUtf8("Файл"), MainMenu1);
  N1->setObjectName(QStringLiteral("N1"));
  N2 = new QAction(QString::fromUtf8("Открыть"), this);
  N2->setObjectName(QStringLiteral("N2"));
  N3 = new QAction(this);
  N3->setObjectName(QStringLiteral("N3"));
  N3->setSeparator(true);
  N4 = new QAction(QString::fromUtf8("Выход"), this);
  N4->setObjectName(QStringLiteral("N4"));

  OpenDialogLvt = new QFileDialog(this);
  OpenDialogLvt->setObjectName(QStringLiteral("OpenDialogLvt"));
  // Qt's own dialog: it runs a nested event loop, so the frame timer keeps ticking.
  OpenDialogLvt->setOption(QFileDialog::DontUseNativeDialog);
  OpenDialogLvt->setWindowTitle(QString::fromUtf8("Открыть файл образа ПК-ЛЬВОВ"));
  OpenDialogLvt->setNameFilter(QStringLiteral("*.lv*;*.sav (*.lv* *.sav)"));
  OpenDialogLvt->setDefaultSuffix(QStringLiteral("lvt"));
  // The file-name completer reopens its list when the folder has finished loading, which
  // behind a fast typist is after the dialog has closed; the stray list would then take
  // the keyboard from the machine. A closed dialog has nothing left to complete.
  if (auto* completer = OpenDialogLvt->findChild<QCompleter*>()) {
    connect(OpenDialogLvt, &QDialog::finished, completer, [completer] {
      completer->setCompletionPrefix(QString());
      if (completer->popup()) completer->popup()->hide();
    });
  }

  ResetCPU1 = new QAction(QStringLiteral("Reset CPU"), this);
  ResetCPU1->setObjectName(QStringLiteral("ResetCPU1"));
  N11 = new QAction(QString::fromUtf8("Пауза"), this);
  N11->setObjectName(QStringLiteral("N11"));
  N11->setCheckable(true);

  N1->addAction(N2);
  N1->addAction(ResetCPU1);
  N1->addAction(N11);
  N1->addAction(N3);
  N1->addAction(N4);
  MainMenu1->addMenu(N1);
  Machine1 = new QMenu(QStringLiteral("Machine"), MainMenu1);
  Machine1->setObjectName(QStringLiteral("Machine1"));
  MainMenu1->addMenu(Machine1);
  add_debugger_action(Machine1);

  connect(N2, &QAction::triggered, this, [this] { guarded([this] { N2Click(); }); });
  connect(ResetCPU1, &QAction::triggered, this, [this] { guarded([this] { ResetCPU1Click(); }); });
  connect(N11, &QAction::triggered, this, [this] { guarded([this] { N11Click(); }); });
  connect(N4, &QAction::triggered, this, [this] { guarded([this] { N4Click(); }); });

  setWindowTitle(QStringLiteral("Zemtar"));
  resize(kOuterWidth, kOuterHeight);  // until the frame is known, the client takes it all
  QPalette pal = palette();
  pal.setColor(QPalette::Window, pal.color(QPalette::Button));
  setPalette(pal);
  QFont font(QStringLiteral("Tahoma"));
  font.setPointSize(8);
  font.setStyleHint(QFont::SansSerif);  // where Tahoma is missing
  setFont(font);
  // As on the original, the form's font is not the menu's.
  MainMenu1->setFont(QApplication::font(MainMenu1));
  // The picture covers the whole drawing area, so there is no background to clear first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  setFocus();

  FormCreate();
}

TMainForm::~TMainForm() {
  FormDestroy();
  // The debugger window is a top-level window of its own, not a child; it goes first, while
  // the machine it looks at is still there.
  delete debugger_;
}

void TMainForm::show_error(const QString& message) {
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Zemtar"), message, QMessageBox::Ok, this);
  message_box_runner(box);
}

void TMainForm::guarded(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const IoError& e) {
    // The table's message and a full stop, then the file it is about on a line of its own.
    QString text = QString::fromUtf8(e.what()) + QLatin1Char('.');
    if (!e.path().empty())
      text += QLatin1Char('\n') + QFile::decodeName(QByteArray::fromStdString(e.path()));
    show_error(text);
  }
  sync_pause_mark();
}

void TMainForm::sync_pause_mark() {
  // A reset clears paused; the check mark follows it.
  if (N11->isChecked() != emulator_.paused()) N11->setChecked(emulator_.paused());
}

QRect TMainForm::drawing_area() const {
  const int top = MainMenu1->isVisible() ? MainMenu1->geometry().bottom() + 1 : 0;
  return QRect(0, top, width(), height() - top);
}

void TMainForm::present(const ScreenBitmap& bitmap) {
  if (closing_) return;
  ++presented_frames_;
  presenting_ = &bitmap;
  // On the call itself, so that each tick shows its own frame.
  repaint(drawing_area());
  presenting_ = nullptr;
}

void TMainForm::paintEvent(QPaintEvent* e) {
  QPainter painter(this);
  const ScreenBitmap* bitmap = presenting_ ? presenting_ : emulator_.screen();
  if (!bitmap || closing_) {
    painter.fillRect(e->rect(), palette().color(QPalette::Window));
    return;
  }
  // 0x00BBGGRR to the window's own 0xFFRRGGBB here, in one pass: Qt's generic path for
  // other formats costs several times as much on every tick.
  auto* out = reinterpret_cast<uint32_t*>(frame_.bits());
  for (const uint32_t c : bitmap->pixels)
    *out++ = 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
  // No smooth transform: rows and columns are repeated or dropped.
  painter.drawImage(drawing_area(), frame_);
}

void TMainForm::focus_window() {
  activateWindow();
  setFocus();
}

void TMainForm::FormCreate() {
  setAcceptDrops(true);
  emulator_.prepare();
  English1Click();
}

void TMainForm::FormDestroy() {
  TimerMain->stop();
  setAcceptDrops(false);
}

bool TMainForm::event(QEvent* e) {
  switch (e->type()) {
    case QEvent::ShortcutOverride:
      // No shortcut may take a key from the machine.
      e->accept();
      return true;
    case QEvent::KeyPress:
      // Straight to the machine: Tab must not move the focus.
      FormKeyDown(static_cast<const QKeyEvent&>(*e));
      return true;
    case QEvent::KeyRelease: FormKeyUp(static_cast<const QKeyEvent&>(*e)); return true;
    case QEvent::FocusOut:
    case QEvent::WindowDeactivate:
      // The key-ups of keys still held will go elsewhere.
      release_held_keys();
      break;
    case QEvent::Show:
      if (!outer_size_fitted_) centre_on_screen();
      // A window manager that withholds activation from a new window (or none at
      // all) must not leave the machine unstarted: the first showing counts too.
      if (emulator_.first_activation_pending())
        QTimer::singleShot(0, this, [this] { FormActivate(); });
      break;
    case QEvent::Move:
    case QEvent::Resize: fit_outer_size(); break;
    default: break;
  }
  const bool handled = QMainWindow::event(e);
  if (e->type() == QEvent::WindowActivate) {
    fit_outer_size();
    FormActivate();
  }
  return handled;
}

void TMainForm::fit_outer_size() {
  if (outer_size_fitted_ || !isVisible()) return;
  const QSize frame = frameGeometry().size() - geometry().size();
  if (frame.width() <= 0 && frame.height() <= 0) return;  // not known yet
  outer_size_fitted_ = true;
  // The user may already have resized it; then the user's size stands.
  if (size() != QSize(kOuterWidth, kOuterHeight)) return;
  resize(QSize(kOuterWidth, kOuterHeight) - frame);
  centre_on_screen();
}

void TMainForm::centre_on_screen() {
  const QScreen* s = screen();
  if (!s) return;
  const QRect avail = s->availableGeometry();
  const QSize outer = frameGeometry().size();
  move(avail.x() + (avail.width() - outer.width()) / 2,
       avail.y() + (avail.height() - outer.height()) / 2);
}

void TMainForm::FormActivate() {
  if (!emulator_.first_activation_pending()) return;
  FirstPusk();
}

void TMainForm::FirstPusk() {
  // The bitmap, the reset and the end of the first activation, in the core's order.
  guarded([this] { emulator_.power_on(); });
  // Even when the ROM image is missing the timer starts, so that a later
  // Reset CPU with the file in place brings the machine to life.
  TimerMain->start();
}

void TMainForm::TimerMainTimer() {
  // Stopped by the debugger: the machine stands at its instruction until Continue or a step.
  if (emulator_.frame_interrupted()) return;
  if (emulator_.run_frame() != StopReason::kNone) debugger_stopped();
}

void TMainForm::ResetCPU1Click() {
  emulator_.reset();
}

void TMainForm::English1Click() {
  setWindowTitle(QStringLiteral("Zemtar"));
  N1->setTitle(QStringLiteral("File"));
  N2->setText(QStringLiteral("Open"));
  ResetCPU1->setText(QStringLiteral("Reset CPU"));
  N11->setText(QStringLiteral("Pause"));
  N4->setText(QStringLiteral("Exit"));
}

void TMainForm::N2Click() {
  OpenDialogLvt->setDirectory(QFile::decodeName(QByteArray::fromStdString(executable_dir())));
  const QString name = open_dialog_runner(*OpenDialogLvt);
  if (name.isEmpty()) return;
  emulator_.load_file(to_file_name(name));
}

void TMainForm::N11Click() {
  emulator_.toggle_pause();
}

void TMainForm::N4Click() {
  emulator_.shut_down();
  // No tick may draw into the released bitmap: the frame loop ends here, not at the close.
  TimerMain->stop();
  closing_ = true;
  close();
}

void TMainForm::closeEvent(QCloseEvent* e) {
  TimerMain->stop();
  QMainWindow::closeEvent(e);
}

void TMainForm::dragEnterEvent(QDragEnterEvent* e) {
  if (!first_local_file(*e->mimeData()).isEmpty()) e->acceptProposedAction();
}

void TMainForm::dragMoveEvent(QDragMoveEvent* e) {
  if (!first_local_file(*e->mimeData()).isEmpty()) e->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* e) {
  if (first_local_file(*e->mimeData()).isEmpty()) return;
  e->acceptProposedAction();
  // The load runs once the drop has been answered: an error box shown from inside the
  // drop event would keep the dragging program waiting until it is closed.
  QTimer::singleShot(0, this, [this, urls = e->mimeData()->urls()] {
    QMimeData data;
    data.setUrls(urls);
    WMDropFiles(data);
  });
}

void TMainForm::WMDropFiles(const QMimeData& data) {
  const QString path = first_local_file(data);
  if (path.isEmpty()) return;
  // The caption first: a load that fails still leaves the dropped path in it.
  setWindowTitle(path);
  guarded([&] { emulator_.load_file(to_file_name(path)); });
}

void TMainForm::FormKeyDown(const QKeyEvent& event) {
  const uint32_t id = physical_key_id(event);
  const auto held = held_keys_.find(id);
  // A repeat sends what the first press sent, whatever the modifiers did since.
  const uint16_t vk = held != held_keys_.end() ? held->second : virtual_key(event);
  held_keys_[id] = vk;
  const bool was_stopped = emulator_.frame_interrupted();
  emulator_.key_down(vk, id);
  // The press's run may stop at a breakpoint too.
  if (!was_stopped && emulator_.frame_interrupted()) debugger_stopped();
}

void TMainForm::FormKeyUp(const QKeyEvent& event) {
  // X11 auto-repeat comes as release-and-press pairs; the key is still held.
  if (event.isAutoRepeat()) return;
  const uint32_t id = physical_key_id(event);
  const auto held = held_keys_.find(id);
  uint16_t vk;
  if (held != held_keys_.end()) {
    vk = held->second;
    held_keys_.erase(held);
  } else {
    vk = virtual_key(event);
  }
  emulator_.key_up(vk, id);
}

void TMainForm::release_held_keys() {
  held_keys_.clear();
  emulator_.release_all_keys();
}

}  // namespace zemtar
