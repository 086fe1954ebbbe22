// The window's menus, File, Edit, View and Machine, declared top to bottom in one place: one
// line an item. Every handler runs guarded, and every text is kept in its source form so that
// retranslate() can set them all again in another language.
#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

#include "main_form.h"

namespace zemtar {

// Builds the whole menu bar in a single pass. create_menus() calls add_menu() and add_item(),
// which make the Qt objects, attach them, and put each source text into menu_texts_ without
// showing it. The texts first appear when create_menus() ends with retranslate(), which walks that
// list. Items whose text is computed, or is the same in every language, pass a null text and set
// their own, so a change of language leaves them alone. Check marks are set directly, and only a
// user's choice reaches a handler.
QMenu* TMainForm::add_menu(QWidget* parent, const char* name, const char* text) {
  auto* menu = new QMenu(parent);
  menu->setObjectName(QLatin1String(name));
  // The parent always owns the menu, but it is attached only under a menu bar or another menu.
  // With any other parent it exists without showing anywhere.
  if (auto* bar = qobject_cast<QMenuBar*>(parent))
    bar->addMenu(menu);
  else if (auto* up = qobject_cast<QMenu*>(parent))
    up->addMenu(menu);
  if (text) menu_texts_.push_back({menu, text});
  // Qt runs slots in the order they were connected, so the frame clock is woken before the slot
  // and recent-file menus run their own rebuild, which create_menus() connects later.
  connect(menu, &QMenu::aboutToShow, this, [this] { wake_frame_clock(); });
  return menu;
}

// A null menu makes an item that belongs to the window but shows nowhere yet, as Clear list does.
// A null text leaves the label to the caller.
QAction* TMainForm::add_item(QMenu* menu, const char* name, const char* text,
                             std::function<void()> handler, ItemKind kind, QActionGroup* group) {
  // An action whose parent is a QActionGroup joins that group by itself, so no addAction() on the
  // group is needed. The cast gives both branches of the conditional one type.
  auto* a = new QAction(group ? static_cast<QObject*>(group) : this);
  a->setObjectName(QLatin1String(name));
  // Qt flips the check mark before it emits triggered, so a handler that reads isChecked() sees
  // the new state.
  a->setCheckable(kind == ItemKind::kCheck);
  if (text) menu_texts_.push_back({a, text});
  if (menu) menu->addAction(a);
  // Connected to triggered and not to toggled: setChecked() from code then moves the mark without
  // running the handler, while choosing the item already checked in a group still runs it.
  connect(a, &QAction::triggered, this, [this, handler = std::move(handler)] { guarded(handler); });
  return a;
}

void TMainForm::retranslate() {
  for (const MenuText& t : menu_texts_) {
    if (auto* menu = qobject_cast<QMenu*>(t.target))
      menu->setTitle(tr(t.source));
    else if (auto* action = qobject_cast<QAction*>(t.target))
      action->setText(tr(t.source));
  }
  // Stays after the loop, because setText() replaces an action's whole text and anything put into
  // it earlier would be lost.
  show_shortcuts_in_menus();
}

// Call it once, with MainMenu1 already made: a second call would add every menu again and record
// its texts twice.
void TMainForm::create_menus() {
  using K = ItemKind;
  QMenuBar* bar = MainMenu1;

  // QT_TR_NOOP only marks the literal for the translation tools and returns it unchanged. Without
  // it the text would not be collected, since retranslate() passes tr() a variable.
  N1 = add_menu(bar, "N1", QT_TR_NOOP("File"));
  N2 = add_item(N1, "N2", QT_TR_NOOP("Open"), [this] { N2Click(); });
  recent_files_menu = add_menu(N1, "RecentFiles1", QT_TR_NOOP("Recent files"));
  N1->addSeparator();
  save_snapshot_item =
      add_item(N1, "SaveSnapshot1", QT_TR_NOOP("Save snapshot…"), [this] { save_snapshot(); });
  quick_save_item = add_item(N1, "QuickSave1", QT_TR_NOOP("Quick save"), [this] { quick_save(); });
  quick_load_item = add_item(N1, "QuickLoad1", QT_TR_NOOP("Quick load"), [this] { quick_load(); });
  save_slot_menu = add_menu(N1, "SaveSlot1", QT_TR_NOOP("Save to slot"));
  load_slot_menu = add_menu(N1, "LoadSlot1", QT_TR_NOOP("Load from slot"));
  // Read when shown, so that each slot shows its picture and time as they are now.
  connect(save_slot_menu, &QMenu::aboutToShow, this,
          [this] { rebuild_slot_menu(save_slot_menu, true); });
  connect(load_slot_menu, &QMenu::aboutToShow, this,
          [this] { rebuild_slot_menu(load_slot_menu, false); });
  N1->addSeparator();
  save_screenshot_item = add_item(N1, "SaveScreenshot1", QT_TR_NOOP("Save screenshot…"),
                                  [this] { save_screenshot(false); });
  save_screenshot_zoom_item =
      add_item(N1, "SaveScreenshotZoom1", QT_TR_NOOP("Save screenshot at zoom…"),
               [this] { save_screenshot(true); });
  N1->addSeparator();
  record_item = add_item(N1, "Record1", QT_TR_NOOP("Record…"), [this] { start_recording(); });
  stop_recording_item =
      add_item(N1, "StopRecording1", QT_TR_NOOP("Stop recording"), [this] { stop_recording(); });
  stop_recording_item->setEnabled(false);
  play_view_only_item = add_item(N1, "PlayViewOnly1", QT_TR_NOOP("Play recording view-only…"),
                                 [this] { play_view_only(); });
  N1->addSeparator();
  export_gif_item = add_item(N1, "ExportGif1", QT_TR_NOOP("Export recording as GIF…"),
                             [this] { export_recording_as_gif(); });
  capture_gif_item =
      add_item(N1, "CaptureGif1", QT_TR_NOOP("Capture GIF"), [this] { start_gif_capture(); });
  stop_capture_item =
      add_item(N1, "StopCapture1", QT_TR_NOOP("Stop capture"), [this] { stop_gif_capture(); });
  stop_capture_item->setEnabled(false);
  N1->addSeparator();
  ResetCPU1 = add_item(N1, "ResetCPU1", QT_TR_NOOP("Reset CPU"), [this] { ResetCPU1Click(); });
  N11 = add_item(
      N1, "N11", QT_TR_NOOP("Pause"), [this] { N11Click(); }, K::kCheck);
  N3 = N1->addSeparator();
  N3->setObjectName(QStringLiteral("N3"));
  N4 = add_item(N1, "N4", QT_TR_NOOP("Exit"), [this] { N4Click(); });
  // Recent files lists the files first; rebuild_recent_menu puts Clear list after them.
  clear_list_item =
      add_item(nullptr, "ClearList1", QT_TR_NOOP("Clear list"), [this] { clear_recent_files(); });
  connect(recent_files_menu, &QMenu::aboutToShow, this, [this] { rebuild_recent_menu(); });

  edit_menu = add_menu(bar, "Edit1", QT_TR_NOOP("Edit"));
  paste_text_item =
      add_item(edit_menu, "PasteText1", QT_TR_NOOP("Paste text"), [this] { paste_text(); });
  stop_typing_item =
      add_item(edit_menu, "StopTyping1", QT_TR_NOOP("Stop typing"), [this] { stop_typing(); });
  stop_typing_item->setEnabled(false);

  view_menu = add_menu(bar, "ViewMenu", QT_TR_NOOP("View"));
  zoom_menu = add_menu(view_menu, "ZoomMenu", QT_TR_NOOP("Zoom"));
  zoom_group = new QActionGroup(this);
  // Zoom k sits at index k - 1: zoom 3 is zoom_items[2], named Zoom3 and labelled ×3. The handler
  // captures k by value, as the loop variable is gone by the time it runs.
  for (int k = 1; k <= 4; ++k) {
    // Chosen again, the zoom sizes the window again after a resize by hand.
    zoom_items[k - 1] = add_item(
        zoom_menu, "", nullptr, [this, k] { choose_zoom(k); }, K::kCheck, zoom_group);
    zoom_items[k - 1]->setObjectName(QStringLiteral("Zoom%1").arg(k));
    zoom_items[k - 1]->setText(QString::fromUtf8("\u00D7%1").arg(k));
  }
  fill_window_item = add_item(
      view_menu, "FillWindow", QT_TR_NOOP("Fill window"),
      [this] { choose_fill(fill_window_item->isChecked()); }, K::kCheck);
  aspect_menu = add_menu(view_menu, "AspectMenu", QT_TR_NOOP("Aspect"));
  aspect_group = new QActionGroup(this);
  aspect_square_item = add_item(
      aspect_menu, "AspectSquare", QT_TR_NOOP("Square pixels"),
      [this] { choose_aspect(Aspect::kSquare); }, K::kCheck, aspect_group);
  aspect_tv_item = add_item(
      aspect_menu, "AspectTv", QT_TR_NOOP("TV (4:3)"), [this] { choose_aspect(Aspect::kTv); },
      K::kCheck, aspect_group);
  view_menu->addSeparator();
  full_screen_item = add_item(
      view_menu, "FullScreen", QT_TR_NOOP("Full screen"),
      [this] { choose_full_screen(full_screen_item->isChecked()); }, K::kCheck);
  view_menu->addSeparator();
  keyboard_menu = add_menu(view_menu, "KeyboardMenu", QT_TR_NOOP("Keyboard"));
  on_screen_keyboard_item =
      add_item(keyboard_menu, "OnScreenKeyboard1", QT_TR_NOOP("On-screen keyboard…"),
               [this] { open_keyboard(); });
  shortcuts_item =
      add_item(keyboard_menu, "Shortcuts1", QT_TR_NOOP("Shortcuts…"), [this] { open_shortcuts(); });
  key_map_menu = add_menu(keyboard_menu, "KeyMapMenu", QT_TR_NOOP("Key map"));
  key_map_group = new QActionGroup(this);
  key_map_machine_item = add_item(
      key_map_menu, "KeyMapMachine", QT_TR_NOOP("As on the machine"),
      [this] { choose_key_map(QStringLiteral("machine")); }, K::kCheck, key_map_group);
  key_map_full_item = add_item(
      key_map_menu, "KeyMapFull", QT_TR_NOOP("Full"),
      [this] { choose_key_map(QStringLiteral("full")); }, K::kCheck, key_map_group);
  key_map_user_item = add_item(
      key_map_menu, "KeyMapUser", QT_TR_NOOP("My key map"),
      [this] { choose_key_map(QStringLiteral("user")); }, K::kCheck, key_map_group);
  // In the group with the three maps, so a click moves the check mark here before
  // load_key_map_file() starts.
  key_map_load_item = add_item(
      key_map_menu, "KeyMapLoad", QT_TR_NOOP("Load key map…"), [this] { load_key_map_file(); },
      K::kCheck, key_map_group);
  sync_key_map_menu();
  language_menu = add_menu(view_menu, "LanguageMenu", QT_TR_NOOP("Language"));
  language_group = new QActionGroup(this);
  // Each row fills either text or own, not both: System is recorded for translation, while the
  // others get their label once, in the loop below.
  const struct {
    Language language;
    const char* name;
    const char* text;  // translated; the languages go by their own names in every language
    const char* own;
  } languages[] = {
      {Language::kSystem, "LanguageSystem", QT_TR_NOOP("System"), nullptr},
      {Language::kEnglish, "LanguageEnglish", nullptr, "English"},
      {Language::kUkrainian, "LanguageUkrainian", nullptr, "Українська"},
      {Language::kRussian, "LanguageRussian", nullptr, "Русский"},
  };
  for (const auto& l : languages) {
    // The language is copied into the handler because the table is local and ends with this
    // function.
    QAction* a = add_item(
        language_menu, l.name, l.text, [this, language = l.language] { choose_language(language); },
        K::kCheck, language_group);
    if (l.own) a->setText(QString::fromUtf8(l.own));
    a->setChecked(l.language == current_language());
    // Indexed by the enum's value, so language_items needs room for the highest Language listed
    // above.
    language_items[static_cast<int>(l.language)] = a;
  }

  machine_menu = add_menu(bar, "Machine1", QT_TR_NOOP("Machine"));
  speed_menu = add_menu(machine_menu, "Speed1", QT_TR_NOOP("Speed"));
  speed_group = new QActionGroup(this);
  speed_group->setExclusive(true);
  // A percent of 0 is the unlimited speed and takes a translatable text. Any other value makes its
  // own name and label: 50 would give Speed50 and 50%.
  for (const int percent : FramePacer::kSpeeds) {
    QAction* a = add_item(
        speed_menu, "", percent ? nullptr : QT_TR_NOOP("Unlimited"),
        [this, percent] { set_speed(percent); }, K::kCheck, speed_group);
    a->setObjectName(percent ? QStringLiteral("Speed%1").arg(percent)
                             : QStringLiteral("SpeedUnlimited"));
    if (percent) a->setText(QStringLiteral("%1%").arg(percent));
    // If the pacer's speed is not among kSpeeds, no item starts checked.
    a->setChecked(percent == session_.pacer().speed());
    a->setData(percent);
  }
  rewind_menu = add_menu(machine_menu, "Rewind1", QT_TR_NOOP("Rewind"));
  rewind_second_item = add_item(rewind_menu, "RewindSecond1", QT_TR_NOOP("Back 1 second"),
                                [this] { rewind_seconds(1); });
  rewind_five_item = add_item(rewind_menu, "RewindFive1", QT_TR_NOOP("Back 5 seconds"),
                              [this] { rewind_seconds(5); });
  timeline_item =
      add_item(rewind_menu, "Timeline1", QT_TR_NOOP("Timeline…"), [this] { open_timeline(); });
  debugger_item =
      add_item(machine_menu, "Debugger1", QT_TR_NOOP("Debugger…"), [this] { open_debugger(); });
  program_editor_item = add_item(machine_menu, "ProgramEditor1", QT_TR_NOOP("Program editor…"),
                                 [this] { open_program_editor(); });

  // Comes after the last add_item(): an item recorded later would stay without its text until the
  // next retranslate().
  retranslate();
  // Fills the list before its first showing, and needs clear_list_item to exist by then.
  rebuild_recent_menu();
}

}  // namespace zemtar
