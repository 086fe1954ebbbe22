// The window's menus, File, Edit, View and Machine, declared top to bottom in one place: one
// line an item. Every handler runs guarded, and every text is kept in its source form so that
// retranslate() can set them all again in another language.
#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

#include "main_form.h"

namespace zemtar {

QMenu* TMainForm::add_menu(QWidget* parent, const char* name, const char* text) {
  auto* menu = new QMenu(parent);
  menu->setObjectName(QLatin1String(name));
  if (auto* bar = qobject_cast<QMenuBar*>(parent))
    bar->addMenu(menu);
  else if (auto* up = qobject_cast<QMenu*>(parent))
    up->addMenu(menu);
  if (text) menu_texts_.push_back({menu, text});
  connect(menu, &QMenu::aboutToShow, this, [this] { wake_frame_clock(); });
  return menu;
}

QAction* TMainForm::add_item(QMenu* menu, const char* name, const char* text,
                             std::function<void()> handler, ItemKind kind, QActionGroup* group) {
  auto* a = new QAction(group ? static_cast<QObject*>(group) : this);
  a->setObjectName(QLatin1String(name));
  a->setCheckable(kind == ItemKind::kCheck);
  if (text) menu_texts_.push_back({a, text});
  if (menu) menu->addAction(a);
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
}

void TMainForm::create_menus() {
  using K = ItemKind;
  QMenuBar* bar = MainMenu1;

  N1 = add_menu(bar, "N1", QT_TR_NOOP("File"));
  N2 = add_item(N1, "N2", QT_TR_NOOP("Open"), [this] { N2Click(); });
  RecentFiles1 = add_menu(N1, "RecentFiles1", QT_TR_NOOP("Recent files"));
  N1->addSeparator();
  SaveSnapshot1 =
      add_item(N1, "SaveSnapshot1", QT_TR_NOOP("Save snapshot…"), [this] { save_snapshot(); });
  QuickSave1 = add_item(N1, "QuickSave1", QT_TR_NOOP("Quick save"), [this] { quick_save(); });
  QuickLoad1 = add_item(N1, "QuickLoad1", QT_TR_NOOP("Quick load"), [this] { quick_load(); });
  N1->addSeparator();
  SaveScreenshot1 = add_item(N1, "SaveScreenshot1", QT_TR_NOOP("Save screenshot…"),
                             [this] { save_screenshot(false); });
  SaveScreenshotZoom1 = add_item(N1, "SaveScreenshotZoom1", QT_TR_NOOP("Save screenshot at zoom…"),
                                 [this] { save_screenshot(true); });
  N1->addSeparator();
  Record1 = add_item(N1, "Record1", QT_TR_NOOP("Record…"), [this] { start_recording(); });
  StopRecording1 =
      add_item(N1, "StopRecording1", QT_TR_NOOP("Stop recording"), [this] { stop_recording(); });
  StopRecording1->setEnabled(false);
  N1->addSeparator();
  ResetCPU1 = add_item(N1, "ResetCPU1", QT_TR_NOOP("Reset CPU"), [this] { ResetCPU1Click(); });
  N11 = add_item(
      N1, "N11", QT_TR_NOOP("Pause"), [this] { N11Click(); }, K::kCheck);
  N3 = N1->addSeparator();
  N3->setObjectName(QStringLiteral("N3"));
  N4 = add_item(N1, "N4", QT_TR_NOOP("Exit"), [this] { N4Click(); });
  // Recent files lists the files first; rebuild_recent_menu puts Clear list after them.
  ClearList1 =
      add_item(nullptr, "ClearList1", QT_TR_NOOP("Clear list"), [this] { clear_recent_files(); });
  connect(RecentFiles1, &QMenu::aboutToShow, this, [this] { rebuild_recent_menu(); });

  Edit1 = add_menu(bar, "Edit1", QT_TR_NOOP("Edit"));
  PasteText1 = add_item(Edit1, "PasteText1", QT_TR_NOOP("Paste text"), [this] { paste_text(); });
  StopTyping1 =
      add_item(Edit1, "StopTyping1", QT_TR_NOOP("Stop typing"), [this] { stop_typing(); });
  StopTyping1->setEnabled(false);

  ViewMenu = add_menu(bar, "ViewMenu", QT_TR_NOOP("View"));
  ZoomMenu = add_menu(ViewMenu, "ZoomMenu", QT_TR_NOOP("Zoom"));
  ZoomGroup = new QActionGroup(this);
  for (int k = 1; k <= 4; ++k) {
    // Chosen again, the zoom sizes the window again after a resize by hand.
    Zoom[k - 1] = add_item(
        ZoomMenu, "", nullptr, [this, k] { choose_zoom(k); }, K::kCheck, ZoomGroup);
    Zoom[k - 1]->setObjectName(QStringLiteral("Zoom%1").arg(k));
    Zoom[k - 1]->setText(QString::fromUtf8("\u00D7%1").arg(k));
  }
  FillWindow = add_item(
      ViewMenu, "FillWindow", QT_TR_NOOP("Fill window"),
      [this] { choose_fill(FillWindow->isChecked()); }, K::kCheck);
  AspectMenu = add_menu(ViewMenu, "AspectMenu", QT_TR_NOOP("Aspect"));
  AspectGroup = new QActionGroup(this);
  AspectSquare = add_item(
      AspectMenu, "AspectSquare", QT_TR_NOOP("Square pixels"),
      [this] { choose_aspect(Aspect::kSquare); }, K::kCheck, AspectGroup);
  AspectTv = add_item(
      AspectMenu, "AspectTv", QT_TR_NOOP("TV (4:3)"), [this] { choose_aspect(Aspect::kTv); },
      K::kCheck, AspectGroup);
  ViewMenu->addSeparator();
  FullScreen = add_item(
      ViewMenu, "FullScreen", QT_TR_NOOP("Full screen"),
      [this] { choose_full_screen(FullScreen->isChecked()); }, K::kCheck);
  ViewMenu->addSeparator();
  KeyboardMenu = add_menu(ViewMenu, "KeyboardMenu", QT_TR_NOOP("Keyboard"));
  OnScreenKeyboard1 = add_item(KeyboardMenu, "OnScreenKeyboard1", QT_TR_NOOP("On-screen keyboard…"),
                               [this] { open_keyboard(); });
  KeyMapMenu = add_menu(KeyboardMenu, "KeyMapMenu", QT_TR_NOOP("Key map"));
  KeyMapGroup = new QActionGroup(this);
  KeyMapMachine = add_item(
      KeyMapMenu, "KeyMapMachine", QT_TR_NOOP("As on the machine"),
      [this] { choose_key_map(QStringLiteral("machine")); }, K::kCheck, KeyMapGroup);
  KeyMapFull = add_item(
      KeyMapMenu, "KeyMapFull", QT_TR_NOOP("Full"),
      [this] { choose_key_map(QStringLiteral("full")); }, K::kCheck, KeyMapGroup);
  KeyMapUser = add_item(
      KeyMapMenu, "KeyMapUser", QT_TR_NOOP("My key map"),
      [this] { choose_key_map(QStringLiteral("user")); }, K::kCheck, KeyMapGroup);
  KeyMapLoad = add_item(
      KeyMapMenu, "KeyMapLoad", QT_TR_NOOP("Load key map…"), [this] { load_key_map_file(); },
      K::kCheck, KeyMapGroup);
  sync_key_map_menu();
  LanguageMenu = add_menu(ViewMenu, "LanguageMenu", QT_TR_NOOP("Language"));
  LanguageGroup = new QActionGroup(this);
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
    QAction* a = add_item(
        LanguageMenu, l.name, l.text, [this, language = l.language] { choose_language(language); },
        K::kCheck, LanguageGroup);
    if (l.own) a->setText(QString::fromUtf8(l.own));
    a->setChecked(l.language == current_language());
    LanguageItem[static_cast<int>(l.language)] = a;
  }

