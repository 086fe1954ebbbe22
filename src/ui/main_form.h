// uMain: the main window, its menu and its handlers.
#pragma once

#include <QImage>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/base/io_error.h"
#include "core/emulator/emulator.h"
#include "core/files/gif.h"
#include "core/host/gif_capture.h"
#include "core/host/host_session.h"
#include "core/host/shortcuts.h"
#include "language.h"
#include "picture_layout.h"
#include "recent_files.h"

class QAction;
class QActionGroup;
class QDialog;
class QFileDialog;
class QKeyEvent;
class QMenu;
class QMenuBar;
class QMessageBox;
class QMimeData;
class QPainter;

namespace zemtar {

class LvtOpenDialog;

// Where the debugger's frame goes beside the main window's on a screen's free room (and where
// the main window goes, when it must move aside): at most wanted, at least least where it can.
struct DebuggerPlace {
  QRect debugger;
  QRect main;
};
DebuggerPlace debugger_place(const QRect& main, const QSize& wanted, const QSize& least,
                             const QRect& screen);
class Settings;
class DebuggerWindow;
class KeyboardWindow;
class ProgramEditor;
struct AsmResult;

class TMainForm : public QMainWindow, public Frontend {
  Q_OBJECT

 public:
  // How long the pointer stays still in full screen before it hides.
  static constexpr int kPointerHideMs = 2000;

  explicit TMainForm(QWidget* parent = nullptr);
  ~TMainForm() override;

  Emulator& emulator() { return emulator_; }
  const Machine& machine() const { return emulator_.machine(); }
  HostSession& session() { return session_; }

  // Modal loops go through these, so that tests can look at a box or a dialog without
  // blocking. The dialog runner returns the chosen file, or an empty name for Cancel.
  static std::function<void(QMessageBox&)> message_box_runner;
  static std::function<QString(QFileDialog&)> open_dialog_runner;
  // The save dialogs (snapshot, screenshot) go through this one.
  static std::function<QString(QFileDialog&)> save_dialog_runner;

  // The application's default handler: the message and a full stop, in a box captioned "Zemtar".
  void show_error(const QString& message);
  // Runs a handler, routing an IoError to the error box; the event loop goes on.
  void guarded(const std::function<void()>& handler);

  // Frontend
  void present(const ScreenBitmap& bitmap) override;
  void focus_window() override;

  // Where the picture goes: the client area below the menu bar, or all of it in full screen
  // (the menu bar then comes over it when the pointer reaches the top edge).
  QRect drawing_area() const;
  // The picture itself, in the window's device pixels.
  QRect picture_rect_device();
  // Shows the whole bitmap again, for a bitmap changed outside a draw.
  void refresh_picture();
  // How many frames present() was given, and how many paints drew the picture;
  // instrumentation for the tests.
  int presented_frames() const { return presented_frames_; }
  int picture_paints() const { return picture_paints_; }

  // The message over the picture (empty: none) and the speed in its corner (empty at 100 %),
  // where the window paints them; never in the machine's bitmap.
  static constexpr int kNoticeMs = 2000;
  // The full-screen hint, a longer sentence.
  static constexpr int kHintMs = 4000;
  const QString& notice() const { return notice_; }
  const QString& speed_corner() const { return corner_; }
  // The speed fades to a trace a moment after it changed, so that the picture's text under it
  // can be read.
  bool speed_corner_faded() const { return corner_faded_; }
  QTimer* corner_timer = nullptr;
  QRect notice_rect() const;
  QRect corner_rect() const;
  QTimer* notice_timer = nullptr;

  // View settings, as the View menu sets them.
  int zoom() const { return zoom_; }
  Aspect aspect() const { return aspect_; }
  bool fill() const { return fill_; }
  Settings& settings() { return *settings_; }

