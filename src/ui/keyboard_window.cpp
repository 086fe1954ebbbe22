/*
 * Draws the emulated machine's keyboard and turns mouse clicks on it, and host keys typed into its
 * window, into key presses for the session or changes to the key map. The view caches legends and
 * host keys in show_places(), but asks the session which places are held at each paint, so a timer
 * repaints it. Hit testing and painting share place_rect(), so a click lands on the key that is
 * seen. Remapping runs across both classes: the window's button switches the mode, a click in the
 * view selects a place, and the next recognised host key reaches the window's event(), which
 * passes it to the assign callback.
 */
#include "keyboard_window.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "key_translate.h"

namespace zemtar {

namespace {

// A host key's name, short enough for a key: the browser's code name without its prefix.
QString short_name(const char* code) {
  static const struct {
    const char* code;
    const char* shown;
  } kShort[] = {
      {"Minus", "-"},           {"Equal", "="},
      {"BracketLeft", "["},     {"BracketRight", "]"},
      {"Semicolon", ";"},       {"Quote", "'"},
      {"Backquote", "`"},       {"Backslash", "\\"},
      {"Comma", ","},           {"Period", "."},
      {"Slash", "/"},           {"Backspace", "Bksp"},
      {"ShiftLeft", "ShiftL"},  {"ShiftRight", "ShiftR"},
      {"ControlLeft", "CtrlL"}, {"ControlRight", "CtrlR"},
      {"Escape", "Esc"},        {"Insert", "Ins"},
      {"Delete", "Del"},        {"PageUp", "PgUp"},
      {"PageDown", "PgDn"},     {"ArrowUp", "\u2191"},
      {"ArrowDown", "\u2193"},  {"ArrowLeft", "\u2190"},
      {"ArrowRight", "\u2192"}, {"NumpadEnter", "NumEnter"},
  };
  // The table goes first: NumpadEnter would otherwise come out of the replacements below as
  // "NumEnter" too, but "ArrowUp" or "Minus" would keep their long names.
  for (const auto& s : kShort)
    if (std::string_view(code) == s.code) return QString::fromUtf8(s.shown);
  QString name = QString::fromLatin1(code);
  // "KeyA" becomes "A" and "Digit7" becomes "7"; the size check keeps a name that is nothing but
  // the prefix from becoming empty.
  for (const char* prefix : {"Key", "Digit"})
    if (name.startsWith(QLatin1String(prefix)) && name.size() > int(strlen(prefix)))
      return name.mid(int(strlen(prefix)));
  // The replacements build on each other: "NumpadAdd" turns into "NumAdd" and then "Num+", while
  // "Numpad7" ends as "Num7".
  name.replace(QLatin1String("Numpad"), QLatin1String("Num"));
  name.replace(QLatin1String("Multiply"), QLatin1String("*"));
  name.replace(QLatin1String("Divide"), QLatin1String("/"));
  name.replace(QLatin1String("Subtract"), QLatin1String("-"));
  name.replace(QLatin1String("Add"), QLatin1String("+"));
  name.replace(QLatin1String("Decimal"), QLatin1String("."));
  return name;
}

}  // namespace

KeyboardView::KeyboardView(HostSession& session, QWidget* parent)
    : QWidget(parent), session_(session) {
  setObjectName(QStringLiteral("KeyboardView"));
  setMouseTracking(false);
  // The highlights follow the machine's matrix, whoever holds the keys.
  refresh_.setInterval(50);
  // Polling 20 times a second catches presses that did not come through this widget; a hidden view
  // skips the repaint.
  connect(&refresh_, &QTimer::timeout, this, [this] {
    if (isVisible()) update();
  });
  refresh_.start();
}

// Fills the caches that painting, labels and the right-click menu read, so it has to run again
// whenever the map or the ROM changes. The PhysicalKey pointers are kept, not owned, and must stay
// valid until the next call.
void KeyboardView::show_places() {
  for (int p = 0; p < kKeyPlaceCount; ++p) {
    const PlaceInfo info = session_.place_info(p);
    legends_[p] = QString::fromStdString(info.legend);
    QStringList names;
    keys_on_[p] = info.keys;
    for (const PhysicalKey* k : info.keys) names << short_name(k->code);
    // The ellipsis stands for keys that are not in info.keys, so the right-click menu does not
    // list them.
    if (info.other_keys) names << QString::fromUtf8("\u2026");
    host_keys_[p] = names.join(QLatin1Char(' '));
  }
  update();
}

QSize KeyboardView::sizeHint() const {
  // The height comes to 4 + 5 * (46 + 4) = 254, one gap above the first row and one below each of
  // the five.
  return QSize(kGap + kMainBlockWidth * kHalf + kMatrixGap + 4 * (kKeyWidth + kGap),
               kGap + 5 * (kKeyHeight + kGap));
}

QRect KeyboardView::place_rect(int place) const {
  // Scaled to the view's size, the keys' shape kept.
  const QRect r = natural_rect(place);
  const QSize hint = sizeHint();
  // The tighter direction decides: a view twice as high but no wider than the hint stays at 1.0.
  // Below 0.3 the keys stop shrinking and run past the view's edge.
  const double scale =
      std::max(0.3, std::min(double(width()) / hint.width(), double(height()) / hint.height()));
  return QRect(int(r.x() * scale), int(r.y() * scale), int(r.width() * scale),
               int(r.height() * scale));
}

QRect KeyboardView::natural_rect(int place) const {
  // In the machine's rows (the core's table): the main block, the cursor block to its right.
  int main_row = 0, cursor_row = 0;
  // Walks the rows until it meets the place. Each block counts its own rows, so both start at the
  // top whatever order the table lists them in.
  for (const KeyboardRow& row : keyboard_rows()) {
    const bool main = row.block == 0;
    int x = main ? kGap : kGap + kMainBlockWidth * kHalf + kMatrixGap;
    const int y = kGap + (main ? main_row : cursor_row) * (kKeyHeight + kGap);
    for (int p : row.places) {
      // Main block widths are in half keys: 2 gives 2 * 31 - 4 = 58, an ordinary key, and 3 gives
      // 89. Taking the gap off here and adding it back to x keeps the rows on the half-key grid.
      const int width = main ? key_width(p) * kHalf - kGap : kKeyWidth;
      if (p == place) return QRect(x, y, width, kKeyHeight);
      x += width + kGap;
    }
    ++(main ? main_row : cursor_row);
  }
  // A place in no row gets an empty rectangle, which contains no point, so place_at() cannot
  // return it.
  return {};
}

int KeyboardView::place_at(const QPoint& p) const {
  for (int place = 0; place < kKeyPlaceCount; ++place)
    if (place_rect(place).contains(p)) return place;
  // The gaps between keys belong to no place.
  return -1;
}

QString KeyboardView::place_label(int place) const {
  if (!legends_[place].isEmpty()) return QStringLiteral("\u00AB%1\u00BB").arg(legends_[place]);
  // Columns and rows count from 0. Place 19 is column 2, row 3; in the right block, with 4 places
  // to a column, place 70 is column 1, row 2.
  return place < kMainPlaceCount
             ? KeyboardWindow::tr("the key at column %1, row %2").arg(place / 8).arg(place % 8)
             : KeyboardWindow::tr("the key at column %1, row %2 of the right block")
                   .arg((place - 64) / 4)
                   .arg((place - 64) % 4);
}

void KeyboardView::set_remapping(bool on) {
  remapping_ = on;
  // A selection does not outlive a change of mode, in either direction; clearing it also notifies
  // the window.
  clear_selection();
}

void KeyboardView::clear_selection() {
  selected_ = -1;
  update();
  if (selection_changed) selection_changed();
}

void KeyboardView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Window));
  // The legends follow the keys' size; the host keys show only where the keys have room.
  const double scale = double(place_rect(kMainPlaceCount - 1).height()) / kKeyHeight;
  // Text shrinks with the keys down to a floor but does not grow past scale 1: from an 8 pt font
  // the small text runs from 3.6 to 6 pt.
  QFont small = font();
  small.setPointSizeF(font().pointSizeF() * 0.75 * std::max(0.6, std::min(1.0, scale)));
  QFont big = font();
  big.setPointSizeF(font().pointSizeF() * 1.3 * std::max(0.55, std::min(1.0, scale)));
  // With 46-pixel keys this takes a drawn height of at least 35 pixels.
  const bool room_for_hosts = scale > 0.75;
  for (int p = 0; p < kKeyPlaceCount; ++p) {
    const QRect r = place_rect(p);
    const bool held = session_.place_held(p);
    QColor face = held ? palette().color(QPalette::Highlight) : palette().color(QPalette::Button);
    painter.setPen(p == selected_ ? QPen(palette().color(QPalette::Highlight), 3)
                                  : QPen(palette().color(QPalette::Mid)));
    painter.setBrush(face);
    painter.drawRoundedRect(r.adjusted(1, 1, -1, -1), 4, 4);
    const QColor text =
        held ? palette().color(QPalette::HighlightedText) : palette().color(QPalette::ButtonText);
    painter.setPen(text);
    painter.setFont(small);
    const QRect inner = r.adjusted(4, 2, -4, -2);
    if (latched_[p])
      painter.drawText(inner, Qt::AlignTop | Qt::AlignRight, QStringLiteral("\u25CF"));
    // A host key that is the legend itself says nothing more.
    const bool own = host_keys_[p].compare(legends_[p].section(QLatin1Char(' '), 0, 0),
                                           Qt::CaseInsensitive) == 0;
    // The comparison takes the legend's first word against the whole list: for a legend starting
    // with "Q", a lone "Q" is left out, but "Q F1" is drawn in full.
    if (room_for_hosts && !own)
      painter.drawText(
          inner, Qt::AlignBottom | Qt::AlignHCenter,
          painter.fontMetrics().elidedText(host_keys_[p], Qt::ElideRight, inner.width()));
    painter.setFont(big);
    painter.drawText(inner, Qt::AlignCenter, legends_[p]);
  }
}

