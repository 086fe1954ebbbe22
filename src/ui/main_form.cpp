#include "main_form.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QProxyStyle>
#include <QScreen>
#include <QUrl>
#include <QWindow>
#include <algorithm>
#include <utility>

#include "core/base/io_error.h"
#include "core/base/paths.h"
#include "core/files/texts.h"
#include "debugger_window.h"
#include "error_text.h"
#include "file_names.h"
#include "key_translate.h"
#include "keyboard_window.h"
#include "open_dialog.h"
#include "program_editor.h"
#include "settings.h"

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

// The first dropped file, if it is a local one; its URL's bytes are the name's, which Qt's
// own reading of it would lose where they are not UTF-8.
QString first_local_file(const QMimeData& data) {
  const QString raw = first_local_file_of_uri_list(data.data(QStringLiteral("text/uri-list")));
  if (!raw.isEmpty()) return raw;
  const QList<QUrl> urls = data.urls();
  if (urls.isEmpty() || !urls.front().isLocalFile()) return {};
  return QDir::toNativeSeparators(urls.front().toLocalFile());
}

QString data_folder() {
  return QFile::decodeName(QByteArray::fromStdString(data_dir()));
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
    : QMainWindow(parent), session_(this), emulator_(session_.emulator()) {
  setObjectName(QStringLiteral("MainForm"));
  Settings::keep_no_toolkit_state();
  settings_ = std::make_unique<Settings>();
  Settings::on_write_failure([this](const QString& file) {
    show_error(tr("The settings could not be saved; changes are kept until the program ends.") +
               QLatin1Char('\n') + file);
  });

  // Two frames a 40 ms tick on a still screen: a wake-up of the program costs more than a frame.
  session_.pacer().set_save_power_when_still(true);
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

  create_menus();
  create_pointer_timer();
  create_notice_timer();
  create_save_dialog();

  setWindowTitle(tr("Zemtar"));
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

  apply_saved_view();
  apply_saved_key_map();
  apply_saved_shortcuts();
  show_shortcuts_in_menus();
  sync_key_map_menu();
  FormCreate();
}

TMainForm::~TMainForm() {
  Settings::on_write_failure(nullptr);
  FormDestroy();
  // The debugger window is a top-level window of its own, not a child; it goes first, while
  // the machine it looks at is still there.
  delete debugger_;
  delete program_editor_;
  delete keyboard_;
}

void TMainForm::show_error(const QString& message) {
  QMessageBox box(QMessageBox::Critical, tr("Zemtar"), message, QMessageBox::Ok, this);
  message_box_runner(box);
}

void TMainForm::guarded(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const IoError& e) {
    const QString file = QFile::decodeName(QByteArray::fromStdString(e.path()));
    show_error(
        QString::fromStdString(error_box_text(error_text(e).toStdString(), file.toStdString())));
  }
  sync_pause_mark();
}

void TMainForm::sync_pause_mark() {
  // A reset clears paused; the check mark and the message follow it.
  if (N11->isChecked() != emulator_.paused()) N11->setChecked(emulator_.paused());
  sync_pause_notice();
}

QRect TMainForm::drawing_area() const {
  if (isFullScreen()) return rect();
  const int top = MainMenu1->isVisible() ? MainMenu1->geometry().bottom() + 1 : 0;
  return QRect(0, top, width(), height() - top);
}

void TMainForm::update_layout() {
  const qreal dpr = devicePixelRatioF();
  const QRect area = drawing_area();
  const int left = qRound(area.left() * dpr), top = qRound(area.top() * dpr);
  area_device_ = QRect(left, top, qRound((area.left() + area.width()) * dpr) - left,
                       qRound((area.top() + area.height()) * dpr) - top);
  picture_device_ = picture_rect(area_device_.size(), aspect_, fill_).translated(left, top);
  // Filling smooths the 256 x 256 frame as it draws; the other modes draw it prescaled.
  picture_.set_size(fill_ ? QSize(kPictureSide, kPictureSide) : picture_device_.size());
}

QRect TMainForm::picture_rect_device() {
  update_layout();
  return picture_device_;
}

QRect TMainForm::to_logical(const QRect& device) const {
  const qreal dpr = devicePixelRatioF();
  return QRectF(device.x() / dpr, device.y() / dpr, device.width() / dpr, device.height() / dpr)
      .toAlignedRect();
}

void TMainForm::present(const ScreenBitmap& bitmap) {
  if (closing_) return;
  ++presented_frames_;
  // A frame that changed no pixel paints nothing.
  const ScreenRows rows = emulator_.drawn_rows();
  if (rows.empty()) return;
  show_rows(bitmap, rows.first, rows.last);
}