  // How a file the user chose came to be loaded; see load_user_file.
  enum class LoadHow { kOpen, kDrop, kRecent, kQuickLoad, kCommandLine };
  // Loads a tape or a snapshot the user chose, one way for every way of choosing: the file is
  // noted in Recent files unless it is a quick load, and the caption names it. A recent file
  // that is gone leaves the list. IoError when refused, and the machine, the list and the
  // caption are then as they were. A long recording opens in the ticks that follow (the mark
  // shows how far), and is noted once it plays; its refusal is said then.
  void load_user_file(const QString& path, LoadHow how);
  bool opening_recording() const { return opening_.has_value(); }
  // Sets every menu text again from its source, in the language now installed.
  void retranslate();

  // Handlers, under their design names.
  void FormCreate();
  void FormActivate();
  void FormDestroy();
  void FirstPusk();
  void TimerMainTimer();
  void ResetCPU1Click();
  void English1Click();
  void N2Click();
  void N4Click();
  void N11Click();
  void WMDropFiles(const QMimeData& data);
  void FormKeyDown(const QKeyEvent& event);
  void FormKeyUp(const QKeyEvent& event);

  // The key map the host keys go through (empty: the machine's table alone).
  const KeyMap& key_map() const { return session_.key_map(); }
  void set_key_map(const KeyMap& map);

  // ---- View › Keyboard (keyboard_actions.cpp) ----
  // "machine", "full", "user" (the user's own map, kept in the settings) or "file"; the
  // settings keep the choice once one is made. IoError when the map cannot be read.
  void choose_key_map(const QString& choice, const QString& file = {});
  const QString& key_map_choice() const { return key_map_choice_; }
  // zemtar --keymap: for this run only.
  void use_command_line_key_map(const KeyMap& map, const QString& name);
  void load_key_map_file();
  // The on-screen keyboard's remap: key now presses place, in the user's map.
  void assign_host_key(const PhysicalKey& key, int place);
  // Takes one host key off one place, in the user's map.
  void take_host_key_off(const PhysicalKey& key, int place);
  // Forgets the user's map and goes back to the machine's table.
  void reset_key_map();
  void open_keyboard();
  KeyboardWindow* keyboard_window() const { return keyboard_; }
  QMenu* keyboard_menu = nullptr;
  QAction* on_screen_keyboard_item = nullptr;
  QMenu* key_map_menu = nullptr;
  QActionGroup* key_map_group = nullptr;
  QAction* key_map_machine_item = nullptr;
  QAction* key_map_full_item = nullptr;
  QAction* key_map_user_item = nullptr;
  QAction* key_map_load_item = nullptr;

  // ---- Everyday use: file_actions.cpp, edit_actions.cpp, machine_actions.cpp ----
  // A file named on the command line: loaded as if dropped, once the program in the ROM has
  // finished starting (LoadAtStart).
  void open_after_start(const QString& path);
  // The file given at start, loaded now that the program has started.
  void load_at_start_now();
  void save_snapshot();
  void quick_save();
  void quick_load();
  // at_zoom: the picture as large as the window shows it, each pixel a square.
  void save_screenshot(bool at_zoom);
  void clear_recent_files();
  void paste_text();
  void stop_typing();
  // Percent of real time; 0 is Unlimited.
  void set_speed(int percent);
  int speed() const { return session_.pacer().speed(); }
  // Where Quick save puts the current program's snapshot.
  QString quick_save_path() const;
  // The last file loaded from outside (not a quick load); names the quick save.
  const QString& last_loaded() const { return last_loaded_; }
  const TextTyper& typist() const { return session_.typist(); }
  const KeyGate& key_gate() const { return session_.key_gate(); }
  const LoadAtStart& load_at_start() const { return session_.start_load(); }
  RecentFiles& recent_files() { return recent_; }
  // Frames run since the start, drawn or not; instrumentation for tests and measures.
  uint64_t frames_run() const { return emulator_.frames_run(); }

