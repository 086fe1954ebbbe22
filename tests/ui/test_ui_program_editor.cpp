// Machine › Program editor…: a program typed into the window and run with F5 shows the picture
// zemtar-headless shows for the tape zemtar-asm makes of it; errors are listed and lead to their
// line, and nothing is loaded then; a breakpoint on a source line stops the machine there and
// follows its line to the next Run; Save writes the text, Open reads it back.
#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScreen>
#include <QTextBlock>
#include <QTextLayout>

#include "core/asm/assembler.h"
#include "ui/debugger_window.h"
#include "ui/program_editor.h"
#include "ui_fixture.h"

using zemtar::AsmHighlighter;
using zemtar::DebuggerWindow;
using zemtar::ProgramEditor;
using zemtar::TMainForm;
using zemtar::testing::read_all;
using zemtar::testing::Seams;
using zemtar::testing::StartedForm;
using zemtar::testing::write_file;

namespace {

// Opens the video window and fills it with a pattern of its addresses, then waits in a loop:
// a picture that depends on nothing but the program and the palette the firmware set.
const char* const kFill =
    "; fill the screen\n"
    "        ORG 9000h\n"
    "start:  MVI A,0FDh\n"
    "        OUT 0C2h\n"
    "        LXI H,4000h\n"
    "        LXI B,4000h\n"
    "fill:   MOV A,L\n"
    "        XRA H\n"
    "        MOV M,A\n"
    "        INX H\n"
    "        DCX B\n"
    "        MOV A,B\n"
    "        ORA C\n"
    "        JNZ fill\n"
    "done:   JMP done\n"
    "        END start\n";

QImage window_picture(TMainForm& form) {
  const QImage all = form.screen()->grabWindow(form.winId()).toImage();
  return all.copy(form.picture_rect_device()).convertToFormat(QImage::Format_RGB32);
}

}  // namespace

class ProgramEditorTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<Seams> seams;

  static ProgramEditor* open(TMainForm& form) {
    form.program_editor_item->trigger();
    ProgramEditor* e = form.program_editor();
    if (e && !QTest::qWaitForWindowExposed(e)) return nullptr;
    return e;
  }

  // Typed as a person types it, line by line, Return between; the editor indents nothing.
  static void type_program(ProgramEditor& e, const QString& text) {
    e.text()->setFocus();
    for (const QString& line : text.split('\n')) {
      QTest::keyClicks(e.text(), line);
      QTest::keyClick(e.text(), Qt::Key_Return);
    }
  }

  static QByteArray firmware() { return read_all(QStringLiteral(ZEMTAR_BIN_DIR "/bios.dat")); }

 private slots:
  void init() { seams = std::make_unique<Seams>(); }
  void cleanup() { seams.reset(); }

  void a_typed_program_runs_with_f5_to_the_picture_of_its_tape() {
    const QByteArray bios = firmware();
    if (bios.isEmpty()) QSKIP("no firmware in the build");
    StartedForm form(bios);
    QVERIFY(form.started);
    QVERIFY(form->machine_menu->actions().contains(form->program_editor_item));
    QCOMPARE(form->program_editor_item->text(), QStringLiteral("Program editor…"));
    // The firmware has started, as when a person gets to the editor.
    QTRY_VERIFY_WITH_TIMEOUT(form->frames_run() >= 60, 10000);
    ProgramEditor* e = open(*form);
    QVERIFY(e);
    QVERIFY(e->isWindow() && e != form->window());
    type_program(*e, QString::fromLatin1(kFill).trimmed());
    QCOMPARE(e->text()->toPlainText().trimmed(), QString::fromLatin1(kFill).trimmed());
    e->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(e));
    QTest::keyClick(e, Qt::Key_F5);
    QCOMPARE(e->error_list()->count(), 0);
    QCOMPARE(form->machine().ram[0x9000], uint8_t(0x3E));  // MVI A at the ORG

    // The same source through zemtar-asm to a tape, and that tape in zemtar-headless.
    QTemporaryDir dir;
    const QString source = write_file(dir.filePath("fill.a80"), QByteArray(kFill));
    const QString tape = dir.filePath("fill.lvt");
    const QString shot = dir.filePath("fill.png");
    QCOMPARE(QProcess::execute(QStringLiteral(ZEMTAR_BIN_DIR "/zemtar-asm"),
                               {QStringLiteral("-o"), tape, source}),
             0);
    QCOMPARE(QProcess::execute(QStringLiteral(ZEMTAR_BIN_DIR "/zemtar-headless"),
                               {"--rom", form.bios, "--frames", "60", "--load", tape, "--frames",
                                "20", "--screenshot", shot}),
             0);
    const QImage want = QImage(shot).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(want.size(), QSize(256, 256));
    form->show();
    QTRY_VERIFY_WITH_TIMEOUT(window_picture(*form) == want, 10000);
    // Loaded as a file is: the caption names it, its labels are the debugger's.
    QCOMPARE(form->windowTitle(), QStringLiteral("untitled.a80"));
    QCOMPARE(form->emulator().symbols().find("fill"), std::optional<uint16_t>(0x900A));
  }

  void errors_are_listed_lead_to_their_line_and_nothing_is_loaded() {
    StartedForm form;
    QVERIFY(form.started);
    ProgramEditor* e = open(*form);
    QVERIFY(e);
    e->text()->setPlainText(
        QStringLiteral("        ORG 9000h\n"
                       "        MVI A,1\n"
                       "        FROB A\n"
                       "        JMP nowhere\n"));
    const uint8_t before = form->machine().ram[0x9000];
    QVERIFY(!e->run());
    QCOMPARE(form->machine().ram[0x9000], before);
    QCOMPARE(form->windowTitle(), QStringLiteral("Zemtar"));
    // Every error, each in the form editors jump to.
    QCOMPARE(e->error_list()->count(), 2);
    QVERIFY(
        e->error_list()->item(0)->text().startsWith(QStringLiteral("untitled.a80:3:9: error: ")));
    QVERIFY(e->error_list()->item(1)->text().startsWith(QStringLiteral("untitled.a80:4:")));
    QVERIFY(e->status_label()->text().contains(QStringLiteral("nothing was loaded")));
    // A click on the second goes to its line.
    e->text()->setTextCursor(QTextCursor(e->text()->document()));
    const QRect r = e->error_list()->visualItemRect(e->error_list()->item(1));
    QTest::mouseClick(e->error_list()->viewport(), Qt::LeftButton, {}, r.center());
    QCOMPARE(e->text()->textCursor().blockNumber(), 3);
    // Mended, it runs, out of a pause too.
    form->N11->trigger();
    QVERIFY(form->emulator().paused());
    e->text()->setPlainText(
        QStringLiteral("        ORG 9000h\n        MVI A,1\nhere:   JMP here\n"));
    QVERIFY(e->run());
    QCOMPARE(e->error_list()->count(), 0);
    QCOMPARE(form->machine().ram[0x9002], uint8_t(0xC3));
    QVERIFY(!form->emulator().paused() && !form->N11->isChecked());
    QTRY_COMPARE(form->emulator().registers().pc, 0x9002);
  }

  void a_breakpoint_on_a_source_line_stops_there_and_follows_its_line() {
    StartedForm form;
    QVERIFY(form.started);
    ProgramEditor* e = open(*form);
    QVERIFY(e);
    e->text()->setPlainText(
        QStringLiteral("        ORG 9000h\n"     // 1
                       "start:  MVI A,0\n"       // 2  9000
                       "loop:   INR A\n"         // 3  9002
                       "        JMP loop\n"      // 4  9003
                       "        END start\n"));  // 5
    // A breakpoint the user set in the debugger by address stays whatever the editor does.
    form->emulator().debugger().set_breakpoint(0xC123, true);
    // Clicked in the margin of line 4 before the first Run: kept with the line.
    const QRect margin = e->text()->margin_rect(4);
    QVERIFY(!margin.isEmpty());
    QTest::mouseClick(e->text()->margin(), Qt::LeftButton, {}, margin.center());
    QVERIFY(e->has_line_breakpoint(4));
    QCOMPARE(e->breakpoint_lines(), std::vector<int>{4});
    QVERIFY(e->run());
    QVERIFY(form->emulator().debugger().breakpoint(0x9003));
    QTRY_VERIFY_WITH_TIMEOUT(form->debugger_window() && form->debugger_window()->stopped(), 5000);
    QCOMPARE(form->emulator().registers().pc, 0x9003);
    QCOMPARE(e->line_of_address(0x9003), 4);

    // Two lines above it: the breakpoint goes with its line to its new address.
    QTextCursor c(e->text()->document()->findBlockByNumber(1));
    c.insertText(QStringLiteral("        NOP\n        NOP\n"));
    QVERIFY(e->has_line_breakpoint(6));
    QVERIFY(!e->has_line_breakpoint(4));
    QVERIFY(e->run());
    QVERIFY(!form->emulator().debugger().breakpoint(0x9003));
    QVERIFY(form->emulator().debugger().breakpoint(0x9005));
    QVERIFY(form->emulator().debugger().breakpoint(0xC123));
    QTRY_VERIFY_WITH_TIMEOUT(
        form->debugger_window()->stopped() && form->emulator().registers().pc == 0x9005, 5000);
    // Off again from the margin: the debugger's breakpoint goes.
    e->toggle_line_breakpoint(6);
    QVERIFY(!form->emulator().debugger().breakpoint(0x9005));
    QVERIFY(e->breakpoint_lines().empty());
  }

  void the_debugger_shows_the_source_line_of_pc_and_steps_by_lines() {
    StartedForm form;
    QVERIFY(form.started);
    ProgramEditor* e = open(*form);
    QVERIFY(e);
    e->text()->setPlainText(
        QStringLiteral("        ORG 9000h\n"     // 1
                       "start:  MVI A,0\n"       // 2  9000
                       "        CALL wait\n"     // 3  9002
                       "        INR A\n"         // 4  9005
                       "        JMP start\n"     // 5  9006
                       "wait:   LXI D,0FFFFh\n"  // 6  9009
                       "w_lp:   DCX D\n"         // 7  900C
                       "        MOV A,D\n"       // 8  900D
                       "        ORA E\n"         // 9  900E
                       "        JNZ w_lp\n"      // 10 900F
                       "        RET\n"           // 11 9012
                       "        END start\n"));
    e->toggle_line_breakpoint(3);
    QVERIFY(e->run());
    QTRY_VERIFY_WITH_TIMEOUT(form->debugger_window() && form->debugger_window()->stopped(), 5000);
    DebuggerWindow* d = form->debugger_window();
    QCOMPARE(form->emulator().registers().pc, 0x9002);
    QVERIFY(d->source_view()->isVisible());
    QCOMPARE(d->source_view()->toPlainText().trimmed(), e->text()->toPlainText().trimmed());
    QCOMPARE(d->source_line_shown(), 3);
    QCOMPARE(d->source_label()->text(), QStringLiteral("untitled.a80, line 3"));
    QCOMPARE(d->action_step_line()->shortcut(), QKeySequence(Qt::ALT | Qt::Key_F10));
    // The editor's margin marks the line too.
    QCOMPARE(e->text()->pc_line, 3);

    // Over the call, whose loop takes some thirty frames: the step ends in a later frame tick.
    // The window's thread is back at once, the step running on in the frame ticks.
    const uint64_t frames = form->frames_run();
    d->step_line();
    QVERIFY(!d->stopped());
    QVERIFY(form->frames_run() <= frames + 1);
    QCOMPARE(d->state_label()->text(), QStringLiteral("Running"));
    QTRY_VERIFY_WITH_TIMEOUT(d->stopped() && form->emulator().registers().pc == 0x9005, 5000);
    QVERIFY(form->frames_run() > frames + 10);
    QCOMPARE(d->source_line_shown(), 4);
    QCOMPARE(e->text()->pc_line, 4);
    // The same while paused, as a Step is: the machine stays paused once there.
    form->N11->trigger();
    QVERIFY(form->emulator().paused());
    e->toggle_line_breakpoint(3);
    form->emulator().set_register(zemtar::Reg::kPC, 0x9002);
    d->step_line();
    QVERIFY(!d->stopped());
    QCOMPARE(d->state_label()->text(), QStringLiteral("Running"));
    QTRY_VERIFY_WITH_TIMEOUT(d->stopped() && form->emulator().registers().pc == 0x9005, 5000);
    QVERIFY(form->emulator().paused());
    QCOMPARE(d->source_line_shown(), 4);
    // A line at a time, a jump back included.
    const struct {
      uint16_t pc;
      int line;
    } steps[] = {{0x9006, 5}, {0x9000, 2}, {0x9002, 3}};
    for (const auto& s : steps) {
      d->step_line();
      QVERIFY(d->stopped());
      QCOMPARE(form->emulator().registers().pc, s.pc);
      QCOMPARE(d->source_line_shown(), s.line);
    }
    // Into the call by an instruction, then lines inside it; the loop's jump back is a line too.
    d->step();
    QCOMPARE(form->emulator().registers().pc, 0x9009);
    QCOMPARE(d->source_line_shown(), 6);
    for (const auto& s :
         {std::pair{0x900C, 7}, {0x900D, 8}, {0x900E, 9}, {0x900F, 10}, {0x900C, 7}}) {
      d->step_line();
      QCOMPARE(form->emulator().registers().pc, s.first);
      QCOMPARE(d->source_line_shown(), s.second);
    }
    // Another program loaded: the source is no longer the program's.
    QTemporaryDir dir;
    form->load_user_file(
        write_file(dir.filePath("t.lvt"), zemtar::testing::tape_image(0x9000, 0x76)),
        TMainForm::LoadHow::kOpen);
    d->refresh();
    QCOMPARE(d->source_line_shown(), 0);
    QVERIFY(!d->source_view()->isVisible());
  }

  // A source opened as a file, not through the editor: its lines come from what was assembled.
  void the_debugger_shows_the_source_of_a_program_opened_as_a_file() {
    StartedForm form;
    QVERIFY(form.started);
    QTemporaryDir dir;
    const QByteArray text = "; opened\n        ORG 9000h\nstart:  MVI A,5\n        JMP start\n";
    const QString path = write_file(dir.filePath("opened.a80"), text);
    form->emulator().debugger().set_breakpoint(0x9002, true);
    form->load_user_file(path, TMainForm::LoadHow::kOpen);
    QTRY_VERIFY_WITH_TIMEOUT(form->debugger_window() && form->debugger_window()->stopped(), 5000);
    DebuggerWindow* d = form->debugger_window();
    QCOMPARE(d->source_label()->text(), QStringLiteral("opened.a80, line 4"));
    QCOMPARE(d->source_view()->toPlainText().trimmed(), QString::fromLatin1(text).trimmed());
    QCOMPARE(d->source_line_shown(), 4);
    d->step_line();
    QCOMPARE(form->emulator().registers().pc, 0x9000);
    QCOMPARE(d->source_line_shown(), 3);
  }

  void save_writes_the_text_and_open_reads_it_back() {
    StartedForm form;
    QVERIFY(form.started);
    ProgramEditor* e = open(*form);
    QVERIFY(e);
    QTemporaryDir dir;
    const QString path = dir.filePath("prog.a80");
    const QString text = QStringLiteral(
        "        ORG 9000h ; \u0440\u044f\u0434\u043e\u043a\n"
        "        HLT\n");
    e->text()->insertPlainText(text);
    QVERIFY(e->text()->document()->isModified());
    seams->save_answer = path;
    QVERIFY(e->save());
    QCOMPARE(seams->save_dialogs_shown, 1);
    QCOMPARE(read_all(path), text.toUtf8());
    QVERIFY(!e->text()->document()->isModified());
    QVERIFY(e->windowTitle().startsWith(QStringLiteral("prog.a80 ")));
    // Saved again under its name, with no dialog; nothing else is left in the folder.
    e->text()->moveCursor(QTextCursor::End);
    e->text()->insertPlainText(QStringLiteral("; more"));
    QVERIFY(e->save());
    QCOMPARE(seams->save_dialogs_shown, 1);
    QCOMPARE(read_all(path), (text + QStringLiteral("; more")).toUtf8());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"prog.a80"});
    // A folder where the file should be: the error box, and the text kept as it is.
    e->text()->selectAll();
    e->text()->insertPlainText(QStringLiteral("; other"));
    seams->save_answer = dir.path();
    e->action_save_as()->trigger();
    QCOMPARE(seams->boxes.size(), size_t(1));
    QCOMPARE(e->file_name(), path);
    QVERIFY(e->text()->document()->isModified());

    // Open over changes not saved asks first; unanswered, nothing changes.
    seams->dialog_answer = path;
    e->action_open()->trigger();
    QCOMPARE(seams->boxes.size(), size_t(2));
    QCOMPARE(seams->dialogs_shown, 0);
    QCOMPARE(e->text()->toPlainText(), QStringLiteral("; other"));
    seams->box_answer = QMessageBox::Discard;
    e->action_open()->trigger();
    QCOMPARE(seams->dialogs_shown, 1);
    QCOMPARE(e->text()->toPlainText(), text + QStringLiteral("; more"));
    QCOMPARE(e->file_name(), path);
    // Run names the file it came from.
    QVERIFY(e->run());
    QCOMPARE(form->windowTitle(), QStringLiteral("prog.a80"));
  }

  // Changes not saved are asked about when the editor closes and when the program exits:
  // Save writes them, Discard goes back to the text saved, Cancel keeps everything open.
  void changes_not_saved_are_asked_about_at_close_and_at_exit() {
    using B = QMessageBox::StandardButton;
    enum class How { kCloseEditor, kExit, kCloseBox };
    const struct {
      const char* what;
      How how;
      std::optional<B> answer;
      bool closed;
      const char* file_after;
      const char* text_after;
    } rows[] = {
        {"editor closed, Cancel", How::kCloseEditor, B::Cancel, false, "saved", "changed"},
        {"editor closed, unanswered", How::kCloseEditor, std::nullopt, false, "saved", "changed"},
        {"editor closed, Discard", How::kCloseEditor, B::Discard, true, "saved", "saved"},
        {"editor closed, Save", How::kCloseEditor, B::Save, true, "changed", "changed"},
        {"File > Exit, Cancel", How::kExit, B::Cancel, false, "saved", "changed"},
        {"File > Exit, Discard", How::kExit, B::Discard, true, "saved", "saved"},
        {"File > Exit, Save", How::kExit, B::Save, true, "changed", "changed"},
        {"close box, Cancel", How::kCloseBox, B::Cancel, false, "saved", "changed"},
        {"close box, Save", How::kCloseBox, B::Save, true, "changed", "changed"},
    };
    for (const auto& row : rows) {
      StartedForm form;
      QVERIFY(form.started);
      ProgramEditor* e = open(*form);
      QVERIFY(e);
      QTemporaryDir dir;
      const QString path = write_file(dir.filePath("p.a80"), "saved");
      e->open_file(path);
      e->text()->selectAll();
      e->text()->insertPlainText(QStringLiteral("changed"));
      seams->boxes.clear();
      seams->box_answer = row.answer;
      switch (row.how) {
        case How::kCloseEditor: e->close(); break;
        case How::kExit: form->N4->trigger(); break;
        case How::kCloseBox: form->close(); break;
      }
      QVERIFY2(seams->boxes.size() == 1, row.what);
      QVERIFY2(seams->boxes[0].text.contains(QStringLiteral("p.a80")), row.what);
      QVERIFY2(!(row.how == How::kCloseEditor ? e->isVisible() : form->isVisible()) == row.closed,
               row.what);
      QVERIFY2(read_all(path) == row.file_after, row.what);
      QVERIFY2(e->text()->toPlainText() == QLatin1String(row.text_after), row.what);
      if (!row.closed) {
        // Nothing went: the windows, the frame loop and the picture are all still there.
        QVERIFY2(e->isVisible() && form->isVisible(), row.what);
        QVERIFY2(form->TimerMain->isActive() && form->machine().screen_bitmap, row.what);
        QVERIFY2(e->text()->document()->isModified(), row.what);
      } else {
        // Settled: the next close asks nothing.
        QVERIFY2(!e->text()->document()->isModified(), row.what);
        e->show();
        e->close();
        QVERIFY2(seams->boxes.size() == 1 && !e->isVisible(), row.what);
      }
    }
  }

  // Where the editor goes: clear of the main window and the debugger, as large as the room
  // allows down to its least size, near the main window; beside it when nothing is clear.
  void the_editor_goes_where_it_covers_neither_window() {
    const QSize wanted(720, 640), least(480, 360);
    const struct {
      const char* what;
      QRect screen, main, debugger, at;
      bool clear;
    } rows[] = {
        {"below the main window, narrowed short of the debugger on its right",
         {0, 0, 1920, 1080},
         {0, 0, 530, 560},
         {538, 0, 900, 1080},
         {0, 568, 530, 512},
         true},
        {"no debugger: beside the main window, whole",
         {0, 0, 1920, 1080},
         {600, 100, 530, 560},
         {},
         {1138, 100, 720, 640},
         true},
        {"the debugger on the left: below the main window",
         {0, 0, 1920, 1080},
         {1000, 0, 530, 560},
         {92, 0, 900, 1080},
         {1000, 568, 720, 512},
         true},
        {"right of the debugger",
         {0, 0, 2560, 1440},
         {0, 0, 530, 560},
         {538, 0, 900, 1440},
         {1446, 0, 720, 640},
         true},
        {"no room: beside the main window, on the screen",
         {0, 0, 1024, 600},
         {0, 0, 530, 560},
         {538, 0, 486, 600},
         {304, 0, 720, 600},
         false},
    };
    for (const auto& row : rows) {
      const QRect at =
          zemtar::program_editor_place(row.main, row.debugger, wanted, least, row.screen);
      QVERIFY2(at == row.at, row.what);
      QVERIFY2(row.screen.contains(at), row.what);
      if (row.clear) QVERIFY2(!at.intersects(row.main) && !at.intersects(row.debugger), row.what);
    }
  }

  void highlighting_tells_the_parts_of_a_line_apart() {
    QTextDocument doc;
    AsmHighlighter h(&doc);
    doc.setPlainText(
        QStringLiteral("loop:   MVI A,0Fh ; it's 'x'\n"
                       "        DB \"a;b\", 1010b, $1F\n"
                       "COUNT   EQU 0x10\n"));
    h.rehighlight();
    using K = AsmHighlighter::Kind;
    auto kind_at = [&](int line, const QString& what, int nth = 0) -> std::optional<K> {
      const QTextBlock b = doc.findBlockByNumber(line);
      int at = -1;
      for (int i = 0; i <= nth; ++i) at = b.text().indexOf(what, at + 1);
      if (at < 0) return std::nullopt;
      for (const QTextLayout::FormatRange& r : b.layout()->formats())
        if (at >= r.start && at < r.start + r.length)
          for (K k : {K::kMnemonic, K::kLabel, K::kNumber, K::kString, K::kComment})
            if (r.format == h.format_of(k)) return k;
      return std::nullopt;
    };
    const struct {
      int line;
      const char* what;
      std::optional<K> kind;
    } rows[] = {
        {0, "loop:", K::kLabel}, {0, "MVI", K::kMnemonic},   {0, "0Fh", K::kNumber},
        {0, "A,", std::nullopt}, {0, "; it's", K::kComment}, {0, "'x'", K::kComment},
        {1, "DB", K::kMnemonic}, {1, "\"a;b\"", K::kString}, {1, "1010b", K::kNumber},
        {1, "$1F", K::kNumber},  {2, "COUNT", K::kLabel},    {2, "EQU", K::kMnemonic},
        {2, "0x10", K::kNumber},
    };
    for (const auto& row : rows)
      QVERIFY2(kind_at(row.line, QString::fromLatin1(row.what)) == row.kind, row.what);
  }
};

ZEMTAR_UI_TEST_MAIN(ProgramEditorTest)
#include "test_ui_program_editor.moc"