void TMainForm::refresh_picture() {
  if (const ScreenBitmap* bitmap = emulator_.screen()) show_rows(*bitmap, 0, kPictureSide);
}

void TMainForm::show_rows(const ScreenBitmap& bitmap, int first, int last) {
  update_layout();
  const auto [top, bottom] = picture_.update(bitmap.pixels, first, last);
  if (!isVisible()) return;
  QRect band = picture_device_;
  // Smoothing blends neighbouring rows: the whole picture then.
  if (!fill_) band = QRect(band.left(), band.top() + top, band.width(), bottom - top);
  // On the call itself, so that each tick shows its own frame.
  if (!band.isEmpty()) repaint(to_logical(band));
}

void TMainForm::paintEvent(QPaintEvent* e) {
  QPainter painter(this);
  // Not picture(): that may draw, and a draw presents, which would paint inside this paint.
  if (!emulator_.machine().screen_bitmap || closing_) {
    painter.fillRect(e->rect(), palette().color(QPalette::Window));
    return;
  }
  update_layout();
  ++picture_paints_;
  // In device pixels from here, so that every machine pixel is a whole number of them.
  const qreal dpr = devicePixelRatioF();
  QRect dirty = e->rect();
  if (dpr != 1.0) {
    painter.setTransform(QTransform::fromScale(1 / dpr, 1 / dpr));
    dirty = QRectF(dirty.x() * dpr, dirty.y() * dpr, dirty.width() * dpr, dirty.height() * dpr)
                .toAlignedRect();
  }
  // A tick's paint lies within the picture; the black around it is for the window system's.
  if (!picture_device_.contains(dirty)) {
    const QRegion around = QRegion(area_device_ & dirty) - QRegion(picture_device_);
    for (const QRect& r : around) painter.fillRect(r, Qt::black);
  }
  if (fill_) {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(picture_device_, picture_.frame());
  } else {
    const QRect part = picture_device_ & dirty;
    if (!part.isEmpty())
      painter.drawImage(part.topLeft(), picture_.scaled(),
                        part.translated(-picture_device_.topLeft()));
  }
  paint_notices(painter, e->rect());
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
    case QEvent::KeyRelease:
      // A key an open menu did not take comes here too: it is the menu's, not the machine's.
      if (QApplication::activePopupWidget()) return true;
      // Straight to the machine: Tab must not move the focus.
      if (e->type() == QEvent::KeyPress)
        FormKeyDown(static_cast<const QKeyEvent&>(*e));
      else
        FormKeyUp(static_cast<const QKeyEvent&>(*e));
      return true;
    case QEvent::FocusOut:
    case QEvent::WindowDeactivate:
      // The key-ups of keys still held will go elsewhere.
      release_held_keys();
      break;
    case QEvent::Show:
      if (!shown_once_) {
        shown_once_ = true;
        if (!position_placed_) centre_on_screen();
        // With the frame known now; and again on every other screen it goes to.
        sync_zoom_fit();
        if (QWindow* w = windowHandle())
          connect(w, &QWindow::screenChanged, this, [this] { sync_zoom_fit(); });
        check_zoom_fit();
        // Started in full screen: leaving it comes back to the zoom's size here.
        if (isFullScreen()) normal_geometry_ = geometry();
      }
      // A window manager that withholds activation from a new window (or none at
      // all) must not leave the machine unstarted: the first showing counts too.
      if (emulator_.first_activation_pending())
        QTimer::singleShot(0, this, [this] { FormActivate(); });
      break;
    default: break;
  }
  const bool handled = QMainWindow::event(e);
  if (e->type() == QEvent::Resize || e->type() == QEvent::LayoutRequest) check_zoom_fit();
  if (e->type() == QEvent::WindowActivate) FormActivate();
  return handled;
}

void TMainForm::centre_on_screen() {
  const QScreen* s = screen();
  if (!s) return;
  const QRect avail = s->availableGeometry();
  const QSize outer = frameGeometry().size();
  // A window larger than the screen keeps its menu bar on it.
  move(std::max(avail.x(), avail.x() + (avail.width() - outer.width()) / 2),
       std::max(avail.y(), avail.y() + (avail.height() - outer.height()) / 2));
  placed_position_ = pos();
  position_placed_ = true;
}

void TMainForm::FormActivate() {
  if (!emulator_.first_activation_pending()) return;
  FirstPusk();
}