  QMenu* recent_files_menu = nullptr;
  QAction* clear_list_item = nullptr;
  QAction* save_snapshot_item = nullptr;
  QAction* quick_save_item = nullptr;
  QAction* quick_load_item = nullptr;
  QAction* save_screenshot_item = nullptr;
  QAction* save_screenshot_zoom_item = nullptr;
  QMenu* edit_menu = nullptr;
  QAction* paste_text_item = nullptr;
  QAction* stop_typing_item = nullptr;
  QMenu* machine_menu = nullptr;
  QMenu* speed_menu = nullptr;
  QActionGroup* speed_group = nullptr;
  QFileDialog* save_dialog = nullptr;
  // ---- Machine › Debugger… (debugger_actions.cpp) ----
  // The window opens beside this one on first use.
  // place: beside the main window (a window made again in another language keeps its place).
  void open_debugger(bool place = true);
  void place_debugger();
  // nullptr until Debugger… has been chosen.
  DebuggerWindow* debugger_window() const { return debugger_; }
  QAction* debugger_item = nullptr;

  // ---- Machine › Program editor… (program_actions.cpp) ----
  void open_program_editor();
  void place_program_editor(const QRect& debugger);
  // nullptr until Program editor… has been chosen.
  ProgramEditor* program_editor() const { return program_editor_; }
  // What the editor's Run assembled, loaded as a file the user opened; IoError when refused.
  void load_program(const AsmResult& result, const std::string& name);
  // Then runs it: out of a pause, on from a debugger's stop.
  void start_program();
  QAction* program_editor_item = nullptr;
  // The editor's margin marks the line the debugger stopped at.
  void sync_editor_pc();
  // At exit: the editor's changes not saved are saved or let go, or the exit is cancelled.
  bool may_exit_with_program();

  // ---- Machine › Rewind, File › Record… (history_actions.cpp) ----
  // Back so many seconds of machine time (as far as the history reaches); the machine runs on
  // from there, and what came after is dropped.
  void rewind_seconds(int seconds);
  // The timeline of the kept history: while it is open the machine stands, the slider shows
  // it as it was at that point; closed, it runs on from there.
  void open_timeline();
  QDialog* timeline() const { return timeline_; }
  void start_recording();
  // Writes the recording; when the file cannot be written the user is offered another name.
  // False while the recording stays unwritten (the user gave no name that could be written).
  bool stop_recording();
  // File › Play recording view-only…: a recording played with the keys ignored.
  void play_view_only();
  void play_view_only(const QString& path);
  bool view_only() const { return session_.view_only(); }
  // The mark over the picture's top left corner while a recording runs, opens or plays
  // (empty: none), painted by the window like the other messages.
  const QString& recording_mark() const { return mark_; }
  QRect mark_rect() const;
  QMenu* rewind_menu = nullptr;
  QAction* rewind_second_item = nullptr;
  QAction* rewind_five_item = nullptr;
  QAction* timeline_item = nullptr;
  QAction* record_item = nullptr;
  QAction* stop_recording_item = nullptr;
  QAction* play_view_only_item = nullptr;

  // ---- Shortcuts (shortcut_actions.cpp, shortcuts_dialog.cpp) ----
  const Shortcuts& shortcuts() const { return shortcuts_; }
  // Gives the action its chord (empty: none) and shows it in the menus; kept in the settings
  // while it is not the default. A chord another action or the key map uses is refused: the
  // conflict it would make, or none when given.
  Shortcuts::Conflict set_shortcut(Action a, const Chord& c);
  // What a shortcut's press (down) or release does; an action that does not last acts on down.
  void run_action(Action a, bool down);
  void open_shortcuts();
  QDialog* shortcuts_dialog() const { return shortcuts_dialog_; }
  // While the rewind key is held the machine goes back through its history at about real time;
  // while the fast key is held it runs at fast_speed(), and at the speed before once let go.
  bool rewinding() const { return rewinding_; }
  bool running_fast() const { return speed_before_fast_ >= 0; }
  int fast_speed() const { return fast_speed_; }
  void set_fast_speed(int percent);
  QAction* shortcuts_item = nullptr;

  // ---- Save slots (slot_actions.cpp) ----
  // Slot 0 is the quick save; 1 to 9 a snapshot with its picture, beside it in the data folder.
  QString slot_path(int slot) const;
  void save_slot(int slot);
  void load_slot(int slot);
  QMenu* save_slot_menu = nullptr;
  QMenu* load_slot_menu = nullptr;

