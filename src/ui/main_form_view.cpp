// The View menu of the main window: zoom, aspect, fill and full screen, and their settings.
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>

#include "debugger_window.h"
#include "main_form.h"
#include "settings.h"

namespace zemtar {

namespace {

const QString kZoomKey = QStringLiteral("view/zoom");
const QString kAspectKey = QStringLiteral("view/aspect");
const QString kFillKey = QStringLiteral("view/fill");
const QString kFullScreenKey = QStringLiteral("view/full_screen");
const QString kPositionKey = QStringLiteral("window/position");
const QString kSquareName = QStringLiteral("square");
const QString kTvName = QStringLiteral("tv");

}  // namespace

void TMainForm::create_pointer_timer() {
  pointer_timer = new QTimer(this);
  pointer_timer->setObjectName(QStringLiteral("PointerTimer"));
  pointer_timer->setSingleShot(true);
  pointer_timer->setInterval(kPointerHideMs);
  connect(pointer_timer, &QTimer::timeout, this, [this] {
    if (isFullScreen() && !QApplication::activePopupWidget()) setCursor(Qt::BlankCursor);
  });
}

void TMainForm::apply_saved_view() {
  const Settings& s = *settings_;
  zoom_ = s.integer(kZoomKey, 1, 1, 4);
  aspect_ = s.choice(kAspectKey, {kSquareName, kTvName}, kSquareName) == kTvName ? Aspect::kTv
                                                                                 : Aspect::kSquare;
  fill_ = s.boolean(kFillKey, false);
  zoom_items[zoom_ - 1]->setChecked(true);
  (aspect_ == Aspect::kTv ? aspect_tv_item : aspect_square_item)->setChecked(true);
  fill_window_item->setChecked(fill_);
  sync_zoom_fit();
  fit_window_to_zoom();

  const QVariant saved = s.value(kPositionKey);
  if (saved.typeId() == QMetaType::QPoint) {
    const QPoint p = saved.toPoint();
    // Only onto a screen that is there now.
    const QScreen* on = QGuiApplication::screenAt(p + QPoint(8, 8));
    if (on && on->availableGeometry().contains(p)) {
      move(p);
      placed_position_ = p;
      position_placed_ = true;
      sync_zoom_fit();
    }
  }
  if (s.boolean(kFullScreenKey, false)) {
    full_screen_item->setChecked(true);
    setWindowState(windowState() | Qt::WindowFullScreen);
    sync_full_screen();
  }
}

// Choosing what is in force already is no change: only a change is written.
void TMainForm::choose_zoom(int zoom) {
  if (zoom != zoom_) settings_->set(kZoomKey, zoom);
  zoom_ = zoom;
  zoom_items[zoom - 1]->setChecked(true);
  fit_window_to_zoom();
}

void TMainForm::choose_aspect(Aspect aspect) {
  if (aspect != aspect_) settings_->set(kAspectKey, aspect == Aspect::kTv ? kTvName : kSquareName);
  aspect_ = aspect;
  (aspect == Aspect::kTv ? aspect_tv_item : aspect_square_item)->setChecked(true);
  // TV's frame is wider: a zoom that fitted may not.
  sync_zoom_fit();
  fit_window_to_zoom();
  update();
}

void TMainForm::choose_fill(bool fill) {
  if (fill != fill_) settings_->set(kFillKey, fill);
  fill_ = fill;
  fill_window_item->setChecked(fill);
  update();
}

void TMainForm::choose_full_screen(bool on) {
  if (on != isFullScreen()) settings_->set(kFullScreenKey, on);
  set_full_screen(on);
}

void TMainForm::choose_language(Language l) {
  if (l == current_language()) return;
  settings_->set(QLatin1String(kLanguageKey), language_key(l));
  apply_language(l);
}

void TMainForm::language_changed() {
  retranslate();
  if (language_items[0]) language_items[static_cast<int>(current_language())]->setChecked(true);
  // The debugger window sets its texts once: it is made again in the new language, in place,
  // with its size, its panels and the marks of the last stop as they were.
  if (debugger_) {
    QTimer::singleShot(0, this, [this] {
      if (!debugger_) return;
      const bool shown = debugger_->isVisible();
      const QPoint at = debugger_->pos();
      const DebuggerWindow::Kept kept = debugger_->kept();
      delete debugger_;
      debugger_ = nullptr;
      if (!shown) return;
      open_debugger(false);
      debugger_->take_over(kept);
      debugger_->move(at);
    });
  }
}

void TMainForm::set_full_screen(bool on) {
  if (on == isFullScreen()) {
    sync_full_screen();
    return;
  }
  // The window manager sizes the window for full screen (a geometry asked for here would
  // end the state); coming back, the place and size are ours again.
  if (on) {
    remember_position();
    normal_geometry_ = geometry();
    showFullScreen();
  } else {
    showNormal();
  }
  sync_full_screen();
}

void TMainForm::sync_full_screen() {
  const bool on = windowState() & Qt::WindowFullScreen;
  full_screen_item->setChecked(on);
  // The picture takes the screen; the menu bar comes over it when the pointer reaches the
  // top edge, so that the same item leaves full screen.
  MainMenu1->setVisible(!on);
  setMouseTracking(on);
  if (on) {
    pointer_timer->start();
    // Once a run: the menu that leaves it is out of sight.
    if (!full_screen_hinted_) {
      full_screen_hinted_ = true;
      show_notice(tr("Move the pointer to the top edge for the menu: View › Full screen leaves it"),
                  kHintMs);
    }
  } else {
    pointer_timer->stop();
    unsetCursor();
    // The place and size it had before, a size made by hand too.
    if (normal_geometry_.isValid())
      setGeometry(normal_geometry_);
    else
      fit_window_to_zoom();
  }
  update();
}

void TMainForm::changeEvent(QEvent* e) {
  QMainWindow::changeEvent(e);
  if (e->type() == QEvent::LanguageChange) language_changed();
  // The window manager may end full screen on its own.
  if (e->type() == QEvent::WindowStateChange &&
      full_screen_item->isChecked() != bool(windowState() & Qt::WindowFullScreen))
    sync_full_screen();
}

void TMainForm::mouseMoveEvent(QMouseEvent* e) {
  QMainWindow::mouseMoveEvent(e);
  if (!isFullScreen()) return;
  unsetCursor();
  pointer_timer->start();
  const qreal y = e->position().y();
  if (y < 1) {
    MainMenu1->show();
    MainMenu1->raise();
  } else if (MainMenu1->isVisible() && y > MainMenu1->height() + 8 &&
             !QApplication::activePopupWidget()) {
    MainMenu1->hide();
  }
}

int TMainForm::largest_zoom_that_fits() const {
  const QScreen* s = screen();
  if (!s) return 4;
  const QSize room = s->availableGeometry().size();
  // The window manager's frame is known once the window is shown; none is counted before.
  const QSize frame = isVisible() ? frameGeometry().size() - geometry().size() : QSize();
  for (int k = 4; k > 1; --k) {
    const QSize area = zoom_area(k, aspect_);
    int menu = MainMenu1->heightForWidth(area.width());
    if (menu < 0) menu = MainMenu1->sizeHint().height();
    if (area.width() + frame.width() <= room.width() &&
        area.height() + menu + frame.height() <= room.height())
      return k;
  }
  return 1;
}

void TMainForm::sync_zoom_fit() {
  const int largest = largest_zoom_that_fits();
  for (int k = 1; k <= 4; ++k) zoom_items[k - 1]->setEnabled(k <= largest);
  // A zoom kept from a larger screen: the largest that fits this one, while the setting stays
  // what the user chose.
  if (zoom_ > largest) {
    zoom_ = largest;
    zoom_items[zoom_ - 1]->setChecked(true);
    fit_window_to_zoom();
  }
}

void TMainForm::fit_window_to_zoom() {
  if (windowState() & (Qt::WindowFullScreen | Qt::WindowMaximized)) return;
  const QSize area = zoom_area(zoom_, aspect_);
  int menu = MainMenu1->heightForWidth(area.width());
  if (menu < 0) menu = MainMenu1->sizeHint().height();
  // Never fewer than 256 rows: a smaller area would drop some.
  setMinimumSize(picture_width(kPictureSide, aspect_), menu + kPictureSide);
  resize(area.width(), area.height() + menu);
  // The menu bar's height is known for sure only once it is laid out.
  zoom_fit_tries_ = 3;
  check_zoom_fit();
  keep_on_screen();
}

void TMainForm::check_zoom_fit() {
  if (zoom_fit_tries_ <= 0 || !MainMenu1->isVisible() || isFullScreen()) return;
  const QSize want = zoom_area(zoom_, aspect_);
  const QSize have = drawing_area().size();
  if (have == want) {
    zoom_fit_tries_ = 0;
    return;
  }
  --zoom_fit_tries_;
  const int menu = drawing_area().top();
  setMinimumSize(picture_width(kPictureSide, aspect_), menu + kPictureSide);
  resize(want.width(), want.height() + menu);
}

void TMainForm::keep_on_screen() {
  if (!isVisible()) return;
  const QScreen* s = screen();
  if (!s) return;
  const QRect avail = s->availableGeometry();
  const QRect outer = frameGeometry();
  QPoint p = outer.topLeft();
  if (outer.right() > avail.right()) p.setX(std::max(avail.left(), avail.right() - outer.width()));
  if (outer.bottom() > avail.bottom())
    p.setY(std::max(avail.top(), avail.bottom() - outer.height()));
  if (p == outer.topLeft()) return;
  move(p);
  // Moved by the program, not by the user.
  if (position_placed_ && placed_position_ == outer.topLeft()) placed_position_ = p;
}

void TMainForm::remember_position() {
  if (isFullScreen() || !position_placed_ || !shown_once_) return;
  // Only a place the user chose is kept.
  if (pos() != placed_position_) settings_->set(kPositionKey, pos());
}

}  // namespace zemtar