void TMainForm::FirstPusk() {
  // The bitmap, the reset and the end of the first activation, in the core's order.
  guarded([this] { emulator_.power_on(); });
  // Machine › Rewind reaches back through this: 60 s of machine time, 16 MB at most.
  emulator_.time().enable_history();
  // Even when the ROM image is missing the timer starts, so that a later
  // Reset CPU with the file in place brings the machine to life.
  TimerMain->start();
}

void TMainForm::TimerMainTimer() {
  // While the rewind key is held a tick goes back a frame instead, at the normal rate.
  if (rewinding_) {
    if (TimerMain->interval() != 20) TimerMain->setInterval(20);
    rewind_tick();
    return;
  }
  // One frame at normal speed; see machine_actions.cpp.
  run_tick();
}

void TMainForm::ResetCPU1Click() {
  emulator_.reset();
}

void TMainForm::English1Click() {
  setWindowTitle(tr("Zemtar"));
  retranslate();
}

void TMainForm::N2Click() {
  // The last folder a file was opened from or saved to (the newest recent file's at first);
  // the program's own, with the demos, is one click away among the places.
  const QStringList recent = recent_.files();
  const QString folder = !last_folder_.isEmpty() ? last_folder_
                         : !recent.isEmpty()     ? QFileInfo(recent.front()).absolutePath()
                                                 : data_folder();
  if (!OpenDialogLvt) OpenDialogLvt = new LvtOpenDialog(this, folder);
  // The computer's place ("file:") by its name in the interface's language, home, and ours.
  OpenDialogLvt->prepare(folder,
                         {QUrl(QStringLiteral("file:")), QUrl::fromLocalFile(QDir::homePath()),
                          QUrl::fromLocalFile(data_folder())});
  const QString name = open_dialog_runner(*OpenDialogLvt);
  if (name.isEmpty()) return;
  last_folder_ = QFileInfo(name).absolutePath();
  load_user_file(name, LoadHow::kOpen);
}

void TMainForm::N11Click() {
  emulator_.toggle_pause();
}

void TMainForm::N4Click() {
  // The editor's question first: its Cancel leaves a recording under way as it is.
  if (!may_exit_with_program() || !may_exit_with_recording()) return;
  emulator_.shut_down();
  // No tick may draw into the released bitmap: the frame loop ends here, not at the close.
  TimerMain->stop();
  closing_ = true;
  close();
}

void TMainForm::closeEvent(QCloseEvent* e) {
  // A recording under way is what the user asked for: it is kept, not lost with the window;
  // one that cannot be written keeps the window open unless the user lets it go.
  if (!closing_ && (!may_exit_with_program() || !may_exit_with_recording())) {
    e->ignore();
    return;
  }
  TimerMain->stop();
  // A capture under way is kept too: its file is written with what it holds.
  if (capturing_gif()) guarded([this] { stop_gif_capture(); });
  remember_position();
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
  QTimer::singleShot(0, this,
                     [this, urls = e->mimeData()->urls(),
                      list = e->mimeData()->data(QStringLiteral("text/uri-list"))] {
                       QMimeData data;
                       data.setUrls(urls);
                       if (!list.isEmpty()) data.setData(QStringLiteral("text/uri-list"), list);
                       WMDropFiles(data);
                     });
}

void TMainForm::WMDropFiles(const QMimeData& data) {
  const QString path = first_local_file(data);
  if (path.isEmpty()) return;
  guarded([&] { load_user_file(path, LoadHow::kDrop); });
}

void TMainForm::FormKeyDown(const QKeyEvent& event) {
  // A key a shortcut takes never reaches the machine.
  if (shortcut_key_down(event)) return;
  // A key hands a playback over where it stands (a view-only one ignores it).
  const bool was_playing = emulator_.time().playing();
  // The press's run may stop at a breakpoint too.
  const bool stopped =
      session_.key_down(physical_key(event), virtual_key(event), physical_key_id(event));
  wake_frame_clock();
  if (was_playing && !emulator_.time().playing()) {
    was_playing_ = false;
    show_notice(tr("You took over"));
    sync_recording_mark();
  }
  if (stopped) debugger_stopped();
}

void TMainForm::FormKeyUp(const QKeyEvent& event) {
  if (shortcut_key_up(event)) return;
  // X11 auto-repeat comes as release-and-press pairs; the key is still held.
  if (event.isAutoRepeat()) return;
  // What this key's press put down goes up; the code counts only for a key never seen pressed.
  session_.key_up(virtual_key(event), physical_key_id(event));
  wake_frame_clock();
}

void TMainForm::set_key_map(const KeyMap& map) {
  session_.set_key_map(map);
}

void TMainForm::release_held_keys() {
  end_held_actions();
  session_.release_all_keys();
}

}  // namespace zemtar