void KeyboardView::latch(int place) {
  // A latch holds the place down until the next click (Shift, or a chord).
  if (latched_[place]) {
    latched_[place] = false;
    // Each place presses under its own source number, so letting one go leaves the other latched
    // places down.
    session_.release_source(source_of(place));
  } else {
    latched_[place] = true;
    session_.press_place(place, source_of(place));
  }
  update();
}

void KeyboardView::mousePressEvent(QMouseEvent* e) {
  const int place = place_at(e->position().toPoint());
  if (e->button() == Qt::RightButton) {
    // In remap mode the right button opens the menu of the place's host keys instead.
    if (place >= 0 && !remapping_) latch(place);
    return;
  }
  if (e->button() != Qt::LeftButton) return;
  // A click between the keys gives -1 here and so drops the selection.
  if (remapping_) {
    // Chooses the place for the next host key; the machine sees nothing of it.
    selected_ = place;
    if (selection_changed) selection_changed();
    update();
    return;
  }
  if (place < 0) return;
  // Remembered because the button may be let go over another key or outside the view; the release
  // must lift the place that was pressed.
  pressed_ = place;
  session_.press_place(place, source_of(place));
  update();
}

void KeyboardView::contextMenuEvent(QContextMenuEvent* e) {
  const int place = place_at(e->pos());
  if (!remapping_ || place < 0 || keys_on_[place].empty()) return;
  QMenu menu(this);
  menu.setObjectName(QStringLiteral("TakeOffMenu"));
  for (const PhysicalKey* k : keys_on_[place]) {
    QAction* a =
        menu.addAction(KeyboardWindow::tr("Take %1 off this key").arg(short_name(k->code)));
    // The pointer and the place are captured by value, so the handler does not depend on keys_on_,
    // which show_places() replaces when the map changes.
    connect(a, &QAction::triggered, this, [this, k, place] {
      if (take_off) take_off(*k, place);
    });
  }
  menu.exec(e->globalPos());
}

