// Short messages over the picture (what Pause, Quick save and the speed did) and the speed in
// a corner. The window paints them over its copy of the picture, never into the machine's
// bitmap: screenshots and every pixel of the machine stay as they are.
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QTimer>

#include "file_names.h"
#include "main_form.h"

namespace zemtar {

namespace {

constexpr int kPad = 6;
constexpr int kMargin = 8;

}  // namespace

void TMainForm::create_notice_timer() {
  notice_timer = new QTimer(this);
  notice_timer->setObjectName(QStringLiteral("NoticeTimer"));
  notice_timer->setSingleShot(true);
  notice_timer->setInterval(kNoticeMs);
  // A paused machine says so again once the other message is gone.
  connect(notice_timer, &QTimer::timeout, this, [this] {
    pause_noticed_ = emulator_.paused();
    set_notice(pause_noticed_ ? tr("Paused") : QString());
  });
  corner_timer = new QTimer(this);
  corner_timer->setObjectName(QStringLiteral("CornerTimer"));
  corner_timer->setSingleShot(true);
  corner_timer->setInterval(kNoticeMs);
  connect(corner_timer, &QTimer::timeout, this, [this] {
    corner_faded_ = true;
    update(corner_rect());
  });
}

void TMainForm::show_notice(const QString& text, int ms) {
  set_notice(text);
  notice_timer->start(ms);
}

void TMainForm::set_notice(const QString& text) {
  if (text == notice_) return;
  const QRect before = notice_rect();
  notice_ = text;
  update(before | notice_rect());
}

void TMainForm::sync_pause_notice() {
  // Runs after every handler and tick: nothing to do unless the pause changed.
  const bool paused = emulator_.paused();
  if (paused == pause_noticed_) return;
  pause_noticed_ = paused;
  // Said while it lasts; another message being shown says it when it ends.
  if (!notice_timer->isActive()) set_notice(paused ? tr("Paused") : QString());
}

void TMainForm::sync_speed_corner() {
  const QRect before = corner_rect();
  const int percent = session_.pacer().speed();
  const QString text = percent == 100                      ? QString()
                       : percent == FramePacer::kUnlimited ? tr("Unlimited")
                                                           : tr("%1 %").arg(percent);
  if (text == corner_) return;
  corner_ = text;
  // Clear at a change, faint once it has been read.
  corner_faded_ = false;
  if (corner_timer && !corner_.isEmpty()) corner_timer->start();
  update(before | corner_rect());
}

QFont TMainForm::notice_font() const {
  QFont f = font();
  f.setPointSizeF(f.pointSizeF() * 1.25);
  f.setBold(true);
  return f;
}

QRect TMainForm::notice_box(const QString& text, bool corner) const {
  if (text.isEmpty()) return {};
  const QRect area = drawing_area();
  const QRect pic = to_logical(picture_device_).intersected(area);
  const QFontMetrics fm(notice_font());
  // As wide as the window allows, on more lines when even that is too narrow: a hint is read
  // to its end.
  const int most = std::max(0, area.width() - 2 * kMargin);
  const QRect lines =
      fm.boundingRect(QRect(0, 0, std::max(1, most - 2 * kPad), 10000), Qt::TextWordWrap, text);
  const QSize box(std::min(lines.width() + 2 * kPad, most), lines.height() + kPad);
  // The message low in the middle of the picture; the speed at its top right.
  QPoint at = corner ? QPoint(pic.right() - kMargin - box.width() + 1, pic.top() + kMargin)
                     : QPoint(pic.center().x() - box.width() / 2,
                              pic.bottom() - kMargin - box.height() + 1);
  at.setX(
      std::max(area.left() + kMargin, std::min(at.x(), area.right() - kMargin - box.width() + 1)));
  return QRect(at, box);
}

QRect TMainForm::mark_rect() const {
  if (mark_.isEmpty()) return {};
  const QRect corner = notice_box(mark_, true);
  const QRect pic = to_logical(picture_device_).intersected(drawing_area());
  return QRect(QPoint(pic.left() + kMargin, corner.top()), corner.size());
}

void TMainForm::sync_recording_mark() {
  QString mark;
  if (emulator_.time().recording()) {
    mark = QString::fromUtf8("\u25CF ") + tr("REC");
  } else if (emulator_.time().playing()) {
    const auto seconds = [](uint64_t frames) {
      return QString::number(double(frames) / 50, 'f', 1);
    };
    mark = tr("Playing %1 %2 / %3 s")
               .arg(playing_name_, seconds(emulator_.time().playback_position()),
                    seconds(emulator_.time().playback_frames()));
  }
  if (opening_)
    mark = tr("Opening %1 %2 %")
               .arg(display_file_name(QFileInfo(opening_->path).fileName()))
               .arg(int(emulator_.time().opening_progress() * 100));
  // A GIF capture says so in the same mark (gif_actions.cpp).
  if (capturing_gif())
    mark = mark.isEmpty() ? QString::fromUtf8("\u25CF ") + tr("GIF")
                          : mark + QStringLiteral("  ") + tr("GIF");
  if (mark == mark_) return;
  const QRect before = mark_rect();
  mark_ = mark;
  update(before | mark_rect());
}

QRect TMainForm::notice_rect() const {
  return notice_box(notice_, false);
}

QRect TMainForm::corner_rect() const {
  return notice_box(corner_, true);
}

void TMainForm::paint_notices(QPainter& painter, const QRect& dirty) {
  const QRect message = notice_rect(), corner = corner_rect(), mark = mark_rect();
  const bool draw_message = message.intersects(dirty), draw_corner = corner.intersects(dirty),
             draw_mark = mark.intersects(dirty);
  if (!draw_message && !draw_corner && !draw_mark) return;
  painter.resetTransform();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setFont(notice_font());
  auto draw = [&](const QRect& r, const QString& text, double opacity) {
    painter.setOpacity(opacity);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 170));
    painter.drawRoundedRect(r, 4, 4);
    painter.setPen(Qt::white);
    painter.drawText(r.adjusted(kPad, 0, -kPad, 0), Qt::AlignCenter | Qt::TextWordWrap, text);
    painter.setOpacity(1);
  };
  if (draw_message) draw(message, notice_, 1);
  if (draw_corner) draw(corner, corner_, corner_faded_ ? 0.25 : 1);
  if (draw_mark) draw(mark, mark_, 1);
}

}  // namespace zemtar
