// Everyday use of the window: the command line, snapshots saved and quick-saved, recent files,
// screenshots, pasted text, the speed.
#include <sys/resource.h>
#include <unistd.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>
#include <csignal>

#include "core/files/png.h"
#include "support/write_targets.h"
#include "ui/command_line.h"
#include "ui/debugger_window.h"
#include "ui/file_names.h"
#include "ui_fixture.h"

using zemtar::CommandLine;
using zemtar::display_file_name;
using zemtar::TMainForm;
using zemtar::testing::read_all;
using zemtar::testing::rom_image;
using zemtar::testing::Seams;
using zemtar::testing::StartedForm;
using zemtar::testing::tape_image;
using zemtar::testing::write_file;

namespace {

// A snapshot whose PC is pc and whose RAM holds marker at 0x8000, the rest zero.
QByteArray snapshot_image(uint16_t pc, uint8_t marker) {
  QByteArray b(82205, '\0');
  b.replace(0, 9, "LVOV/DUMP");
  b[0x11 + 0x8000] = char(marker);
  b[0x1411D - 2] = char(pc & 0xFF);
  b[0x1411D - 1] = char(pc >> 8);
  return b;
}

// A ROM that reads the keyboard without end, so that a file given at start loads at once:
// IN D1 / JMP C000h.
QByteArray reading_rom() {
  return rom_image(QByteArray("\xDB\xD1\xC3\x00\xC0", 5));
}

// The video memory zemtar-headless ends with on the built firmware after these commands.
QByteArray headless_vram(const QStringList& commands) {
  QTemporaryDir dir;
  const QString out = dir.filePath("vram");
  QProcess p;
  p.start(QStringLiteral(ZEMTAR_BIN_DIR "/zemtar-headless"),
          QStringList{"--rom", ZEMTAR_BIN_DIR "/bios.dat"} + commands +
              QStringList{"--dump-vram", out});
  p.waitForFinished(20000);
  return read_all(out);
}

// One row of text (8 pixel rows of 64 bytes) of the firmware's screen.
QByteArray text_row(const QByteArray& vram, int row) {
  return vram.mid(row * 8 * 64, 8 * 64);
}

// A ROM that keeps changing its registers: INR A / INX B / JMP C000h.
QByteArray counting_rom() {
  return rom_image(QByteArray("\x3C\x03\xC3\x00\xC0", 5));
}

QString settings_file() {
  return QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + "/Zemtar/Zemtar.ini";
}

}  // namespace

class EverydayTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<Seams> seams;

  static void drop(TMainForm& form, const QString& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    form.WMDropFiles(data);
  }
  static QString box_texts(const Seams& s) {
    QStringList t;
    for (const auto& b : s.boxes) t << b.text;
    return t.join(" | ");
  }

 private slots:
  void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Zemtar")); }
  void init() {
    seams = std::make_unique<Seams>();
    QFile::remove(settings_file());
    QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
  }
  void cleanup() { seams.reset(); }

  // ---- The command line ----

  void command_lines() {
    QTemporaryDir dir;
    const QString tape = write_file(dir.filePath("tape.lvt"), tape_image(0x9000, 0xA5));
    const QString snap = write_file(dir.filePath("state.sav"), snapshot_image(0x8123, 0x77));
    const QString bad_rom = write_file(dir.filePath("bad.dat"), QByteArray("LVOV/2.0/", 9));
    const QString missing = dir.filePath("missing.lvt");
    // A source runs as the tape it makes; one with errors is refused like a bad tape.
    const QString source =
        write_file(dir.filePath("prog.a80"), QByteArray(" ORG 9000h\n DB 0A5h\nl: JMP l\n"));
    const QString bad_source =
        write_file(dir.filePath("bad.asm"), QByteArray(" ORG 9000h\n FOO\n DB 0A5h\n"));
    const QString folder = dir.path();
    const QString rom_copy = write_file(dir.filePath("copy.dat"), rom_image());
    enum Loaded { kNothing, kTape, kSnapshot, kExits };
    const struct {
      QStringList args;
      int status;  // of the program; -1: it runs
      Loaded loaded;
      QString box;     // the one error box, or none
      QString output;  // the start of what the program prints, where it exits
    } rows[] = {
        {{}, -1, kNothing, {}, {}},
        {{tape}, -1, kTape, {}, {}},
        {{snap}, -1, kSnapshot, {}, {}},
        {{missing}, -1, kNothing, "File not found.\n" + missing, {}},
        {{source}, -1, kTape, {}, {}},
        {{bad_source},
         -1,
         kNothing,
         "Errors in the source: " + bad_source + ":2:2: error: unknown mnemonic FOO.\n" +
             bad_source,
         {}},
        {{folder}, -1, kNothing, "File access denied.\n" + folder, {}},
        {{"--rom", bad_rom}, -1, kNothing, "ROM image is incomplete.\n" + bad_rom, {}},
        {{"--rom=" + bad_rom, tape}, -1, kTape, "ROM image is incomplete.\n" + bad_rom, {}},
        {{tape, snap}, 2, kExits, {}, "zemtar: one FILE at most\nusage: zemtar"},
        {{"--help"}, 0, kExits, {}, "usage: zemtar [--rom FILE] [--keymap FILE|NAME] [FILE]\n"},
        {{"--version"}, 0, kExits, {}, zemtar::version_text()},
        {{"--bogus", tape}, 2, kExits, {}, "zemtar: unknown option '--bogus'\nusage: zemtar"},
        {{"--rom"}, 2, kExits, {}, "zemtar: --rom needs a file\n"},
        // An empty name is a mistake, not "no file" or the default ROM.
        {{"--rom", ""}, 2, kExits, {}, "zemtar: --rom needs a file\n"},
        {{""}, 2, kExits, {}, "zemtar: FILE must not be empty\n"},
        {{"--rom", rom_copy, ""}, 2, kExits, {}, "zemtar: FILE must not be empty\n"},
        {{"--keymap"}, 2, kExits, {}, "zemtar: --keymap needs a file or a name\n"},
        {{"--keymap", bad_rom}, 1, kExits, {}, "zemtar: Bad key map line 1: " + bad_rom + "\n"},
        // Qt's own options are Qt's: only --bogus is unknown here.
        {{"-platform", "offscreen", "--bogus"}, 2, kExits, {}, "zemtar: unknown option '--bogus'"},
    };
    for (const auto& row : rows) {
      const QString what = row.args.join(' ');
      if (row.status >= 0) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(ZEMTAR_BIN_DIR "/zemtar"), row.args);
        QVERIFY2(p.waitForFinished(20000), qPrintable(what));
        QCOMPARE(p.exitCode(), row.status);
        const QString out = QString::fromUtf8(p.readAll());
        QVERIFY2(out.contains(row.output), qPrintable(what + ": " + out));
        continue;
      }
      // Running rows: the parse, then the window as main() sets it up.
      const CommandLine cl = zemtar::parse_command_line(row.args);
      QCOMPARE(int(cl.action), int(CommandLine::Action::kRun));
      seams->boxes.clear();
      QTemporaryDir rom_dir;
      const QString good_rom = write_file(rom_dir.filePath("bios.dat"), reading_rom());
      TMainForm form;
      form.emulator().set_rom_path(
          QFile::encodeName(cl.rom.isEmpty() ? good_rom : cl.rom).toStdString());
      if (!cl.file.isEmpty()) form.open_after_start(cl.file);
      form.show();
      QVERIFY(QTest::qWaitForWindowExposed(&form));
      QTRY_VERIFY(form.TimerMain->isActive());
      QTRY_VERIFY(!form.load_at_start().pending());
      QCoreApplication::processEvents();
      // The caption names a file only once the machine has taken it.
      QCOMPARE(form.windowTitle(),
               row.loaded == kNothing ? QStringLiteral("Zemtar") : display_file_name(cl.file));
      QCOMPARE(box_texts(*seams), row.box);
      QCOMPARE(form.machine().ram[0x9000] == 0xA5, row.loaded == kTape);
      QCOMPARE(form.machine().ram[0x8000] == 0x77, row.loaded == kSnapshot);
      // The machine runs on, whatever happened.
      const uint64_t cycles = form.machine().total_cycles;
      QTRY_VERIFY(form.machine().total_cycles > cycles);
    }
  }

  // The firmware's start sets the words that say where a tape without addresses goes: the
  // tape loads after it, so the monitor reports it and the bytes lie at 8000h.
  void command_line_tape_loads_once_the_firmware_has_started() {
    const QByteArray bios = read_all(QStringLiteral(ZEMTAR_BIN_DIR "/bios.dat"));
    const QByteArray tape = read_all(QStringLiteral(ZEMTAR_BIN_DIR "/hello.lvt"));
    if (bios.isEmpty() || tape.size() < 18) QSKIP("no firmware in the build");
    QTemporaryDir dir;
    const QString rom = write_file(dir.filePath("bios.dat"), bios);
    const CommandLine cl = zemtar::parse_command_line(
        {QStringLiteral("--rom"), rom, QStringLiteral(ZEMTAR_BIN_DIR "/hello.lvt")});
    TMainForm form;
    form.emulator().set_rom_path(QFile::encodeName(cl.rom).toStdString());
    form.open_after_start(cl.file);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTRY_COMPARE(form.windowTitle(), cl.file);
    QVERIFY(seams->boxes.empty());
    const QByteArray loaded_line = text_row(
        headless_vram({"--frames", "12", "--load", ZEMTAR_BIN_DIR "/hello.lvt", "--frames", "10"}),
        3);
    QCOMPARE(loaded_line.size(), 512);
    QTRY_COMPARE(
        text_row(QByteArray(reinterpret_cast<const char*>(form.emulator().vram().data()), 16384),
                 3),
        loaded_line);
    // From offset 16, the file's last byte left out.
    for (int i = 16; i + 1 < tape.size(); ++i)
      QCOMPARE(form.machine().ram[0x8000 + i - 16], uint8_t(tape[i]));
  }

  // A name that is not UTF-8 opens with the bytes the system gave, however it comes.
  void names_that_are_not_utf8_keep_their_bytes() {
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path());
    const QByteArray bytes = folder + "/tape\xFF\xE9.lvt";
    {
      // Written by its bytes: Qt's name for it is not this file.
      FILE* out = std::fopen(bytes.constData(), "wb");
      QVERIFY(out);
      const QByteArray tape = tape_image(0x9000, 0xA5);
      QVERIFY(std::fwrite(tape.constData(), 1, size_t(tape.size()), out) == size_t(tape.size()));
      std::fclose(out);
    }
    QByteArray arg = bytes;
    char* argv[] = {const_cast<char*>("zemtar"), arg.data()};
    const CommandLine cl = zemtar::parse_command_line(zemtar::command_line_arguments(2, argv));
    QCOMPARE(zemtar::encode_file_name(cl.file), bytes.toStdString());
    enum How { kCommandLine, kDrop, kDialog };
    for (const How how : {kCommandLine, kDrop, kDialog}) {
      StartedForm form;
      QVERIFY(form.started);
      seams->boxes.clear();
      if (how == kCommandLine) {
        form->open_after_start(cl.file);
      } else if (how == kDrop) {
        QMimeData data;
        data.setData(QStringLiteral("text/uri-list"),
                     "file://" + bytes.toPercentEncoding("/") + "\r\n");
        form->WMDropFiles(data);
      } else {
        // What Qt's dialog gives: its own reading of the name, the two bytes lost.
        seams->dialog_answer = QFile::decodeName(bytes);
        form->N2->trigger();
      }
      QTRY_COMPARE(form->machine().ram[0x9000], uint8_t(0xA5));
      QCOMPARE(box_texts(*seams), QString());
    }
  }

  // ---- Snapshots ----

  void save_snapshot_writes_the_state_where_the_user_says() {
    StartedForm form(counting_rom());
    QVERIFY(form.started);
    const QString tape = write_file(form.dir.filePath("tapes/game.lvt"), tape_image(0x9000, 0xC3));
    drop(*form, tape);
    QString folder, proposed;
    bool confirms = false;
    seams->on_save_dialog = [&](QFileDialog& d) {
      folder = d.directory().absolutePath();
      proposed = d.selectedFiles().value(0);
      confirms = !d.testOption(QFileDialog::DontConfirmOverwrite) &&
                 d.testOption(QFileDialog::DontUseNativeDialog) &&
                 d.acceptMode() == QFileDialog::AcceptSave && d.defaultSuffix() == "sav";
      // The machine runs on behind the dialog, as behind the open dialog.
      form->emulator().set_paused(true);
    };
    const QString target = form.dir.filePath("saves/game.sav");
    QDir().mkpath(form.dir.filePath("saves"));
    write_file(target, QByteArray("LVOV/DUMP old"));
    seams->save_answer = target;
    form->save_snapshot_item->trigger();
    QCOMPARE(box_texts(*seams), QString());
    QCOMPARE(folder, QFileInfo(tape).absolutePath());
    QCOMPARE(QFileInfo(proposed).fileName(), QStringLiteral("game.sav"));
    QVERIFY(confirms);
    const std::vector<uint8_t> state = form->emulator().snapshot();
    QCOMPARE(read_all(target),
             QByteArray(reinterpret_cast<const char*>(state.data()), int(state.size())));
    // Newest first in the settings, and the next dialog starts where this one saved.
    QCOMPARE(form->recent_files().files(), QStringList({target, tape}));
    form->save_snapshot_item->trigger();
    QCOMPARE(folder, QFileInfo(target).absolutePath());

    // Loaded into another window, it is the same machine.
    StartedForm other(counting_rom());
    QVERIFY(other.started);
    other->emulator().set_paused(true);
    drop(*other, target);
    QCOMPARE(other->emulator().registers().pc, form->emulator().registers().pc);
    QCOMPARE(other->emulator().registers().a, form->emulator().registers().a);
  }

  // The real dialog, driven from a timer: a name typed over an existing file is asked about,
  // and only a Yes replaces the file.
  void save_dialog_replaces_a_file_only_after_confirmation() {
    StartedForm form;
    QVERIFY(form.started);
    const QString target = write_file(form.dir.filePath("keep.sav"), QByteArray("old"));
    seams->save_answer.clear();
    TMainForm::save_dialog_runner = [](QFileDialog& d) {
      return d.exec() == QDialog::Accepted ? d.selectedFiles().value(0) : QString();
    };
    for (const bool replace : {false, true}) {
      QStringList seen;
      QTimer driver;
      driver.setInterval(20);
      connect(&driver, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
          seen << box->text();
          QAbstractButton* answer = box->button(replace ? QMessageBox::Yes : QMessageBox::No);
          QTimer::singleShot(0, answer, [answer] { answer->click(); });
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
          if (seen.size() == 2 && !replace) {  // No: back in the dialog, which is cancelled
            QTimer::singleShot(0, dialog, [dialog] { dialog->reject(); });
            seen << QStringLiteral("cancelled");
            return;
          }
          if (!seen.isEmpty()) return;
          dialog->setDirectory(QFileInfo(target).absolutePath());
          auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
          if (!name) return;
          name->setText(QStringLiteral("keep"));  // the suffix comes from the dialog
          // Posted: the question it brings up runs a loop of its own, which must not hold
          // this timer.
          QTimer::singleShot(0, name, [name] { QTest::keyClick(name, Qt::Key_Return); });
          seen << QStringLiteral("typed");
        }
      });
      driver.start();
      form->save_snapshot_item->trigger();
      driver.stop();
      QCOMPARE(seen.size(), replace ? 2 : 3);
      QVERIFY2(seen[1].contains(QStringLiteral("keep.sav")), qPrintable(seen.join('|')));
      QCOMPARE(read_all(target).size(), replace ? 82205 : 3);
    }
    QVERIFY(seams->boxes.empty());
  }

  void saving_lets_no_key_go_and_loses_no_frame() {
    StartedForm form(counting_rom());
    QVERIFY(form.started);
    QTest::keyPress(form.form.get(), Qt::Key_A);
    const auto& m = form->machine();
    const uint64_t frames = form->frames_run();
    const zemtar::Registers regs = form->emulator().registers();
    form->quick_save_item->trigger();
    // The save itself runs nothing and lets nothing go.
    QCOMPARE(form->frames_run(), frames);
    QCOMPARE(form->emulator().registers().pc, regs.pc);
    QCOMPARE(m.key_matrix[6], uint8_t(1 << 4));
    // Behind the save dialog the frame timer goes on ticking.
    uint64_t frames_behind_dialog = 0;
    seams->on_save_dialog = [&](QFileDialog&) {
      const uint64_t before = form->frames_run();
      for (int waited = 0; waited < 5000 && form->frames_run() < before + 3; waited += 20)
        QTest::qWait(20);
      frames_behind_dialog = form->frames_run() - before;
    };
    form->save_snapshot_item->trigger();  // cancelled
    QVERIFY(frames_behind_dialog >= 3);
    QVERIFY(seams->boxes.empty());
    QTest::keyRelease(form.form.get(), Qt::Key_A);
  }

  // A file size limit must fail a save, not end the program: zemtar ignores SIGXFSZ.
  void the_program_ignores_the_file_size_signal() {
    QProcess p;
    p.start(QStringLiteral(ZEMTAR_BIN_DIR "/zemtar"),
            {QStringLiteral("-platform"), QStringLiteral("offscreen")});
    QVERIFY(p.waitForStarted());
    QByteArray ignored;
    QTRY_VERIFY([&] {
      QFile status(QStringLiteral("/proc/%1/status").arg(p.processId()));
      if (!status.open(QIODevice::ReadOnly)) return false;
      for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigIgn:")) ignored = line.mid(7).trimmed();
      return ((ignored.toULongLong(nullptr, 16) >> (SIGXFSZ - 1)) & 1) != 0;
    }());
    p.kill();
    p.waitForFinished();
  }

  void quick_save_and_load_keep_one_snapshot_per_program() {
    StartedForm form(counting_rom());
    QVERIFY(form.started);
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QVERIFY(data.startsWith(QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"))));
    QCOMPARE(form->quick_save_path(), data + "/default.sav");

    form->quick_load_item->trigger();
    QCOMPARE(box_texts(*seams), "No quick save for this program yet.\n" + data + "/default.sav");
    QCOMPARE(seams->boxes[0].icon, QMessageBox::Information);
    seams->boxes.clear();

    const QString tape = write_file(form.dir.filePath("my game.lvt"), tape_image(0x9000, 0xC3));
    drop(*form, tape);
    QCOMPARE(form->quick_save_path(), data + "/my game.sav");
    form->emulator().set_paused(true);
    const zemtar::Registers saved = form->emulator().registers();
    form->quick_save_item->trigger();  // creates the folder
    QVERIFY(QFileInfo::exists(data + "/my game.sav"));
    form->emulator().set_paused(false);
    form->emulator().run_frame();
    QVERIFY(form->emulator().registers().pc != saved.pc ||
            form->emulator().registers().a != saved.a);
    form->quick_load_item->trigger();
    QCOMPARE(form->emulator().registers().pc, saved.pc);
    QCOMPARE(form->emulator().registers().a, saved.a);
    QCOMPARE(box_texts(*seams), QString());
    // Quick saves are not recent files, and a quick load does not change the program.
    QCOMPARE(form->recent_files().files(), QStringList({tape}));
    QCOMPARE(form->quick_save_path(), data + "/my game.sav");

    // Something else under that name is not ours to replace.
    StartedForm fresh;
    QVERIFY(fresh.started);
    write_file(data + "/default.sav", QByteArray("notes"));
    fresh->quick_save_item->trigger();
    QCOMPARE(box_texts(*seams), "Not a snapshot, so not replaced.\n" + data + "/default.sav");
    QCOMPARE(read_all(data + "/default.sav"), QByteArray("notes"));
    seams->boxes.clear();

    // A data folder that cannot be made says why.
    const QByteArray home = qgetenv("XDG_DATA_HOME");
    const QString in_the_way = write_file(fresh.dir.filePath("data"), QByteArray("x"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(in_the_way));
    fresh->quick_save_item->trigger();
    qputenv("XDG_DATA_HOME", home);
    QCOMPARE(box_texts(*seams), "Not a folder.\n" + in_the_way + "/Zemtar");
  }

  // The window's writers against every kind of target (the read-only folder and the size
  // limit are the rows of failing_save_keeps_the_old_file): a link's file is written, what is
  // not a regular file is refused with its name, and nothing is left beside it.
  void saves_follow_links_and_refuse_what_is_not_a_file() {
    using zemtar::testing::WriteTarget;
    StartedForm form;
    QVERIFY(form.started);
    form->emulator().set_paused(true);
    for (QAction* writer : {form->save_snapshot_item, form->save_screenshot_item}) {
      // What the writer writes where nothing was.
      QTemporaryDir fresh;
      seams->boxes.clear();
      seams->save_answer = fresh.filePath("out");
      writer->trigger();
      QCOMPARE(box_texts(*seams), QString());
      const auto expected =
          zemtar::testing::file_bytes(QFile::encodeName(fresh.filePath("out")).toStdString());
      QVERIFY(!expected.empty());
      for (const auto& row : zemtar::testing::kWriteTargets) {
        // These need another user or a limit, which the failing save's test sets up.
        if (row.kind == WriteTarget::kReadOnlyFolder || row.kind == WriteTarget::kReadOnlyFile ||
            row.kind == WriteTarget::kSizeLimit)
          continue;
        QTemporaryDir dir;
        const std::string folder = QFile::encodeName(dir.path()).toStdString();
        const std::string path = zemtar::testing::prepare_write_target(folder, row.kind);
        if (path.empty()) continue;
        const QString name = QFile::decodeName(QByteArray::fromStdString(path));
        const QString what = writer->objectName() + " to a " + row.name;
        seams->boxes.clear();
        seams->save_answer = name;
        writer->trigger();
        QCOMPARE(box_texts(*seams),
                 row.message ? row.message + QStringLiteral(".\n") + name : QString());
        const std::string problems =
            zemtar::testing::write_target_problems(folder, row.kind, expected);
        QVERIFY2(problems.empty(), qPrintable(what + ": " + QString::fromStdString(problems)));
      }
    }
  }

  // A save that fails leaves the old file as it was and names the file in the box.
  void failing_save_keeps_the_old_file() {
    std::signal(SIGXFSZ, SIG_IGN);  // as main() does
    StartedForm form;
    QVERIFY(form.started);
    const QByteArray old = snapshot_image(0x1234, 0x55);
    enum How { kReadOnlyFolder, kReadOnlyFile, kFileSizeLimit };
    for (const How how : {kReadOnlyFolder, kReadOnlyFile, kFileSizeLimit}) {
      QTemporaryDir dir;
      const QString target = write_file(dir.filePath("old.sav"), old);
      seams->boxes.clear();
      seams->save_answer = target;
      QString expected;
      if (how == kReadOnlyFolder) {
        QFile::setPermissions(
            dir.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
        // Root passes over permissions; as nobody, the folder is read-only for this save.
        if (geteuid() == 0) QVERIFY(seteuid(65534) == 0);
        form->save_snapshot_item->trigger();
        if (getuid() == 0) QVERIFY(seteuid(0) == 0);
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        expected = "File access denied.\n" + target;
      } else if (how == kReadOnlyFile) {
        QFile::setPermissions(target, QFile::ReadOwner | QFile::ReadOther);
        // As nobody, in nobody's own folder: only the file's mode stands in the way.
        const QByteArray folder = QFile::encodeName(dir.path()), file = QFile::encodeName(target);
        if (geteuid() == 0) {
          QVERIFY(chown(folder.constData(), 65534, 65534) == 0);
          QVERIFY(chown(file.constData(), 65534, 65534) == 0);
          QVERIFY(seteuid(65534) == 0);
        }
        form->save_snapshot_item->trigger();
        if (getuid() == 0) QVERIFY(seteuid(0) == 0);
        expected = "File access denied.\n" + target;
      } else {
        rlimit was{};
        getrlimit(RLIMIT_FSIZE, &was);
        rlimit small = was;
        small.rlim_cur = 4096;
        QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
        form->save_snapshot_item->trigger();
        setrlimit(RLIMIT_FSIZE, &was);
        expected = "File too large.\n" + target;
      }
      QCOMPARE(box_texts(*seams), expected);
      QCOMPARE(read_all(target), old);
      QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"old.sav"}));
      QVERIFY(!form->recent_files().files().contains(target));
    }
  }

  // ---- Recent files ----

  void recent_files_keep_the_last_eight_newest_first() {
    QVERIFY(!QFileInfo::exists(settings_file()));
    QStringList tapes;
    {
      StartedForm form;
      QVERIFY(form.started);
      QTest::qWait(100);
      QVERIFY2(!QFileInfo::exists(settings_file()), "nothing opened, nothing written");
      for (int i = 0; i < 10; ++i) {
        tapes << write_file(form.dir.filePath(QString("t%1.lvt").arg(i)), tape_image(0x9000, i));
        drop(*form, tapes.back());
      }
      drop(*form, tapes[3]);  // again: to the top, not twice
      QVERIFY(QFileInfo::exists(settings_file()));
      QStringList want = {tapes[3], tapes[9], tapes[8], tapes[7],
                          tapes[6], tapes[5], tapes[4], tapes[2]};
      QCOMPARE(form->recent_files().files(), want);

      // Read back by the next start: the menu lists them, then Clear list.
      TMainForm next;
      emit next.recent_files_menu->aboutToShow();
      const QList<QAction*> items = next.recent_files_menu->actions();
      QCOMPARE(items.size(), 8 + 2);
      for (int i = 0; i < 8; ++i) QCOMPARE(items[i]->text(), QDir::toNativeSeparators(want[i]));
      QVERIFY(items[8]->isSeparator());
      QCOMPARE(items[9], next.clear_list_item);
      QVERIFY(next.clear_list_item->isEnabled());

      // One chosen from the menu loads; one gone is reported and dropped.
      items[1]->trigger();
      QCOMPARE(next.machine().ram[0x9000], 9);
      QFile::remove(tapes[8]);
      emit next.recent_files_menu->aboutToShow();
      next.recent_files_menu->actions()[2]->trigger();
      QCOMPARE(box_texts(*seams), "File not found.\n" + tapes[8]);
      want = {tapes[9], tapes[3], tapes[7], tapes[6], tapes[5], tapes[4], tapes[2]};
      QCOMPARE(next.recent_files().files(), want);

      next.clear_list_item->trigger();
      QCOMPARE(next.recent_files().files(), QStringList());
      emit next.recent_files_menu->aboutToShow();
      QCOMPARE(next.recent_files_menu->actions().size(), 2);
      QVERIFY(!next.clear_list_item->isEnabled());
    }
  }

  // ---- Screenshots ----

  void screenshots_are_the_picture_in_png() {
    StartedForm form(counting_rom());
    QVERIFY(form.started);
    auto& m = form->emulator().machine_for_testing();
    for (int i = 0; i < 16384; ++i) m.vram[i] = uint8_t(i * 7);
    form->emulator().set_paused(true);
    form->emulator().draw();
    const zemtar::ScreenBitmap& bitmap = *form->emulator().screen();
    const std::vector<uint8_t> png = zemtar::encode_png(bitmap.pixels, 256, 256);
    const QString one = form.dir.filePath("one.png");
    seams->save_answer = one;
    form->save_screenshot_item->trigger();
    QCOMPARE(read_all(one), QByteArray(reinterpret_cast<const char*>(png.data()), int(png.size())));

    // At the window's zoom: twice the size, each pixel a 2 x 2 square.
    const QRect area = form->drawing_area();
    form->resize(form->width() + 512 - area.width() + 40, form->height() + 512 - area.height());
    QTRY_VERIFY(form->drawing_area().width() >= 512 && form->drawing_area().height() >= 512);
    const QString two = form.dir.filePath("two.png");
    seams->save_answer = two;
    form->save_screenshot_zoom_item->trigger();
    const QImage image(two);
    QCOMPARE(image.size(), QSize(512, 512));
    for (int y = 0; y < 256; y += 5)
      for (int x = 0; x < 256; x += 3) {
        const uint32_t c = bitmap.pixel(x, y);
        const QRgb want = qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
        QCOMPARE(image.pixel(2 * x, 2 * y), want);
        QCOMPARE(image.pixel(2 * x + 1, 2 * y + 1), want);
      }
    QVERIFY(seams->boxes.empty());
  }

  // Messages over the picture: each appears, goes after its time (Paused when resumed), and is
  // the window's alone: a screenshot taken meanwhile is the machine's picture.
  void messages_show_over_the_picture_and_go() {
    StartedForm form;
    QVERIFY(form.started);
    // A screen of one colour that the NOPs leave alone, so that a message shows against it.
    auto& m = form->emulator().machine_for_testing();
    std::fill(std::begin(m.vram), std::end(m.vram), uint8_t(0xFF));
    form->emulator().draw();
    const zemtar::ScreenBitmap& bitmap = *form->emulator().screen();
    const uint32_t c = bitmap.pixel(0, 0);
    const QRgb paper = qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    QVERIFY(paper != qRgb(0, 0, 0));
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const struct {
      const char* what;
      std::function<void()> act;
      QString text;
      std::function<void()> end;  // for a message that lasts; else it goes by itself
    } rows[] = {
        {"Quick save", [&] { form->quick_save_item->trigger(); }, "Saved default.sav", {}},
        {"Quick load", [&] { form->quick_load_item->trigger(); }, "Loaded default.sav", {}},
        {"Save snapshot",
         [&] {
           seams->save_answer = form.dir.filePath("mine.sav");
           form->save_snapshot_item->trigger();
         },
         "Saved mine.sav",
         {}},
        {"Speed", [&] { form->findChild<QAction*>("Speed400")->trigger(); }, "Speed 400 %", {}},
        {"Pause", [&] { form->N11->trigger(); }, "Paused", [&] { form->N11->trigger(); }},
    };
    const auto paper_at = [&](const QPoint& p) { return form->grab().toImage().pixel(p) == paper; };
    for (const auto& row : rows) {
      row.act();
      QVERIFY2(seams->boxes.empty(), row.what);
      QCOMPARE(form->notice(), row.text);
      const QRect r = form->notice_rect();
      // In the box's margin, beside the text.
      const QPoint in_box = r.topLeft() + QPoint(2, r.height() / 2);
      QVERIFY2(form->picture_rect_device().contains(r), row.what);
      QVERIFY2(!paper_at(in_box), row.what);
      // The screenshot has none of it.
      const std::vector<uint8_t> png = zemtar::encode_png(bitmap.pixels, 256, 256);
      seams->save_answer = form.dir.filePath("shot.png");
      form->save_screenshot_item->trigger();
      QVERIFY2(read_all(seams->save_answer) ==
                   QByteArray(reinterpret_cast<const char*>(png.data()), int(png.size())),
               row.what);
      QVERIFY2(QImage(seams->save_answer).pixel(in_box - form->drawing_area().topLeft()) == paper,
               row.what);
      if (row.end) {
        QTest::qWait(TMainForm::kNoticeMs + 300);
        QCOMPARE(form->notice(), row.text);
        row.end();
      }
      QTRY_VERIFY_WITH_TIMEOUT(form->notice().isEmpty(), TMainForm::kNoticeMs + 1000);
      QVERIFY2(paper_at(in_box), row.what);
    }
    QVERIFY(QFileInfo::exists(data + "/default.sav"));
    // The speed stays in a corner while it is not 100 %, faint once it has been read.
    QCOMPARE(form->speed_corner(), QStringLiteral("400 %"));
    QVERIFY(!paper_at(form->corner_rect().topLeft() + QPoint(2, form->corner_rect().height() / 2)));
    QTRY_VERIFY_WITH_TIMEOUT(form->speed_corner_faded(), TMainForm::kNoticeMs + 1000);
    form->findChild<QAction*>("Speed100")->trigger();
    QVERIFY(form->speed_corner().isEmpty());
    QVERIFY(form->corner_rect().isEmpty());
  }

  // A message longer than the picture is wide goes on more lines, whole, inside the window.
  void a_long_message_is_shown_whole() {
    StartedForm form;
    QVERIFY(form.started);
    form->zoom_items[0]->trigger();
    const QString tape = zemtar::testing::write_file(
        form.dir.filePath("a tape whose name is longer than the picture is wide.lvt"),
        zemtar::testing::tape_image(0x8000, 0x76));
    form->load_user_file(tape, TMainForm::LoadHow::kOpen);
    form->quick_save_item->trigger();
    const QString text = form->notice();
    QVERIFY2(text.endsWith("wide.sav"), qPrintable(text));
    const QRect r = form->notice_rect();
    QVERIFY(form->drawing_area().contains(r));
    QFont f = form->font();
    f.setPointSizeF(f.pointSizeF() * 1.25);
    f.setBold(true);
    const QRect need =
        QFontMetrics(f).boundingRect(QRect(0, 0, r.width() - 12, 10000), Qt::TextWordWrap, text);
    QVERIFY2(need.width() <= r.width() - 12 && need.height() <= r.height(),
             qPrintable(QStringLiteral("%1x%2 in %3x%4")
                            .arg(need.width())
                            .arg(need.height())
                            .arg(r.width())
                            .arg(r.height())));
  }

  // ---- Paste ----

  void pasted_text_is_typed_through_the_firmware() {
    const QByteArray bios = read_all(QStringLiteral(ZEMTAR_BIN_DIR "/bios.dat"));
    if (bios.isEmpty()) QSKIP("no firmware bios.dat in the build");
    StartedForm form(bios);
    QVERIFY(form.started);
    QTRY_VERIFY(form->frames_run() > 12);  // the monitor's prompt is up
    QVERIFY(!form->stop_typing_item->isEnabled());
    form->set_speed(0);  // Unlimited, so that the test does not wait for real time
    QGuiApplication::clipboard()->setText(QStringLiteral("m 8000 12 3f\t\r\nM 8002 A5\n"));
    form->paste_text_item->trigger();
    QVERIFY(form->stop_typing_item->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!form->typist().active(), 20000);
    QVERIFY(!form->stop_typing_item->isEnabled());
    const uint64_t frames = form->frames_run();
    QTRY_VERIFY(form->frames_run() > frames + 20);
    QCOMPARE(form->machine().ram[0x8000], 0x12);
    QCOMPARE(form->machine().ram[0x8001], 0x3F);
    QCOMPARE(form->machine().ram[0x8002], 0xA5);
    // The count of characters without a key, once, after the typing.
    QTRY_COMPARE(
        box_texts(*seams),
        QStringLiteral("1 character of the text has no key on this machine and was skipped."));
    QCOMPARE(seams->boxes[0].icon, QMessageBox::Information);

    // Stop typing lets go of every key it held and types no more.
    seams->boxes.clear();
    form->set_speed(100);
    QGuiApplication::clipboard()->setText(QStringLiteral("aaaaaaaaaaaaaaaaaaaa;"));
    form->paste_text_item->trigger();
    QTRY_VERIFY(form->machine().key_matrix[7] & 1);  // Shift, for the lower case
    form->stop_typing_item->trigger();
    QVERIFY(!form->typist().active());
    for (int i = 0; i < 16; ++i) QCOMPARE(form->machine().key_matrix[i], uint8_t(0));
    QTest::qWait(100);
    QVERIFY(seams->boxes.empty());
  }

  // Pasted right after a load, the text waits for the monitor's warm start: the first
  // character is not taken as a key held since before it.
  void text_pasted_right_after_a_load_arrives_whole() {
    const QByteArray bios = read_all(QStringLiteral(ZEMTAR_BIN_DIR "/bios.dat"));
    if (bios.isEmpty()) QSKIP("no firmware bios.dat in the build");
    StartedForm form(bios);
    QVERIFY(form.started);
    QTRY_VERIFY(form->frames_run() > 12);
    drop(*form, QStringLiteral(ZEMTAR_BIN_DIR "/hello.lvt"));
    QGuiApplication::clipboard()->setText(QStringLiteral("HELP\n"));
    form->paste_text_item->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!form->typist().active(), 10000);
    // "Loaded ...", "> HELP" and the listing's first lines, as zemtar-headless types them once
    // the monitor has long been waiting.
    const QByteArray want = headless_vram({"--frames", "12", "--load", ZEMTAR_BIN_DIR "/hello.lvt",
                                           "--frames", "50", "--type", "HELP\n", "--frames", "5"});
    QCOMPARE(want.size(), 16384);
    const QByteArray got(reinterpret_cast<const char*>(form->emulator().vram().data()), 16384);
    for (int row = 3; row < 8; ++row) QCOMPARE(text_row(got, row), text_row(want, row));
  }

  // ---- Speed ----

  // A still screen: a second after the last change the timer ticks every 40 ms with two frames,
  // so the machine keeps its 50 frames a second; a key, a menu or the debugger wakes it at once.
  void still_screen_ticks_half_as_often_until_something_happens() {
    StartedForm form;  // NOPs: nothing on the screen changes
    QVERIFY(form.started);
    const struct {
      const char* what;
      std::function<void()> wake;
      bool held;  // keeps it awake while it lasts
    } rows[] = {
        {"key", [&] { QTest::keyPress(form.form.get(), Qt::Key_A); }, true},
        {"menu", [&] { form->N1->aboutToShow(); }, false},
        {"debugger", [&] { form->debugger_item->trigger(); }, true},
    };
    for (const auto& row : rows) {
      QTRY_COMPARE_WITH_TIMEOUT(form->TimerMain->interval(), 40, 3000);
      // A still tick runs two frames (by hand here, so that the machine's load does not count).
      form->TimerMain->stop();
      const uint64_t frames = form->frames_run();
      form->TimerMainTimer();
      QCOMPARE(form->frames_run() - frames, uint64_t(2));
      form->TimerMain->start();
      row.wake();
      QVERIFY2(form->TimerMain->interval() == 20, row.what);
      if (row.held) {
        QTest::qWait(1300);
        QVERIFY2(form->TimerMain->interval() == 20, row.what);
      } else {
        QTRY_VERIFY2_WITH_TIMEOUT(form->TimerMain->interval() == 40, row.what, 3000);
      }
      QTest::keyRelease(form.form.get(), Qt::Key_A);
      if (form->debugger_window()) form->debugger_window()->close();
    }
  }

  void speeds_run_their_frames_a_tick_and_show_one_picture() {
    StartedForm form(counting_rom());
    QVERIFY(form.started);
    QCOMPARE(form->speed(), 100);
    QVERIFY(form->speed_group->checkedAction()->objectName() == "Speed100");
    const struct {
      const char* action;
      int interval;
      int frames;  // a tick's; 0: many
    } rows[] = {{"Speed50", 40, 1},
                {"Speed100", 20, 1},
                {"Speed200", 20, 2},
                {"Speed400", 20, 4},
                {"SpeedUnlimited", 0, 0}};
    for (const auto& row : rows) {
      form->findChild<QAction*>(row.action)->trigger();
      form->TimerMain->stop();  // ticks by hand
      form->TimerMainTimer();
      QCOMPARE(form->TimerMain->interval(), row.interval);
      // Unlimited shows a picture at most once a display refresh: wait one out.
      if (!row.frames) QTest::qWait(40);
      const uint64_t frames = form->frames_run();
      const int pictures = form->presented_frames();
      form->TimerMainTimer();
      if (row.frames)
        QCOMPARE(form->frames_run() - frames, uint64_t(row.frames));
      else
        QVERIFY(form->frames_run() - frames > 1);
      QCOMPARE(form->presented_frames() - pictures, 1);
      form->TimerMain->start();
    }
    // Flat out, far fewer pictures than frames.
    const uint64_t frames = form->frames_run();
    const int pictures = form->presented_frames();
    QTest::qWait(200);
    QVERIFY(form->frames_run() - frames > 4 * uint64_t(form->presented_frames() - pictures));
    // Unlimited and paused: nothing to hurry, so the timer ticks at its normal rate.
    form->N11->trigger();
    form->TimerMainTimer();
    QCOMPARE(form->TimerMain->interval(), 20);
    QCOMPARE(form->speed_group->checkedAction()->objectName(), QStringLiteral("SpeedUnlimited"));
    // Not kept: the next window starts at normal speed.
    TMainForm next;
    QCOMPARE(next.speed(), 100);
    QVERIFY(!QFileInfo::exists(settings_file()));
  }
};

QTEST_MAIN(EverydayTest)
#include "test_ui_everyday.moc"
