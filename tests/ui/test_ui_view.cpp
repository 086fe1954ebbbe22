// The View menu: its items, full screen, and the settings that keep the choices.
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>

#include "ui_fixture.h"

using zemtar::Aspect;
using zemtar::TMainForm;
using zemtar::testing::files_in_config_home;
using zemtar::testing::forget_settings;
using zemtar::testing::Seams;
using zemtar::testing::StartedForm;

// Drives the main form through its menu actions and sent events, then checks its state, its
// geometry and the settings file on disk. Before each test, and each data row, init forgets the
// stored settings and makes new Seams, whose boxes list lets a test assert what the user was told.
// Tests of what is kept start one form after another, each in a block of its own, so that the
// earlier one is destroyed before the next reads the settings.
class ViewTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<Seams> seams;

  // The file need not exist: some tests ask for the path first, to put something there before a
  // form starts.
  static QString settings_file() { return zemtar::Settings().file_name(); }
  // sendEvent delivers the move before it returns, so callers can check the menu bar or the cursor
  // on the next line without waiting. The position is in the form's own coordinates.
  static void move_pointer(TMainForm& form, QPoint at) {
    QMouseEvent e(QEvent::MouseMove, at, form.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(&form, &e);
  }

 private slots:
  void init() {
    forget_settings();
    seams = std::make_unique<Seams>();
  }
  // Runs after a failed test too. The forms are locals of the tests, so they are gone before the
  // seams are.
  void cleanup() { seams.reset(); }

  void view_menu_has_its_items_without_shortcuts() {
    // The form is not started: its constructor already builds the menus, and nothing else is
    // looked at here.
    TMainForm form;
    QStringList texts;
    for (QAction* a : form.view_menu->actions()) texts << (a->isSeparator() ? "-" : a->text());
    // Qt shows what follows the tab in the shortcut column, but it is still only text. The action
    // has no key sequence, which is why the check for empty shortcuts below holds for this item
    // too.
    QCOMPARE(texts, (QStringList{"Zoom", "Fill window", "Aspect", "-", "Full screen\tSuper+F11",
                                 "-", "Keyboard", "Language"}));
    QStringList zooms;
    for (QAction* a : form.zoom_menu->actions()) zooms << a->text();
    QCOMPARE(zooms, (QStringList{QString::fromUtf8("×1"), QString::fromUtf8("×2"),
                                 QString::fromUtf8("×3"), QString::fromUtf8("×4")}));
    QCOMPARE(form.aspect_square_item->text(), QStringLiteral("Square pixels"));
    QCOMPARE(form.aspect_tv_item->text(), QStringLiteral("TV (4:3)"));
    QVERIFY(form.zoom_group->isExclusive() && form.aspect_group->isExclusive());
    QList<QAction*> all =
        form.view_menu->actions() + form.zoom_menu->actions() + form.aspect_menu->actions();
    for (QAction* a : all) {
      QVERIFY2(a->shortcuts().isEmpty(), qPrintable(a->text()));
      // An ampersand would make the next letter a mnemonic, which is one more way for a key to
      // reach the menu.
      QVERIFY2(!a->text().contains('&'), qPrintable(a->text()));
      if (!a->isSeparator() && !a->menu()) QVERIFY2(a->isCheckable(), qPrintable(a->text()));
    }
    QCOMPARE(form.pointer_timer->interval(), 2000);
  }

  // A user who changes nothing gets no file; each change is kept for the next start.
  void settings_are_written_only_on_a_change_and_come_back() {
    QPoint moved;
    {
      StartedForm form;
      QVERIFY(form.started);
      form->ResetCPU1->trigger();
      form->N11->trigger();
      form->N11->trigger();
      form->zoom_items[0]->trigger();  // the zoom it has already
      form->aspect_square_item->trigger();
      QVERIFY(form->close());
      // Looked at after close, so that a write made while closing would be caught as well.
      QCOMPARE(files_in_config_home(), QStringList());
    }
    {
      StartedForm form;
      QVERIFY(form.started);
      form->zoom_items[2]->trigger();
      // The file is there right after the first change, with the form still open; saving does not
      // wait for close.
      QCOMPARE(files_in_config_home(), QStringList{settings_file()});
      form->aspect_tv_item->trigger();
      form->fill_window_item->trigger();
      // Zoom 3 gives 256 * 3 = 768 lines, and 4:3 widens that to 768 * 4 / 3 = 1024. Turning on
      // Fill window leaves the size alone.
      QTRY_COMPARE(form->drawing_area().size(), QSize(1024, 768));
      moved = form->pos() + QPoint(17, 11);
      form->move(moved);
      QVERIFY(form->close());
    }
    {
      StartedForm form;
      QVERIFY(form.started);
      QCOMPARE(form->zoom(), 3);
      QVERIFY(form->zoom_items[2]->isChecked());
      QCOMPARE(form->aspect(), Aspect::kTv);
      QVERIFY(form->aspect_tv_item->isChecked());
      QVERIFY(form->fill() && form->fill_window_item->isChecked());
      QTRY_COMPARE(form->drawing_area().size(), QSize(1024, 768));
      QCOMPARE(form->pos(), moved);
      // Nothing changed this time: the file is as it was.
      const QDateTime written = QFileInfo(settings_file()).lastModified();
      // Lets the clock move on, so that a rewrite by close would get a later time; without the
      // pause it could carry the same one and go unseen.
      QTest::qWait(20);
      QVERIFY(form->close());
      QCOMPARE(QFileInfo(settings_file()).lastModified(), written);
    }
  }

  // The store itself refuses a value it holds, whatever its callers check first.
  void the_store_writes_only_a_value_it_does_not_hold() {
    forget_settings();
    zemtar::Settings s;
    QVERIFY(s.set(QStringLiteral("view/zoom"), 2));
    QCOMPARE(files_in_config_home(), QStringList{settings_file()});
    // The file goes while the store lives on. The refused calls below must not bring it back,
    // which shows that the store compares with the value it holds and not with the disk.
    QVERIFY(QFile::remove(settings_file()));
    QVERIFY(!s.set(QStringLiteral("view/zoom"), 2));
    QVERIFY(!s.set(QStringLiteral("view/zoom"), QStringLiteral("2")));  // as the file gives it
    QVERIFY(!s.remove(QStringLiteral("view/aspect")));
    QCOMPARE(files_in_config_home(), QStringList());
    // A value that differs is written, and the missing file is made again.
    QVERIFY(s.set(QStringLiteral("view/zoom"), 3));
    QCOMPARE(files_in_config_home(), QStringList{settings_file()});
    // The first removal finds the key and reports a change; the second finds nothing to remove.
    QVERIFY(s.remove(QStringLiteral("view/zoom")));
    QVERIFY(!s.remove(QStringLiteral("view/zoom")));
  }

  // A change that cannot be written is kept for the run and said once, not at every change.
  void a_change_that_cannot_be_written_is_said_once() {
    forget_settings();
    // A file where the settings folder would be: no folder can be made there, not even by root.
    const QString in_the_way = zemtar::testing::config_home() + QStringLiteral("/Zemtar");
    QVERIFY(!zemtar::testing::write_file(in_the_way, "not a folder").isEmpty());
    {
      StartedForm form;
      QVERIFY(form.started);
      QVERIFY(seams->boxes.empty());
      form->zoom_items[1]->trigger();
      // The zoom takes effect although saving it failed.
      QCOMPARE(form->zoom(), 2);
      QCOMPARE(seams->boxes.size(), size_t{1});
      QCOMPARE(seams->boxes[0].text,
               QStringLiteral("The settings could not be saved; changes are kept until the "
                              "program ends.\n") +
                   settings_file());
      form->aspect_tv_item->trigger();
      form->zoom_items[0]->trigger();
      // Two more changes have failed to be saved by now, and the count is still one.
      QCOMPARE(seams->boxes.size(), size_t{1});
      QCOMPARE(form->aspect(), Aspect::kTv);
      QVERIFY(form->close());
    }
    QVERIFY(QFile::remove(in_the_way));
  }

  void a_corrupt_or_unreadable_settings_file_gives_the_defaults_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("readable");
    // The length is passed because the data begins with a zero byte, at which a plain C string
    // would end.
    QTest::newRow("binary garbage")
        << QByteArray("\x00\xFF\xFE[view\x01]\nzoom=\x80\x81", 17) << true;
    QTest::newRow("values out of range") << QByteArray(
                                                "[view]\nzoom=9\naspect=round\nfill=maybe\n"
                                                "full_screen=2\n[window]\nposition=nowhere\n")
                                         << true;
    QTest::newRow("unreadable") << QByteArray("[view]\nzoom=3\n") << false;
  }
  void a_corrupt_or_unreadable_settings_file_gives_the_defaults() {
    QFETCH(QByteArray, content);
    QFETCH(bool, readable);
    const QString file = settings_file();
    QVERIFY(!zemtar::testing::write_file(file, content).isEmpty());
    if (!readable) QFile::setPermissions(file, QFileDevice::WriteOwner);
    // Root can read a file whatever its permission bits say, so the row is skipped when the open
    // succeeds.
    if (!readable && QFile(file).open(QIODevice::ReadOnly)) QSKIP("running as root reads it");
    StartedForm form;
    QVERIFY(form.started);
    QVERIFY(seams->boxes.empty());
    QCOMPARE(form->zoom(), 1);
    QCOMPARE(form->aspect(), Aspect::kSquare);
    QVERIFY(!form->fill());
    QVERIFY(!form->isFullScreen());
    QCOMPARE(form->drawing_area().size(), QSize(256, 256));
    // Makes the file readable again after the row that took the permission away.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  }

  // Qt's reader would block on a FIFO for ever; a device or a folder is not ours to replace.
  void a_settings_file_that_is_not_a_file_is_as_if_there_were_none() {
    enum Kind { kFifo, kFolder, kDevice };
    for (const Kind kind : {kFifo, kFolder, kDevice}) {
      forget_settings();
      const QString file = settings_file();
      // Neither mkfifo, mkdir nor mknod makes missing parent folders.
      QDir().mkpath(QFileInfo(file).absolutePath());
      const QByteArray name = QFile::encodeName(file);
      if (kind == kFifo) QVERIFY(mkfifo(name.constData(), 0644) == 0);
      if (kind == kFolder) QVERIFY(QDir().mkdir(file));
      // The user is tested first, so mknod is tried only as root. If it is refused even then, this
      // kind is skipped.
      if (kind == kDevice &&
          (geteuid() != 0 || mknod(name.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0))
        continue;  // a device node needs root
      {
        StartedForm form;
        QVERIFY(form.started);
        QVERIFY(seams->boxes.empty());
        QCOMPARE(form->zoom(), 1);
        form->zoom_items[1]->trigger();  // a change, which would write the file
        QCOMPARE(form->zoom(), 2);
        QVERIFY(form->close());
      }
      // Checked again after the change: unlike a folder that cannot be made, this case is not
      // reported to the user.
      QVERIFY(seams->boxes.empty());
      struct stat st {};
      // lstat looks at the entry itself without opening it, so a FIFO cannot block the test here.
      QVERIFY(lstat(name.constData(), &st) == 0);
      const bool same = kind == kFifo     ? S_ISFIFO(st.st_mode)
                        : kind == kFolder ? S_ISDIR(st.st_mode)
                                          : S_ISCHR(st.st_mode);
      QVERIFY2(same, qPrintable(file));
      // QDir::System is needed for FIFOs and devices to be listed. A single entry also means that
      // no temporary or lock file was left beside it.
      QCOMPARE(QFileInfo(file).dir().entryList(QDir::AllEntries | QDir::System | QDir::Hidden |
                                               QDir::NoDotAndDotDot),
               QStringList{QFileInfo(file).fileName()});
      if (kind == kFolder) QVERIFY(QDir(file).isEmpty());
    }
  }

  // Full screen: the picture takes the screen by the same rules, the menu bar comes when the
  // pointer reaches the top edge, the pointer hides when still; the same item leaves it.
  void full_screen_shows_the_picture_and_keeps_the_menu_reachable() {
    StartedForm form;
    QVERIFY(form.started);
    form->full_screen_item->trigger();
    QTRY_VERIFY(form->isFullScreen());
    QVERIFY(form->full_screen_item->isChecked());
    QTRY_COMPARE(form->geometry(), form->screen()->geometry());
    QVERIFY(!form->MainMenu1->isVisible());
    // With the menu bar hidden, the drawing area is the whole form.
    QCOMPARE(form->drawing_area(), form->rect());
    const QRect pic = form->picture_rect_device();
    const qreal dpr = form->devicePixelRatioF();
    QCOMPARE(pic.height() % 256, 0);
    // The height is a whole multiple of 256 device pixels, and the largest that fits: in a height
    // of 600 it would be 512, since 512 + 256 = 768 is too much.
    QVERIFY(pic.height() + 256 > qRound(form->height() * dpr));

    move_pointer(*form, QPoint(form->width() / 2, 0));
    QVERIFY(form->MainMenu1->isVisible());
    QCOMPARE(form->picture_rect_device(), pic);  // over the picture, which stays put
    move_pointer(*form, QPoint(form->width() / 2, form->height() / 2));
    QVERIFY(!form->MainMenu1->isVisible());

    QVERIFY(form->pointer_timer->isActive());
    QCOMPARE(form->cursor().shape(), Qt::ArrowCursor);
    // Shortens the two seconds so that the test need not wait for them.
    form->pointer_timer->setInterval(10);
    move_pointer(*form, QPoint(5, 300));
    QTRY_COMPARE(form->cursor().shape(), Qt::BlankCursor);
    move_pointer(*form, QPoint(6, 300));
    // Compared at once, not with QTRY_COMPARE: the short timer can hide the pointer again as soon
    // as events are processed.
    QCOMPARE(form->cursor().shape(), Qt::ArrowCursor);

    // Keys still go to the machine.
    QTest::keyPress(form.form.get(), Qt::Key_Escape);
    QVERIFY(form->isFullScreen());
    QTest::keyRelease(form.form.get(), Qt::Key_Escape);

    form->full_screen_item->trigger();
    QTRY_VERIFY(!form->isFullScreen());
    QVERIFY(form->MainMenu1->isVisible());
    QTRY_COMPARE(form->drawing_area().size(), QSize(256, 256));
    QCOMPARE(form->cursor().shape(), Qt::ArrowCursor);
  }

  // Leaving full screen gives back the size the window had, one made by hand too.
  void leaving_full_screen_restores_a_size_made_by_hand() {
    StartedForm form;
    QVERIFY(form.started);
    // No zoom gives this size, so a form that worked out its size from the zoom on leaving full
    // screen would fail the last check.
    form->resize(400, 380);
    QTRY_COMPARE(form->size(), QSize(400, 380));
    form->full_screen_item->trigger();
    QTRY_VERIFY(form->isFullScreen());
    // Waits until the window really has the screen's size; leaving earlier might never have
    // changed the size at all.
    QTRY_COMPARE(form->geometry(), form->screen()->geometry());
    form->full_screen_item->trigger();
    QTRY_VERIFY(!form->isFullScreen());
    QTRY_COMPARE(form->size(), QSize(400, 380));
  }

  void full_screen_is_kept_for_the_next_start() {
    {
      // This form is destroyed while still in full screen and without a call to close, so the
      // choice must be kept without either.
      StartedForm form;
      QVERIFY(form.started);
      form->full_screen_item->trigger();
      QTRY_VERIFY(form->isFullScreen());
    }
    StartedForm form;
    QVERIFY(form.started);
    QTRY_VERIFY(form->isFullScreen());
    QVERIFY(form->full_screen_item->isChecked());
    QVERIFY(!form->MainMenu1->isVisible());
  }
};

ZEMTAR_UI_TEST_MAIN(ViewTest)
#include "test_ui_view.moc"