void KeyboardView::mouseReleaseEvent(QMouseEvent* e) {
  // pressed_ stays negative after a click in a gap or in remap mode, so such a click leaves the
  // latches alone.
  if (e->button() != Qt::LeftButton || pressed_ < 0) return;
  // A place that is also latched shares its source with the click; release_latched() lets it go
  // below, so it is released once.
  if (!latched_[pressed_]) session_.release_source(source_of(pressed_));
  pressed_ = -1;
  // Latches go up after the clicked key: with Shift latched, the machine sees Shift down for the
  // whole of the click.
  release_latched();
  update();
}

void KeyboardView::release_latched() {
  for (int p = 0; p < kKeyPlaceCount; ++p) {
    if (!latched_[p]) continue;
    latched_[p] = false;
    session_.release_source(source_of(p));
  }
}

KeyboardWindow::KeyboardWindow(HostSession& session, QWidget* parent)
    : QWidget(parent, Qt::Window), view_(new KeyboardView(session, this)) {
  setObjectName(QStringLiteral("KeyboardWindow"));
  hint_ = new QLabel(this);
  hint_->setWordWrap(true);
  remap_ = new QPushButton(this);
  remap_->setObjectName(QStringLiteral("RemapKeys"));
  remap_->setCheckable(true);
  // The button's checked state drives the mode, so switching it from code through toggled works
  // like a click.
  connect(remap_, &QPushButton::toggled, this, [this](bool on) {
    view_->set_remapping(on);
    show_hint();
  });
  reset_ = new QPushButton(this);
  reset_->setObjectName(QStringLiteral("ResetKeyMap"));
  connect(reset_, &QPushButton::clicked, this, [this] {
    view_->clear_selection();
    if (reset_map) reset_map();
  });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(view_);
  auto* row = new QHBoxLayout;
  row->addWidget(hint_, 1);
  row->addWidget(remap_);
  row->addWidget(reset_);
  layout->addLayout(row);
  view_->selection_changed = [this] { show_hint(); };
  // Keys come to this window, not to the view or the button.
  view_->setFocusPolicy(Qt::NoFocus);
  // With the focus on a button, Space would operate it instead of reaching the machine.
  reset_->setFocusPolicy(Qt::NoFocus);
  remap_->setFocusPolicy(Qt::NoFocus);
  setFocusPolicy(Qt::StrongFocus);
  // Comes last because it sets texts on the hint and both buttons, which must exist by then.
  retranslate();
}

