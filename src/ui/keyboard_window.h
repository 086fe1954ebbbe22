// View › Keyboard › On-screen keyboard…: the machine's 80 key places drawn as keys in the
// machine's rows, each with what the Zemtar firmware types there and the host keys that reach
// it under the current map.
// A click presses a place while the button is held; a right-click latches it until the next
// click. Only in remap mode (the window's "Remap keys" button) does a click choose a place for
// the next host key, and a right-click offer to take a host key off it (the user's map).
#pragma once

#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <set>
#include <vector>

#include "core/host/host_session.h"

class QLabel;
class QPushButton;

namespace zemtar {

class KeyboardView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kKeyWidth = 58, kKeyHeight = 46, kGap = 4, kMatrixGap = 18;
  // Half a key and its gap: the main block's unit across.
  static constexpr int kHalf = (kKeyWidth + kGap) / 2;

  KeyboardView(HostSession& session, QWidget* parent);
  // The legends and host keys of every place again, after a change of map or ROM.
  void show_places();
  // Where a place is drawn, at the view's size.
  QRect place_rect(int place) const;
  int place_at(const QPoint& p) const;
  // Remap mode: a click chooses a place instead of pressing it.
  void set_remapping(bool on);
  bool remapping() const { return remapping_; }
  // The place chosen in remap mode, which the next host key goes to; -1 for none.
  int selected() const { return selected_; }
  void clear_selection();
  // A place as the user reads it: its legend, else where it lies.
  QString place_label(int place) const;
  // The host keys that reach a place under the map shown.
  const std::vector<const PhysicalKey*>& keys_on(int place) const { return keys_on_[place]; }
  bool latched(int place) const { return latched_[place]; }
  // The source the machine sees a place's click under.
  static uint32_t source_of(int place) { return 0x20000u + static_cast<uint32_t>(place); }

  QSize sizeHint() const override;

  // A host key pressed while a place is selected.
  std::function<void(const PhysicalKey&, int place)> assign;
  // A host key taken off a place (remap mode's right-click menu).
  std::function<void(const PhysicalKey&, int place)> take_off;
  std::function<void()> selection_changed;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  void release_latched();
  void latch(int place);
  // Where a place lies at the size the view asks for.
  QRect natural_rect(int place) const;
  HostSession& session_;
  std::array<QString, kKeyPlaceCount> legends_;
  std::array<QString, kKeyPlaceCount> host_keys_;
  std::array<std::vector<const PhysicalKey*>, kKeyPlaceCount> keys_on_;
  std::array<bool, kKeyPlaceCount> latched_{};
  int pressed_ = -1;
  int selected_ = -1;
  bool remapping_ = false;
  QTimer refresh_;
};

class KeyboardWindow : public QWidget {
  Q_OBJECT

 public:
  KeyboardWindow(HostSession& session, QWidget* parent = nullptr);
  KeyboardView* view() const { return view_; }
  void show_places();
  QPushButton* reset_button() const { return reset_; }
  QPushButton* remap_button() const { return remap_; }

  // Keys typed here go to the machine, as in the main window, unless remap mode waits for one.
  std::function<void(QKeyEvent&)> forward_key;
  std::function<void()> reset_map;

 protected:
  bool event(QEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  void retranslate();
  void show_hint();
  KeyboardView* view_;
  // Host keys whose press was put on a place: their releases are not the machine's.
  std::set<uint32_t> assigned_presses_;
  QLabel* hint_;
  QPushButton* remap_;
  QPushButton* reset_;
};

}  // namespace zemtar