  // ---- File › Export recording as GIF…, Capture GIF, Stop capture (gif_actions.cpp) ----
  // A recording in, a GIF out, made on a worker thread while the machine runs on.
  void export_recording_as_gif();
  bool gif_export_running() const;
  // Every frame tick of the machine from now until Stop capture (or the window's close).
  void start_gif_capture();
  void stop_gif_capture();
  bool capturing_gif() const;
  // The mark over the picture while a capture runs (the recording's mark, "GIF" added); empty
  // when there is none.
  QRect capture_mark_rect() const;
  QAction* export_gif_item = nullptr;
  QAction* capture_gif_item = nullptr;
  QAction* stop_capture_item = nullptr;

  // Components, in the order of the design.
  QTimer* TimerMain = nullptr;
  QMenuBar* MainMenu1 = nullptr;
  QMenu* N1 = nullptr;
  QAction* N2 = nullptr;
  QAction* N3 = nullptr;
  QAction* N4 = nullptr;
  // Made on the first Open.
  LvtOpenDialog* OpenDialogLvt = nullptr;
  QAction* ResetCPU1 = nullptr;
  QAction* N11 = nullptr;

  // The View menu.
  QMenu* view_menu = nullptr;
  QMenu* zoom_menu = nullptr;
  QActionGroup* zoom_group = nullptr;
  QAction* zoom_items[4] = {};  // x1 to x4
  QAction* fill_window_item = nullptr;
  QMenu* aspect_menu = nullptr;
  QActionGroup* aspect_group = nullptr;
  QAction* aspect_square_item = nullptr;
  QAction* aspect_tv_item = nullptr;
  QAction* full_screen_item = nullptr;
  QTimer* pointer_timer = nullptr;
  // View › Language: System, English, Українська, Русский, in Language's order.
  QMenu* language_menu = nullptr;
  QActionGroup* language_group = nullptr;
  QAction* language_items[4] = {};

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  // The debugger window's keys: Step and Continue by their shortcuts (shortcut_actions.cpp).
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  // Messages over the picture (notices.cpp).
  void create_notice_timer();
  void show_notice(const QString& text, int ms = kNoticeMs);
  void set_notice(const QString& text);
  void sync_pause_notice();
  void sync_speed_corner();
  QFont notice_font() const;
  QRect notice_box(const QString& text, bool corner) const;
  void paint_notices(QPainter& painter, const QRect& dirty);

  void release_held_keys();
  void centre_on_screen();
  void sync_pause_mark();
  // The menus (menus.cpp): every item's object, text and guarded handler.
  enum class ItemKind { kPlain, kCheck };
  void create_menus();
  // A menu in a menu bar or a menu; text nullptr: set by the caller, not translated.
  QMenu* add_menu(QWidget* parent, const char* name, const char* text);
  // An item at the end of menu (nullptr: placed by the caller), in group when one is given.
  QAction* add_item(QMenu* menu, const char* name, const char* text, std::function<void()> handler,
                    ItemKind kind = ItemKind::kPlain, QActionGroup* group = nullptr);
  struct MenuText {
    QPointer<QObject> target;
    const char* source;
  };
  std::vector<MenuText> menu_texts_;

  // Everyday use: the tick at the chosen speed.
  void create_save_dialog();
  void rebuild_recent_menu();
  void note_file(const QString& path, bool loaded);
  QString ask_save_name(const QString& title, const QString& suffix, const QString& filter,
                        const QString& proposed);
  void run_tick();
  // A key, a menu, the debugger or typing: back to a frame a tick at once.
  void wake_frame_clock();
  // Typing over: Stop typing disabled, and the characters no key types told.
  void typing_ended(size_t skipped);