void KeyboardWindow::show_places() {
  view_->show_places();
}

void KeyboardWindow::retranslate() {
  setWindowTitle(tr("Keyboard"));
  remap_->setText(tr("Remap keys"));
  reset_->setText(tr("Reset all keys"));
  show_hint();
}

void KeyboardWindow::show_hint() {
  const int p = view_->selected();
  if (!view_->remapping())
    hint_->setText(tr("Click a key to press it; right-click to hold it until the next click."));
  else if (p < 0)
    hint_->setText(
        tr("Click the key to put a host key on; right-click a key to take a host key "
           "off it."));
  else
    hint_->setText(
        tr("Press the host key to put on %1, or click another key.").arg(view_->place_label(p)));
}

void KeyboardWindow::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(e);
}

bool KeyboardWindow::event(QEvent* e) {
  switch (e->type()) {
    // Accepting the override makes Qt deliver the key as an ordinary KeyPress instead of running a
    // shortcut bound to it.
    case QEvent::ShortcutOverride: e->accept(); return true;
    case QEvent::KeyPress: {
      auto& k = static_cast<QKeyEvent&>(*e);
      const PhysicalKey* key = physical_key(k);
      // A key that physical_key() does not know, or an auto-repeat, leaves the selection waiting
      // and is forwarded.
      if (view_->remapping() && view_->selected() >= 0 && key && !k.isAutoRepeat()) {
        // The assignment has to read the selection before clear_selection() resets it to -1.
        if (view_->assign) view_->assign(*key, view_->selected());
        assigned_presses_.insert(physical_key_id(k));
        view_->clear_selection();
        return true;
      }
      if (forward_key) forward_key(k);
      // Returning without QWidget::event() keeps Tab from moving the focus.
      return true;
    }
    case QEvent::KeyRelease: {
      auto& k = static_cast<QKeyEvent&>(*e);
      // An auto-repeat release does not use up the recorded id, so the key's real release still
      // finds it and is swallowed.
      if (!k.isAutoRepeat() && assigned_presses_.erase(physical_key_id(k))) return true;
      if (forward_key) forward_key(k);
      return true;
    }
    default: return QWidget::event(e);
  }
}

}  // namespace zemtar
