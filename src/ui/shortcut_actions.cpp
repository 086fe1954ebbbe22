// The window's shortcuts: keys that leave the machine its own (the table and its rule are the
// core's, src/core/host/shortcuts.h), what each does, hold to rewind and hold to run fast.
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>

#include "debugger_window.h"
#include "key_translate.h"
#include "main_form.h"
#include "settings.h"

namespace zemtar {

namespace {

const QString kShortcutsGroup = QStringLiteral("Shortcuts/");
const QString kFastSpeedKey = QStringLiteral("Shortcuts/fast_speed");

QString settings_key(Action a) {
  const std::string_view name = action_name(a);
  return kShortcutsGroup + QString::fromLatin1(name.data(), qsizetype(name.size()));
}

uint8_t chord_mods(Qt::KeyboardModifiers m) {
  uint8_t mods = 0;
  if (m & Qt::ShiftModifier) mods |= kModShift;
  if (m & Qt::ControlModifier) mods |= kModCtrl;
  if (m & Qt::AltModifier) mods |= kModAlt;
  if (m & Qt::MetaModifier) mods |= kModSuper;
  return mods;
}

}  // namespace

void TMainForm::apply_saved_shortcuts() {
  for (int i = 0; i < kActionCount; ++i) {
    const Action a = static_cast<Action>(i);
    const QVariant v = settings_->value(settings_key(a));
    if (!v.isValid()) continue;
    // A chord that no longer reads, or that another action took meanwhile, keeps the default.
    const auto c = parse_chord(v.toString().toStdString());
    if (!c || (!c->empty() && shortcuts_.action_for(*c))) continue;
    shortcuts_.set(a, *c);
  }
  const int fast = settings_->integer(kFastSpeedKey, FramePacer::kUnlimited, 0, 400);
  for (const int percent : FramePacer::kSpeeds)
    if (percent == fast && percent != 100) fast_speed_ = fast;
}

Shortcuts::Conflict TMainForm::set_shortcut(Action a, const Chord& c) {
  const Shortcuts::Conflict conflict = shortcuts_.conflict_of(a, c, session_.key_map());
  if (conflict.kind != Shortcuts::Conflict::kNone) return conflict;
  if (c == shortcuts_.chord(a)) return {};
  shortcuts_.set(a, c);
  if (shortcuts_.is_default(a))
    settings_->remove(settings_key(a));
  else
    settings_->set(settings_key(a), QString::fromStdString(chord_text(c)));
  show_shortcuts_in_menus();
  return {};
}

void TMainForm::set_fast_speed(int percent) {
  if (percent == fast_speed_) return;
  fast_speed_ = percent;
  if (percent == FramePacer::kUnlimited)
    settings_->remove(kFastSpeedKey);
  else
    settings_->set(kFastSpeedKey, percent);
}

QAction* TMainForm::item_of(Action a) const {
  switch (a) {
    case Action::kPause: return N11;
    case Action::kQuickSave: return quick_save_item;
    case Action::kQuickLoad: return quick_load_item;
    case Action::kFullScreen: return full_screen_item;
    case Action::kScreenshot: return save_screenshot_item;
    case Action::kReset: return ResetCPU1;
    case Action::kDebugger: return debugger_item;
    default: return nullptr;
  }
}

void TMainForm::show_shortcuts_in_menus() {
  // The text after a tab is where a menu shows an item's key; no QKeySequence is set, so that
  // Qt's own shortcut machinery never takes a key from the machine.
  for (int i = 0; i < kActionCount; ++i) {
    QAction* item = item_of(static_cast<Action>(i));
    if (!item) continue;
    QString text = item->text();
    text.truncate(text.indexOf(QLatin1Char('\t')) < 0 ? text.size() : text.indexOf('\t'));
    const std::string label = chord_label(shortcuts_.chord(static_cast<Action>(i)));
    if (!label.empty()) text += QLatin1Char('\t') + QString::fromStdString(label);
    item->setText(text);
  }
}

bool TMainForm::shortcut_key_down(const QKeyEvent& event) {
  const uint32_t id = physical_key_id(event);
  if (taken_keys_.count(id)) return true;  // a repeat of a key a shortcut took
  const Chord c = chord_of(physical_key(event), chord_mods(event.modifiers()));
  if (!shortcuts_.takes(c, session_.key_map())) return false;
  const std::optional<Action> a = shortcuts_.active_for(c, session_.key_map());
  taken_keys_[id] = a.value_or(Action::kCount);
  if (a) guarded([&] { run_action(*a, true); });
  return true;
}

bool TMainForm::eventFilter(QObject* watched, QEvent* e) {
  const QEvent::Type type = e->type();
  auto* widget = qobject_cast<QWidget*>(watched);
  if ((type != QEvent::KeyPress && type != QEvent::ShortcutOverride) || !debugger_ || !widget ||
      widget->window() != debugger_)
    return QMainWindow::eventFilter(watched, e);
  const auto& k = static_cast<const QKeyEvent&>(*e);
  const auto a = shortcuts_.action_for(chord_of(physical_key(k), chord_mods(k.modifiers())));
  if (!a || (*a != Action::kDebuggerStep && *a != Action::kDebuggerContinue))
    return QMainWindow::eventFilter(watched, e);
  // Taken before the debugger's own keys see it; acted on once, at the press.
  e->accept();
  if (type == QEvent::KeyPress && !k.isAutoRepeat()) guarded([&] { run_action(*a, true); });
  return true;
}

bool TMainForm::shortcut_key_up(const QKeyEvent& event) {
  const auto it = taken_keys_.find(physical_key_id(event));
  if (it == taken_keys_.end()) return false;
  if (event.isAutoRepeat()) return true;
  const Action a = it->second;
  taken_keys_.erase(it);
  if (a != Action::kCount && is_hold_action(a)) guarded([&] { run_action(a, false); });
  return true;
}

void TMainForm::end_held_actions() {
  // The key-ups of keys still held will go elsewhere: a hold ends with the focus.
  const auto keys = std::exchange(taken_keys_, {});
  for (const auto& [id, a] : keys)
    if (a != Action::kCount && is_hold_action(a)) guarded([&] { run_action(a, false); });
}

void TMainForm::run_action(Action a, bool down) {
  if (is_hold_action(a)) {
    if (a == Action::kRewind) {
      if (down == rewinding_) return;
      rewinding_ = down;
      if (down) {
        // The typist's keys belong to a future that is about to go.
        if (session_.typing()) stop_typing();
        set_notice(tr("Rewinding"));
        rewind_tick();
      } else {
        set_notice(QString());
        went_back();
      }
    } else if (down && !running_fast()) {
      const int before = session_.pacer().speed();
      set_speed(fast_speed_);
      speed_before_fast_ = before;
    } else if (!down && running_fast()) {
      const int before = std::exchange(speed_before_fast_, -1);
      set_speed(before);
    }
    return;
  }
  if (!down) return;
  if (const int slot = slot_of(a)) {
    if (a < Action::kLoadSlot1)
      save_slot(slot);
    else
      load_slot(slot);
    return;
  }
  switch (a) {
    case Action::kPause: N11Click(); break;
    case Action::kQuickSave: quick_save(); break;
    case Action::kQuickLoad: quick_load(); break;
    case Action::kFullScreen: choose_full_screen(!isFullScreen()); break;
    case Action::kScreenshot: save_screenshot(false); break;
    case Action::kReset: ResetCPU1Click(); break;
    case Action::kDebugger: open_debugger(); break;
    case Action::kDebuggerStep:
      if (debugger_) debugger_->step();
      break;
    case Action::kDebuggerContinue:
      if (debugger_) debugger_->continue_run();
      break;
    default: break;
  }
}

void TMainForm::rewind_tick() {
  // One frame back a tick: about real time, each picture as the machine drew it then.
  if (emulator_.time().history_first_frame() < emulator_.frames_run()) {
    emulator_.time().rewind_frames(1);
    went_back();
  }
}

}  // namespace zemtar