  // The View menu's settings, and the pointer hidden in full screen.
  void create_pointer_timer();
  void apply_saved_view();
  void choose_zoom(int zoom);
  void choose_aspect(Aspect aspect);
  void choose_fill(bool fill);
  void choose_full_screen(bool on);
  // Applied at once and remembered, when it is another than the one in use.
  void choose_language(Language l);
  void language_changed();
  void set_full_screen(bool on);
  void sync_full_screen();
  // Sizes the window around a drawing area of the zoom's size.
  void fit_window_to_zoom();
  // The zooms whose window fits the screen's available area are enabled (x1 always); a zoom
  // in force that does not fit is lowered to the largest that does.
  int largest_zoom_that_fits() const;
  void sync_zoom_fit();
  void check_zoom_fit();
  void keep_on_screen();
  void remember_position();
  // The drawing area in device pixels, and the picture placed in it.
  void update_layout();
  void show_rows(const ScreenBitmap& bitmap, int first, int last);
  QRect to_logical(const QRect& device) const;
  void debugger_stopped();

  KeyMap read_key_map(const QString& choice, const QString& file) const;
  void apply_saved_key_map();
  void sync_key_map_menu();

  // The machine with its pacer, key gate, key map, typist and file given at start.
  HostSession session_;
  Emulator& emulator_;
  QString key_map_choice_ = QStringLiteral("machine");
  KeyboardWindow* keyboard_ = nullptr;
  std::unique_ptr<Settings> settings_;
  // The picture as last presented, in the window's pixel format and scaled.
  ScaledPicture picture_;
  QRect area_device_;
  QRect picture_device_;
  int presented_frames_ = 0;
  int picture_paints_ = 0;
  bool closing_ = false;

  RecentFiles recent_;
  QString last_loaded_;
  QString last_folder_;
  bool shown_once_ = false;
  QString notice_;
  QString corner_;
  bool corner_faded_ = false;
  bool pause_noticed_ = false;
  bool full_screen_hinted_ = false;

  int zoom_ = 1;
  Aspect aspect_ = Aspect::kSquare;
  bool fill_ = false;
  // Set while a resize for the zoom waits to be checked against the menu bar's real height.
  int zoom_fit_tries_ = 0;
  // Where the program itself put the window; another place at the close is the user's.
  QPoint placed_position_;
  bool position_placed_ = false;
  // The window's place and size before full screen.
  QRect normal_geometry_;
  DebuggerWindow* debugger_ = nullptr;
  ProgramEditor* program_editor_ = nullptr;
  // After a seek: the picture, the pause mark and the debugger show the machine there.
  void went_back();
  void sync_recording_items();
  QDialog* timeline_ = nullptr;
  QString recording_path_;

  struct GifExport;
  struct GifExportEnd {
    void operator()(GifExport* job) const;
  };
  void poll_gif_export(const QString& out);
  void sync_capture_items();
  std::unique_ptr<GifExport, GifExportEnd> gif_export_;
  std::unique_ptr<GifWriter> gif_writer_;
  std::unique_ptr<GifCapture> gif_capture_;
  std::optional<IoError> gif_failed_;
  QString gif_path_;
  // Playback: what plays, how it ended, and whether keys are ignored meanwhile.
  void playback_started(const QString& path);
  void sync_recording_mark();
  // A load done: the list, the caption and the playback's mark.
  void file_loaded(const QString& path, bool noted);
  // The end of a long recording's opening, as a tick tells it.
  void opening_ended(const HostSession::Frame& r);
  struct Opening {
    QString path;
    bool noted = false;
  };
  std::optional<Opening> opening_;
  // Exit with a recording that could not be written asks first; false: do not exit.
  bool may_exit_with_recording();
  QString mark_;
  QString playing_name_;
  bool was_playing_ = false;

  // Shortcuts: a press they take, and the releases of the keys pressed for them.
  bool shortcut_key_down(const QKeyEvent& event);
  bool shortcut_key_up(const QKeyEvent& event);
  void end_held_actions();
  void apply_saved_shortcuts();
  void show_shortcuts_in_menus();
  QAction* item_of(Action a) const;
  void rewind_tick();
  void rebuild_slot_menu(QMenu* menu, bool save);
  Shortcuts shortcuts_;
  // The physical keys whose press a shortcut took, and the action each started.
  std::map<uint32_t, Action> taken_keys_;
  bool rewinding_ = false;
  int speed_before_fast_ = -1;
  int fast_speed_ = FramePacer::kUnlimited;
  QDialog* shortcuts_dialog_ = nullptr;
};

}  // namespace zemtar
