// The main window: its design, the menu, the open dialog, drops, Pause, Exit and errors.
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeView>
#include <QUrl>

#include "ui_fixture.h"

using zemtar::Machine;
using zemtar::TMainForm;
using zemtar::testing::rom_image;
using zemtar::testing::Seams;
using zemtar::testing::StartedForm;
using zemtar::testing::tape_image;
using zemtar::testing::write_file;

class WindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<Seams> seams;

  static void drop(TMainForm& form, const QStringList& paths) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
    data.setUrls(urls);
    const QPoint at = form.drawing_area().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &drop);
    QVERIFY(drop.isAccepted());
  }
  // The load of a drop runs after the drop event has returned.
  static void settle() { QCoreApplication::processEvents(); }

 private slots:
  void init() { seams = std::make_unique<Seams>(); }
  void cleanup() { seams.reset(); }

  void menu_has_its_items_in_order_without_shortcuts() {
    TMainForm form;
    // File, then the menus that came after the design: Edit, View and Machine.
    const QList<QAction*> menus = form.MainMenu1->actions();
    QCOMPARE(menus.size(), 4);
    QCOMPARE(menus[0]->menu(), form.N1);
    QCOMPARE(menus[1]->menu(), form.edit_menu);
    QCOMPARE(menus[2]->menu(), form.view_menu);
    QCOMPARE(menus[3]->menu(), form.machine_menu);
    QCOMPARE(form.N1->title(), QStringLiteral("File"));
    // The design's items keep their order; the new ones stand between them.
    struct Item {
      const char* name;
      const char* text;
    };
    const Item expected[] = {{"N2", "Open"},
                             {"RecentFiles1", "Recent files"},
                             {"", ""},
                             {"SaveSnapshot1", "Save snapshot…"},
                             {"QuickSave1", "Quick save\tSuper+F2"},
                             {"QuickLoad1", "Quick load\tSuper+F3"},
                             {"SaveSlot1", "Save to slot"},
                             {"LoadSlot1", "Load from slot"},
                             {"", ""},
                             {"SaveScreenshot1", "Save screenshot…\tSuper+F12"},
                             {"SaveScreenshotZoom1", "Save screenshot at zoom…"},
                             {"", ""},
                             {"Record1", "Record…"},
                             {"StopRecording1", "Stop recording"},
                             {"PlayViewOnly1", "Play recording view-only…"},
                             {"", ""},
                             {"ExportGif1", "Export recording as GIF…"},
                             {"CaptureGif1", "Capture GIF"},
                             {"StopCapture1", "Stop capture"},
                             {"", ""},
                             {"ResetCPU1", "Reset CPU\tSuper+R"},
                             {"N11", "Pause\tPause"},
                             {"N3", ""},
                             {"N4", "Exit"}};
    const QList<QAction*> items = form.N1->actions();
    QCOMPARE(items.size(), int(std::size(expected)));
    for (int i = 0; i < items.size(); ++i) {
      const QString name =
          items[i]->menu() ? items[i]->menu()->objectName() : items[i]->objectName();
      const QString text = QString::fromUtf8(expected[i].text);
      QCOMPARE(items[i]->isSeparator(), text.isEmpty());
      if (!text.isEmpty()) {
        QCOMPARE(name, QString::fromLatin1(expected[i].name));
        QCOMPARE(items[i]->text(), text);
      }
    }
    QCOMPARE(items[22], form.N3);
    QVERIFY(form.N11->isCheckable());
    QList<QAction*> all = menus;
    for (QMenu* m : form.MainMenu1->findChildren<QMenu*>()) all += m->actions();
    for (QAction* a : all) {
      QVERIFY2(a->shortcuts().isEmpty(), qPrintable(a->objectName()));
      QVERIFY2(!a->text().contains('&'), qPrintable(a->objectName()));
    }
    QVERIFY(!form.N1->title().contains('&'));
    QCOMPARE(form.TimerMain->objectName(), QStringLiteral("TimerMain"));
    // Made on the first Open, so that starting reads no folder.
    QVERIFY(form.OpenDialogLvt == nullptr);
    QCOMPARE(form.MainMenu1->objectName(), QStringLiteral("MainMenu1"));
  }

  void window_follows_its_design() {
    zemtar::testing::forget_settings();
    TMainForm form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Zemtar"));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Not the designed outer 319 x 272, which leaves fewer than 256 rows below the menu bar:
    // the window is sized around a 256 x 256 drawing area.
    QTRY_COMPARE(form.drawing_area().size(), QSize(256, 256));
    QCOMPARE(form.font().family(), QStringLiteral("Tahoma"));
    QCOMPARE(form.font().pointSize(), 8);
    QCOMPARE(form.palette().color(QPalette::Window), form.palette().color(QPalette::Button));
    QVERIFY(form.TimerMain->isSingleShot() == false);
    QCOMPARE(form.TimerMain->interval(), 20);
    QCOMPARE(form.TimerMain->timerType(), Qt::PreciseTimer);
    // Nothing but the menu bar inside the window.
    for (QWidget* child : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (!child->isWindow() && child->isVisible()) QCOMPARE(child, form.MainMenu1);
    const QRect area = form.drawing_area();
    QCOMPARE(area.top(), form.MainMenu1->geometry().bottom() + 1);
    QCOMPARE(area.bottom(), form.rect().bottom());
    QCOMPARE(area.width(), form.width());
    // Centred on the screen.
    const QRect avail = form.screen()->availableGeometry();
    QVERIFY(qAbs(form.frameGeometry().center().x() - avail.center().x()) <= 1);
    QVERIFY(qAbs(form.frameGeometry().center().y() - avail.center().y()) <= 1);
  }

  // Issue 2's smoke test, with the mend: after the one error the frame timer runs anyway.
  void missing_rom_shows_one_error_and_the_timer_still_runs() {
    QTemporaryDir dir;
    TMainForm form;
    form.emulator().set_rom_path(QFile::encodeName(dir.filePath("bios.dat")).toStdString());
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(form.windowTitle(), QStringLiteral("Zemtar"));
    QCOMPARE(seams->boxes.size(), size_t{1});
    QCOMPARE(seams->boxes[0].title, QStringLiteral("Zemtar"));
    // The message, then the file's path on a line of its own.
    QCOMPARE(seams->boxes[0].text, QStringLiteral("File not found.\n") +
                                       QDir::toNativeSeparators(dir.filePath("bios.dat")));
    QCOMPARE(seams->boxes[0].icon, QMessageBox::Critical);
    QVERIFY(form.TimerMain->isActive());
    QVERIFY(form.machine().screen_bitmap != nullptr);

    // A second activation does not retry; with the file in place, Reset CPU starts it.
    form.FormActivate();
    QCOMPARE(seams->boxes.size(), size_t{1});
    write_file(dir.filePath("bios.dat"), rom_image(QByteArray("\xAA\x55", 2)));
    form.ResetCPU1->trigger();
    QCOMPARE(seams->boxes.size(), size_t{1});
    QCOMPARE(form.machine().ram[zemtar::layout::kRomStart], 0xAA);
    const uint64_t cycles = form.machine().total_cycles;
    QTRY_VERIFY(form.machine().total_cycles > cycles);
  }

  void first_showing_starts_the_machine_without_activation() {
    QTemporaryDir dir;
    TMainForm form;
    form.emulator().set_rom_path(
        QFile::encodeName(write_file(dir.filePath("bios.dat"), rom_image())).toStdString());
    // Some window managers (or none) never activate a new window: the showing
    // alone, with no activation, must start it.
    QShowEvent shown;
    QCoreApplication::sendEvent(&form, &shown);
    QTRY_VERIFY(form.TimerMain->isActive());
    QVERIFY(!form.machine().first_activation);
    QVERIFY(seams->boxes.empty());
    // The activation that may follow does not start it again.
    const uint64_t cycles_before = form.machine().total_cycles;
    form.FormActivate();
    QCOMPARE(form.machine().total_cycles, cycles_before);
  }

  void open_dialog_is_set_up_before_every_showing() {
    StartedForm form;
    QVERIFY(form.started);
    struct Seen {
      QString title, directory, suffix;
      QStringList filters;
      bool native;
    };
    std::vector<Seen> seen;
    seams->on_dialog = [&](QFileDialog& d) {
      seen.push_back({d.windowTitle(), d.directory().absolutePath(), d.defaultSuffix(),
                      d.nameFilters(), !d.testOption(QFileDialog::DontUseNativeDialog)});
      d.setDirectory(QDir::rootPath());  // the user wanders off
    };
    form->N2->trigger();
    form->N2->trigger();
    QCOMPARE(seams->dialogs_shown, 2);
    for (const Seen& s : seen) {
      QCOMPARE(s.title, QStringLiteral("Open a PK-01 Lvov file"));
      QCOMPARE(s.filters,
               QStringList{QStringLiteral(
                   "Tapes, snapshots, recordings and programs (*.lvt *.sav *.lvr *.a80 *.asm)")});
      QCOMPARE(s.suffix, QStringLiteral("lvt"));
      // Nothing opened yet: the program's folder; wandering off without a choice is no use.
      QCOMPARE(s.directory, QCoreApplication::applicationDirPath());
      QVERIFY(!s.native);
    }
  }

  // File › Open starts where the last file was opened; the program's folder stays among the
  // places; closed, the kept dialog watches no folder.
  void open_dialog_starts_in_the_last_folder_used() {
    StartedForm form;
    QVERIFY(form.started);
    QTemporaryDir dir;
    const QString tape = write_file(dir.filePath("t.lvt"), tape_image(0x8000, 0x76));
    seams->dialog_answer = tape;
    form->N2->trigger();
    QString folder;
    QList<QUrl> places;
    bool watching = false;
    seams->dialog_answer.clear();
    seams->on_dialog = [&](QFileDialog& d) {
      folder = d.directory().absolutePath();
      places = d.sidebarUrls();
      watching =
          !d.findChild<QFileSystemModel*>()->testOption(QFileSystemModel::DontWatchForChanges);
    };
    form->N2->trigger();
    QCOMPARE(folder, QFileInfo(tape).absolutePath());
    QVERIFY(places.contains(QUrl::fromLocalFile(QCoreApplication::applicationDirPath())));
    QVERIFY(watching);
    auto* dialog = form->findChild<zemtar::LvtOpenDialog*>();
    QVERIFY(dialog);
    dialog->reject();
    QVERIFY(
        dialog->findChild<QFileSystemModel*>()->testOption(QFileSystemModel::DontWatchForChanges));
  }

  // The save dialogs show dates and sizes whole too, in the interface's locale.
  void save_dialog_columns_show_dates_whole() {
    StartedForm form;
    QVERIFY(form.started);
    QTemporaryDir dir;
    write_file(dir.filePath("kept.sav"), QByteArray(749, 'x'));
    QStringList cut;
    bool seen = false;
    seams->on_save_dialog = [&](QFileDialog& d) {
      d.setDirectory(dir.path());
      d.setViewMode(QFileDialog::Detail);
      d.show();
      if (!QTest::qWaitForWindowExposed(&d)) return;
      auto* view = d.findChild<QTreeView*>(QStringLiteral("treeView"));
      if (!view) return;
      QTRY_VERIFY(view->model()->rowCount(view->rootIndex()) >= 1);
      auto* cells = qobject_cast<zemtar::LocaleColumnsDelegate*>(view->itemDelegateForColumn(3));
      seen = cells != nullptr;
      const QFontMetrics fm(view->font());
      for (const int column : {1, 3}) {
        const QModelIndex at = view->model()->index(0, column, view->rootIndex());
        const QString text = cells ? cells->text(at) : at.data().toString();
        if (fm.horizontalAdvance(text) >= view->header()->sectionSize(column)) cut << text;
      }
      d.hide();
    };
    form->save_snapshot_item->trigger();
    QVERIFY(seen);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(", ")));
  }

  // The detail view shows every size and date whole, and the name column has room.
  void open_dialog_columns_show_sizes_and_dates_whole() {
    QTemporaryDir dir;
    write_file(dir.filePath("a.lvt"), QByteArray(749, 'x'));
    write_file(dir.filePath("big.sav"), QByteArray(82205, 'y'));
    zemtar::LvtOpenDialog dialog(nullptr, dir.path());
    dialog.prepare(dir.path());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    QVERIFY(view);
    const auto* model = view->model();
    QTRY_COMPARE(model->rowCount(view->rootIndex()), 2);
    auto* columns = qobject_cast<zemtar::LocaleColumnsDelegate*>(view->itemDelegateForColumn(1));
    QVERIFY(columns);
    const QFontMetrics fm(view->font());
    for (int row = 0; row < 2; ++row)
      for (const int column : {1, 3}) {
        const QString text = columns->text(model->index(row, column, view->rootIndex()));
        QVERIFY2(fm.horizontalAdvance(text) < view->header()->sectionSize(column),
                 qPrintable(text));
      }
    QVERIFY(view->header()->sectionSize(0) >= 20 * fm.averageCharWidth());
    // All four columns in sight, without scrolling.
    int total = 0;
    for (int c = 0; c < 4; ++c) total += view->header()->sectionSize(c);
    QVERIFY2(total <= view->viewport()->width(),
             qPrintable(QStringLiteral("%1 > %2").arg(total).arg(view->viewport()->width())));
  }

  // The real dialog, with names typed into its file-name field and Enter pressed: a name
  // without a suffix is the file of that name where there is one, else the name with .lvt.
  void typed_names_open_the_file_meant_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("loaded");  // the byte at 0x9000 after it, -1: "File not found"
    QTest::newRow("existing, no suffix") << "game" << 0x11;
    QTest::newRow("suffix added") << "other" << 0x22;
    QTest::newRow("both there: as typed") << "both" << 0x33;
    QTest::newRow("with its suffix") << "both.lvt" << 0x44;
    QTest::newRow("neither there") << "none" << -1;
  }
  void typed_names_open_the_file_meant() {
    QFETCH(QString, typed);
    QFETCH(int, loaded);
    StartedForm form;
    QVERIFY(form.started);
    const QString folder = form.dir.filePath("images");
    write_file(folder + "/game", tape_image(0x9000, 0x11));
    write_file(folder + "/other.lvt", tape_image(0x9000, 0x22));
    write_file(folder + "/both", tape_image(0x9000, 0x33));
    write_file(folder + "/both.lvt", tape_image(0x9000, 0x44));
    TMainForm::open_dialog_runner = [](QFileDialog& d) {
      if (d.exec() == QDialog::Accepted) return d.selectedFiles().value(0);
      return QString();
    };
    bool typed_in = false;
    // The dialog lists folders and fills its completer from a model loaded in another thread;
    // whatever arrives after a name is typed can select another file, replace the name or
    // open the completer's list over the dialog. So the user goes to the folder, waits for it
    // to be listed, types the name and presses Return once the Open button takes it.
    bool listed = false;
    QTimer typist;
    typist.setInterval(20);
    QObject::connect(&typist, &QTimer::timeout, form.form.get(), [&] {
      QFileDialog* d = form->OpenDialogLvt;
      if (!d || !d->isVisible()) return;
      auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
      auto* box = d->findChild<QDialogButtonBox*>("buttonBox");
      auto* model = d->findChild<QFileSystemModel*>();
      QPushButton* open = box ? box->button(QDialogButtonBox::Open) : nullptr;
      if (!edit || !open || !model) {
        typist.stop();
        return d->reject();
      }
      if (d->directory().absolutePath() != folder) {
        QObject::connect(model, &QFileSystemModel::directoryLoaded, d,
                         [&](const QString& path) { listed = listed || path == folder; });
        d->setDirectory(folder);
        return;
      }
      if (!listed) return;
      if (!typed_in) {
        edit->setFocus();
        QTest::keyClicks(edit, typed);
        typed_in = true;
        return;
      }
      if (!open->isEnabled()) return;
      typist.stop();
      if (QCompleter* c = edit->completer(); c && c->popup()) c->popup()->hide();
      QTest::keyClick(edit, Qt::Key_Return);
    });
    typist.start();
    // A dialog that did not take the Return fails the row instead of hanging the run.
    QTimer::singleShot(10000, form.form.get(), [&] {
      if (form->OpenDialogLvt && form->OpenDialogLvt->isVisible()) form->OpenDialogLvt->reject();
    });
    form->N2->trigger();
    QVERIFY(typed_in);
    QVERIFY(!form->OpenDialogLvt->isVisible());
    if (loaded < 0) {
      QCOMPARE(seams->boxes.size(), size_t{1});
      QCOMPARE(seams->boxes[0].text, "File not found.\n" + folder + "/none.lvt");
      QCOMPARE(form->machine().ram[0x9000], 0);
    } else {
      QVERIFY(seams->boxes.empty());
      QCOMPARE(int(form->machine().ram[0x9000]), loaded);
    }
  }

  // Read-only: no New Folder, Rename or Delete. Made only on the first Open. Qt's own state
  // file for the dialog is not written when it closes, nor when the window goes.
  void open_dialog_is_read_only_and_leaves_no_state_file() {
    zemtar::testing::forget_settings();
    {
      StartedForm form;
      QVERIFY(form.started);
      QVERIFY(form->OpenDialogLvt == nullptr);
      TMainForm::open_dialog_runner = [](QFileDialog& d) {
        QTimer::singleShot(50, &d, [&d] { d.reject(); });
        d.exec();
        return QString();
      };
      form->N2->trigger();
      QVERIFY(form->OpenDialogLvt != nullptr);
      QCOMPARE(form->OpenDialogLvt->objectName(), QStringLiteral("OpenDialogLvt"));
      QVERIFY(form->OpenDialogLvt->testOption(QFileDialog::ReadOnly));
      auto* new_folder = form->OpenDialogLvt->findChild<QWidget*>("newFolderButton");
      QVERIFY(new_folder && !new_folder->isEnabled());
      form->N2->trigger();
    }
    QCOMPARE(zemtar::testing::files_in_config_home(), QStringList());
  }

  void cancelling_the_dialog_changes_nothing() {
    StartedForm form;
    QVERIFY(form.started);
    form->TimerMain->stop();  // hold the machine still to compare it
    const uint64_t cycles = form->machine().total_cycles;
    const int32_t pc = form->machine().PC;
    const int frames = form->presented_frames();
    seams->dialog_answer.clear();
    form->N2->trigger();
    QCOMPARE(seams->dialogs_shown, 1);
    QCOMPARE(form->machine().total_cycles, cycles);
    QCOMPARE(form->machine().PC, pc);
    QCOMPARE(form->presented_frames(), frames);
    QCOMPARE(form->windowTitle(), QStringLiteral("Zemtar"));
    QVERIFY(seams->boxes.empty());
  }

  // The real dialog, closed from a timer: the frame timer ticks behind it.
  void machine_keeps_running_while_the_dialog_is_open() {
    StartedForm form;
    QVERIFY(form.started);
    TMainForm::open_dialog_runner = [](QFileDialog& d) {
      if (d.exec() == QDialog::Accepted) return d.selectedFiles().value(0);
      return QString();
    };
    int frames_while_open = -1;
    const int before = form->presented_frames();
    QTimer::singleShot(300, form.form.get(), [&] {
      frames_while_open = form->presented_frames() - before;
      form->OpenDialogLvt->reject();
    });
    form->N2->trigger();
    QVERIFY(frames_while_open >= 5);
    QVERIFY(seams->boxes.empty());
  }

  void drop_of_three_loads_the_first_and_a_later_open_names_its_file() {
    StartedForm form;
    QVERIFY(form.started);
    // A Cyrillic folder and a path longer than 256 characters.
    const QString folder =
        form.dir.filePath(QString::fromUtf8("Образы Львова/") + QString(230, QLatin1Char('x')));
    const QString first =
        write_file(folder + QString::fromUtf8("/игра.lvt"), tape_image(0x9000, 0xA5));
    const QString second = write_file(form.dir.filePath("second.lvt"), tape_image(0x9000, 0x5A));
    const QString third = write_file(form.dir.filePath("third.lvt"), tape_image(0x9000, 0x33));
    QVERIFY(!first.isEmpty() && !second.isEmpty() && !third.isEmpty());
    QVERIFY(first.size() > 256);

    drop(*form, {first, second, third});
    QCOMPARE(form->machine().ram[0x9000], 0x00);  // not from inside the drop event
    settle();
    QVERIFY(seams->boxes.empty());
    QCOMPARE(form->windowTitle(), QDir::toNativeSeparators(first));
    QCOMPARE(form->machine().ram[0x9000], 0xA5);

    seams->dialog_answer = second;
    form->N2->trigger();
    QVERIFY(seams->boxes.empty());
    QCOMPARE(form->machine().ram[0x9000], 0x5A);
    QCOMPARE(form->windowTitle(), QDir::toNativeSeparators(second));
  }

  // Every way of loading names the loaded file in the caption, and a refused file of each
  // way leaves the caption naming the file before it.
  void every_load_names_its_file_in_the_caption() {
    StartedForm form;
    QVERIFY(form.started);
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString first = write_file(form.dir.filePath("first.lvt"), tape_image(0x9000, 0x11));
    const QString bad = write_file(form.dir.filePath("bad.lvt"), "not a tape");
    struct Row {
      const char* how;
      std::function<void(const QString&)> load;
    };
    const std::vector<Row> rows = {
        {"Open",
         [&](const QString& f) {
           seams->dialog_answer = f;
           form->N2->trigger();
         }},
        {"Drop",
         [&](const QString& f) {
           drop(*form, {f});
           settle();
         }},
        {"Recent files",
         [&](const QString& f) {
           form->recent_files().add(f);
           form->recent_files_menu->aboutToShow();
           form->recent_files_menu->actions().front()->trigger();
         }},
        {"Quick load",
         [&](const QString& f) {
           // The quick save of the program last loaded (first.lvt) is the file.
           QFile::remove(data + "/first.sav");
           QVERIFY(QFile::copy(f, data + "/first.sav"));
           form->quick_load_item->trigger();
         }},
        {"Command line",
         [&](const QString& f) { form->load_user_file(f, TMainForm::LoadHow::kCommandLine); }},
    };
    for (const Row& row : rows) {
      seams->boxes.clear();
      form->load_user_file(first, TMainForm::LoadHow::kOpen);
      QDir().mkpath(data);
      const QString good = write_file(form.dir.filePath(QStringLiteral("%1.lvt").arg(row.how)),
                                      tape_image(0x9000, 0x22));
      const QString expected = row.how == QStringLiteral("Quick load") ? data + "/first.sav" : good;
      row.load(good);
      QVERIFY2(seams->boxes.empty(), row.how);
      QCOMPARE(form->machine().ram[0x9000], 0x22);
      QVERIFY2(form->windowTitle() == QDir::toNativeSeparators(expected),
               qPrintable(QString(row.how) + ": " + form->windowTitle()));
      if (row.how == QStringLiteral("Command line")) continue;  // refusals: see command_lines
      row.load(bad);
      QVERIFY2(seams->boxes.size() == 1, row.how);
      QVERIFY2(form->windowTitle() == QDir::toNativeSeparators(expected),
               qPrintable(QString(row.how) + " refused: " + form->windowTitle()));
    }
  }

  // The caption names the file the machine took: a refused drop leaves it as it was, be it
  // "Zemtar" or the file dropped before.
  void drop_whose_load_fails_leaves_the_caption_as_it_was() {
    StartedForm form;
    QVERIFY(form.started);
    const QString missing = form.dir.filePath(QString::fromUtf8("нет такого.lvt"));
    const QString good = write_file(form.dir.filePath("good.lvt"), tape_image(0x9000, 0xA5));
    const QString foreign = write_file(form.dir.filePath("letter.lvt"), "Hello, world");
    drop(*form, {missing});
    QVERIFY(seams->boxes.empty());  // no box while the drop is being answered
    settle();
    QCOMPARE(form->windowTitle(), QStringLiteral("Zemtar"));
    QCOMPARE(seams->boxes.size(), size_t{1});
    QCOMPARE(seams->boxes[0].text, "File not found.\n" + QDir::toNativeSeparators(missing));

    drop(*form, {good});
    settle();
    QCOMPARE(form->windowTitle(), QDir::toNativeSeparators(good));
    drop(*form, {foreign});
    settle();
    QCOMPARE(seams->boxes.size(), size_t{2});
    QCOMPARE(seams->boxes[1].text,
             "Not a tape image or snapshot.\n" + QDir::toNativeSeparators(foreign));
    QCOMPARE(form->windowTitle(), QDir::toNativeSeparators(good));
    QCOMPARE(form->machine().ram[0x9000], 0xA5);
  }

  void drop_of_something_not_a_local_file_is_refused() {
    StartedForm form;
    QVERIFY(form.started);
    QMimeData data;
    data.setUrls({QUrl(QStringLiteral("https://example.org/a.lvt"))});
    QDragEnterEvent enter(QPoint(10, 40), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.form.get(), &enter);
    QVERIFY(!enter.isAccepted());
    QCOMPARE(form->windowTitle(), QStringLiteral("Zemtar"));
  }

  void load_error_shows_one_box_and_the_machine_keeps_running() {
    StartedForm form;
    QVERIFY(form.started);
    seams->dialog_answer = form.dir.filePath("missing.lvt");
    form->N2->trigger();
    QCOMPARE(seams->boxes.size(), size_t{1});
    QCOMPARE(seams->boxes[0].title, QStringLiteral("Zemtar"));
    QCOMPARE(seams->boxes[0].text, QStringLiteral("File not found.\n") +
                                       QDir::toNativeSeparators(form.dir.filePath("missing.lvt")));
    QCOMPARE(seams->boxes[0].icon, QMessageBox::Critical);
    QVERIFY(form->TimerMain->isActive());
    const uint64_t cycles = form->machine().total_cycles;
    const int frames = form->presented_frames();
    QTRY_VERIFY(form->machine().total_cycles > cycles && form->presented_frames() > frames);
  }

  void pause_stops_ticks_and_key_presses_run_no_frame() {
    StartedForm form;
    QVERIFY(form.started);
    Machine& m = form->emulator().machine_for_testing();
    form->N11->trigger();
    QVERIFY(m.paused);
    QVERIFY(form->N11->isChecked());
    const uint64_t cycles = m.total_cycles;
    const int frames = form->presented_frames();
    QTest::qWait(150);
    QCOMPARE(m.total_cycles, cycles);
    QCOMPARE(form->presented_frames(), frames);

    // A real pause: the key reaches the matrix, and the machine stays where it is.
    const zemtar::Registers regs = form->emulator().registers();
    QTest::keyPress(form.form.get(), Qt::Key_A);
    QCOMPARE(m.total_cycles, cycles);
    QCOMPARE(form->emulator().registers().pc, regs.pc);
    QCOMPARE(m.key_matrix[6], uint8_t(1 << 4));
    QCOMPARE(form->presented_frames(), frames);
    QTest::keyRelease(form.form.get(), Qt::Key_A);

    form->N11->trigger();
    QVERIFY(!m.paused);
    QVERIFY(!form->N11->isChecked());
    QTRY_VERIFY(form->presented_frames() > frames);

    // A reset clears paused, and the check mark goes with it.
    form->N11->trigger();
    form->ResetCPU1->trigger();
    QVERIFY(!m.paused);
    QVERIFY(!form->N11->isChecked());
  }

  void exit_releases_the_bitmap_and_nothing_draws_after_it() {
    StartedForm form;
    QVERIFY(form.started);
    QTRY_VERIFY(form->presented_frames() > 0);
    form->N4->trigger();
    QVERIFY(form->machine().screen_bitmap == nullptr);
    QVERIFY(!form->TimerMain->isActive());
    QVERIFY(!form->isVisible());
    const int frames = form->presented_frames();
    const uint64_t cycles = form->machine().total_cycles;
    QTest::qWait(150);
    QCOMPARE(form->presented_frames(), frames);
    QCOMPARE(form->machine().total_cycles, cycles);
    // A paint from the window system finds no bitmap and draws none.
    QVERIFY(!form->grab().isNull());
  }

  void close_box_ends_the_frame_loop() {
    StartedForm form;
    QVERIFY(form.started);
    QVERIFY(form->close());
    QVERIFY(!form->TimerMain->isActive());
  }
};

ZEMTAR_UI_TEST_MAIN(WindowTest)
#include "test_ui_window.moc"
