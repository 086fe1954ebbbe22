// The main window: its design, the menu, the open dialog, drops, Pause, Exit and errors.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QShowEvent>
#include <QSignalSpy>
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
    QCOMPARE(form.MainMenu1->actions().size(), 2);
    QCOMPARE(form.MainMenu1->actions().front()->menu(), form.N1);
    QCOMPARE(form.MainMenu1->actions().back()->menu(), form.Machine1);
    QCOMPARE(form.N1->title(), QStringLiteral("File"));
    struct Item {
      const char* name;
      const char* text;
    };
    const Item expected[] = {
        {"N2", "Open"}, {"ResetCPU1", "Reset CPU"}, {"N11", "Pause"}, {"N3", ""}, {"N4", "Exit"}};
    const QList<QAction*> items = form.N1->actions();
    QCOMPARE(items.size(), 5);
    for (int i = 0; i < 5; ++i) {
      QCOMPARE(items[i]->objectName(), QString::fromLatin1(expected[i].name));
      QCOMPARE(items[i]->isSeparator(), i == 3);
      if (i != 3) QCOMPARE(items[i]->text(), QString::fromLatin1(expected[i].text));
    }
    QVERIFY(form.N11->isCheckable());
    for (QAction* a : form.MainMenu1->actions() + items) {
      QVERIFY2(a->shortcuts().isEmpty(), qPrintable(a->objectName()));
      QVERIFY2(!a->text().contains('&'), qPrintable(a->objectName()));
    }
    QVERIFY(!form.N1->title().contains('&'));
    QCOMPARE(form.TimerMain->objectName(), QStringLiteral("TimerMain"));
    QCOMPARE(form.OpenDialogLvt->objectName(), QStringLiteral("OpenDialogLvt"));
    QCOMPARE(form.MainMenu1->objectName(), QStringLiteral("MainMenu1"));
  }

  void window_follows_its_design() {
    TMainForm form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Zemtar"));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The offscreen platform has no frame, so the whole outer size is the client's.
    QCOMPARE(form.frameGeometry().size(), QSize(319, 272));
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
      QCOMPARE(s.title, QString::fromUtf8("Открыть файл образа ПК-ЛЬВОВ"));
      QCOMPARE(s.filters, QStringList{QStringLiteral("*.lv*;*.sav (*.lv* *.sav)")});
      QCOMPARE(s.suffix, QStringLiteral("lvt"));
      QCOMPARE(s.directory, QCoreApplication::applicationDirPath());
      QVERIFY(!s.native);
    }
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

  void drop_of_three_loads_the_first_and_a_later_open_keeps_the_caption() {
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
    QCOMPARE(form->windowTitle(), QDir::toNativeSeparators(first));
  }

  void drop_whose_load_fails_keeps_the_path_in_the_caption() {
    StartedForm form;
    QVERIFY(form.started);
    const QString missing = form.dir.filePath(QString::fromUtf8("нет такого.lvt"));
    drop(*form, {missing});
    QVERIFY(seams->boxes.empty());  // no box while the drop is being answered
    settle();
    QCOMPARE(form->windowTitle(), QDir::toNativeSeparators(missing));
    QCOMPARE(seams->boxes.size(), size_t{1});
    QCOMPARE(seams->boxes[0].text,
             QStringLiteral("File not found.\n") + QDir::toNativeSeparators(missing));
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

  void pause_stops_ticks_while_a_key_press_still_runs_a_frame() {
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

    QTest::keyPress(form.form.get(), Qt::Key_A);
    QVERIFY(m.total_cycles >= cycles + uint64_t(m.cycles_per_frame));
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

QTEST_MAIN(WindowTest)
#include "test_ui_window.moc"