  Machine1 = add_menu(bar, "Machine1", QT_TR_NOOP("Machine"));
  Speed1 = add_menu(Machine1, "Speed1", QT_TR_NOOP("Speed"));
  SpeedGroup = new QActionGroup(this);
  SpeedGroup->setExclusive(true);
  for (const int percent : FramePacer::kSpeeds) {
    QAction* a = add_item(
        Speed1, "", percent ? nullptr : QT_TR_NOOP("Unlimited"),
        [this, percent] { set_speed(percent); }, K::kCheck, SpeedGroup);
    a->setObjectName(percent ? QStringLiteral("Speed%1").arg(percent)
                             : QStringLiteral("SpeedUnlimited"));
    if (percent) a->setText(QStringLiteral("%1%").arg(percent));
    a->setChecked(percent == session_.pacer().speed());
    a->setData(percent);
  }
  Rewind1 = add_menu(Machine1, "Rewind1", QT_TR_NOOP("Rewind"));
  RewindSecond1 = add_item(Rewind1, "RewindSecond1", QT_TR_NOOP("Back 1 second"),
                           [this] { rewind_seconds(1); });
  RewindFive1 =
      add_item(Rewind1, "RewindFive1", QT_TR_NOOP("Back 5 seconds"), [this] { rewind_seconds(5); });
  Timeline1 = add_item(Rewind1, "Timeline1", QT_TR_NOOP("Timeline…"), [this] { open_timeline(); });
  Debugger1 = add_item(Machine1, "Debugger1", QT_TR_NOOP("Debugger…"), [this] { open_debugger(); });

  retranslate();
  rebuild_recent_menu();
}

}  // namespace zemtar
