// Machine › Debugger…: a breakpoint set by a click in the margin, a run to it, a register
// changed, and a run on; the keys are the debugger window's own.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>

#include "core/cpu/disasm.h"
#include "ui/debugger_window.h"
#include "ui_fixture.h"

using zemtar::DebuggerWindow;
using zemtar::Reg;
using zemtar::TMainForm;
using zemtar::testing::rom_image;
using zemtar::testing::Seams;
using zemtar::testing::StartedForm;

namespace {

// C000: MVI A,00H; C002: INR A; C003: JMP C002H. A counts the turns of the loop.
const QByteArray kLoop("\x3E\x00\x3C\xC3\x02\xC0", 6);

}  // namespace

class DebuggerTest : public QObject {
  Q_OBJECT

 private:
  // At C000: video mode, STA of FFh into the first screen cell at C006, then a loop at C009.
  static QByteArray video_write_loop() {
    return QByteArray("\x3E\xFD\xD3\xC2\x3E\xFF\x32\x00\x40\xC3\x09\xC0", 12);
  }

  std::unique_ptr<Seams> seams;

  static DebuggerWindow* open(TMainForm& form) {
    form.debugger_item->trigger();
    DebuggerWindow* d = form.debugger_window();
    if (d && !QTest::qWaitForWindowExposed(d)) return nullptr;
    return d;
  }

  static void type_into(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
  }

 private slots:
  void init() { seams = std::make_unique<Seams>(); }
  void cleanup() { seams.reset(); }

  void the_menu_item_has_no_shortcut_and_opens_one_window() {
    StartedForm form(rom_image(kLoop));
    QVERIFY(form.started);
    QCOMPARE(form->machine_menu->title(), QStringLiteral("Machine"));
    QVERIFY(form->machine_menu->actions().contains(form->debugger_item));
    // The shortcut is shown after a tab, never set as Qt's own: no key is taken from the machine.
    QCOMPARE(form->debugger_item->text(), QStringLiteral("Debugger…\tSuper+D"));
    QVERIFY(form->debugger_item->shortcut().isEmpty());
    DebuggerWindow* d = open(*form);
    QVERIFY(d);
    QVERIFY(d->isWindow());
    QVERIFY(d != form->window());
    form->debugger_item->trigger();
    QCOMPARE(form->debugger_window(), d);
    // The debugger's keys work in its own window only.
    QCOMPARE(d->action_continue()->shortcut(), QKeySequence(Qt::Key_F5));
    QCOMPARE(d->action_step()->shortcut(), QKeySequence(Qt::Key_F11));
    QCOMPARE(d->action_step_over()->shortcut(), QKeySequence(Qt::Key_F10));
    QCOMPARE(d->action_step_out()->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F11));
    QCOMPARE(d->action_continue()->shortcutContext(), Qt::WindowShortcut);
  }

  void breakpoint_by_click_run_to_it_change_a_register_and_continue() {
    StartedForm form(rom_image(kLoop));
    QVERIFY(form.started);
    DebuggerWindow* d = open(*form);
    QVERIFY(d);
    // Into the ROM: the listing shows the loop.
    d->disassembly()->set_top(0xC000);
    const int line = d->disassembly()->line_of(0xC003);
    QVERIFY(line >= 0);
    QVERIFY(d->disassembly()->line_text(line).endsWith(QStringLiteral("JMP C002H")));

    QTest::mouseClick(d->disassembly(), Qt::LeftButton, {},
                      d->disassembly()->margin_rect(line).center());
    QVERIFY(d->has_breakpoint(0xC003));
    QCOMPARE(d->breakpoint_list()->count(), 1);
    QVERIFY(d->breakpoint_list()->item(0)->text().contains(QStringLiteral("C003")));

    // The running machine stops there on its own, inside a frame.
    QTRY_VERIFY_WITH_TIMEOUT(d->stopped(), 5000);
    const auto r = form->emulator().registers();
    QCOMPARE(r.pc, 0xC003);
    const uint8_t turns = r.a;
    QVERIFY(d->state_label()->text().contains(QStringLiteral("C003")));
    QCOMPARE(d->register_field(Reg::kPC)->text(), QStringLiteral("C003"));
    QCOMPARE(d->disassembly()->pc_mark, 0xC003);
    // Stopped means stopped: frame ticks go by and nothing moves.
    const uint64_t cycles = form->emulator().total_cycles();
    QTest::qWait(100);
    QCOMPARE(form->emulator().total_cycles(), cycles);
    QCOMPARE(form->emulator().registers().a, turns);

    // A register typed in takes effect.
    type_into(d->register_field(Reg::kA), QStringLiteral("41"));
    QCOMPARE(form->emulator().registers().a, 0x41);

    // F5 in the debugger window: one more turn, and the breakpoint again.
    d->activateWindow();
    QTest::keyClick(d, Qt::Key_F5);
    QTRY_VERIFY_WITH_TIMEOUT(d->stopped() && form->emulator().total_cycles() != cycles, 5000);
    QCOMPARE(form->emulator().registers().pc, 0xC003);
    QCOMPARE(form->emulator().registers().a, 0x42);

    // A second click in the margin clears it, and the machine runs on.
    QTest::mouseClick(d->disassembly(), Qt::LeftButton, {},
                      d->disassembly()->margin_rect(d->disassembly()->line_of(0xC003)).center());
    QVERIFY(!d->has_breakpoint(0xC003));
    d->continue_run();
    QTRY_VERIFY_WITH_TIMEOUT(form->emulator().total_cycles() > cycles + 200000, 5000);
    QVERIFY(!d->stopped());
  }

  void steps_and_edits_while_stopped() {
    StartedForm form(rom_image(kLoop));
    QVERIFY(form.started);
    DebuggerWindow* d = open(*form);
    QVERIFY(d);
    // Through the zeroed RAM into the loop first.
    QTRY_VERIFY_WITH_TIMEOUT(form->emulator().registers().pc >= 0xC000, 5000);
    d->break_now();
    QTRY_VERIFY_WITH_TIMEOUT(d->stopped(), 5000);
    // PC somewhere in the loop; two steps go once round it.
    const uint16_t pc = form->emulator().registers().pc;
    QVERIFY(pc == 0xC002 || pc == 0xC003);
    QTest::keyClick(d, Qt::Key_F11);
    QTest::keyClick(d, Qt::Key_F11);
    QCOMPARE(form->emulator().registers().pc, pc);
    QCOMPARE(d->register_field(Reg::kPC)->text(), QStringLiteral("%1").arg(pc, 4, 16).toUpper());

    // A flag box flips its bit of F.
    const uint8_t f = form->emulator().registers().f;
    d->flag_box(0)->click();
    QCOMPARE(form->emulator().registers().f, static_cast<uint8_t>(f ^ 1));

    // Memory edits: as the processor writes (the ROM refuses), and raw RAM (it takes).
    d->memory_address()->setText(QStringLiteral("C000"));
    QTest::keyClick(d->memory_address(), Qt::Key_Return);
    QCOMPARE(d->memory_table()->verticalHeaderItem(0)->text(), QStringLiteral("C000"));
    QCOMPARE(d->memory_table()->item(0, 0)->text(), QStringLiteral("3E"));
    d->memory_table()->item(0, 1)->setText(QStringLiteral("07"));
    QCOMPARE(form->emulator().ram()[0xC001], 0x00);
    QCOMPARE(d->memory_table()->item(0, 1)->text(), QStringLiteral("00"));
    d->memory_source()->setCurrentIndex(1);
    d->memory_table()->item(0, 1)->setText(QStringLiteral("07"));
    QCOMPARE(form->emulator().ram()[0xC001], 0x07);
    // Video memory at the addresses of its window.
    d->memory_source()->setCurrentIndex(2);
    d->memory_address()->setText(QStringLiteral("4010"));
    QTest::keyClick(d->memory_address(), Qt::Key_Return);
    QCOMPARE(d->memory_table()->verticalHeaderItem(0)->text(), QStringLiteral("4010"));
    d->memory_table()->item(0, 2)->setText(QStringLiteral("A5"));
    QCOMPARE(form->emulator().vram()[0x12], 0xA5);

    // While the machine runs nothing is editable.
    d->continue_run();
    QVERIFY(!d->stopped());
    QVERIFY(d->register_field(Reg::kA)->isReadOnly());
    QVERIFY(!d->flag_box(0)->isEnabled());
  }

  // The debugger window stands beside the main window, never over it while there is room: it
  // shrinks to the room down to its least size, and the main window moves aside when it must.
  void debugger_window_goes_beside_the_main_window() {
    const QSize wanted(700, 500), least(400, 300);
    const struct {
      const char* what;
      QRect screen, main, debugger, main_after;
    } rows[] = {
        {"room on the right",
         {0, 0, 1920, 1080},
         {100, 100, 600, 400},
         {708, 100, 700, 500},
         {100, 100, 600, 400}},
        {"on the left",
         {0, 0, 1920, 1080},
         {1300, 100, 600, 400},
         {592, 100, 700, 500},
         {1300, 100, 600, 400}},
        {"narrower on the right",
         {0, 0, 1280, 1024},
         {200, 50, 600, 400},
         {808, 50, 472, 500},
         {200, 50, 600, 400}},
        {"below, kept on the screen",
         {0, 0, 1280, 1024},
         {400, 50, 800, 300},
         {400, 358, 700, 500},
         {400, 50, 800, 300}},
        {"lower below",
         {0, 0, 1024, 768},
         {300, 100, 600, 300},
         {300, 408, 700, 360},
         {300, 100, 600, 300}},
        {"the main window moved aside",
         {0, 0, 1024, 600},
         {200, 0, 560, 580},
         {568, 0, 456, 500},
         {0, 0, 560, 580}},
        {"no room: over it at the right edge",
         {0, 0, 800, 600},
         {0, 0, 780, 580},
         {100, 0, 700, 500},
         {0, 0, 780, 580}},
        {"a screen lower than the window",
         {0, 0, 1024, 400},
         {0, 0, 300, 380},
         {308, 0, 700, 400},
         {0, 0, 300, 380}},
    };
    for (const auto& row : rows) {
      const zemtar::DebuggerPlace p = zemtar::debugger_place(row.main, wanted, least, row.screen);
      QVERIFY2(p.debugger == row.debugger && p.main == row.main_after,
               qPrintable(QStringLiteral("%1: %2,%3 %4x%5, main at %6,%7")
                              .arg(row.what)
                              .arg(p.debugger.x())
                              .arg(p.debugger.y())
                              .arg(p.debugger.width())
                              .arg(p.debugger.height())
                              .arg(p.main.x())
                              .arg(p.main.y())));
      QVERIFY2(row.screen.contains(p.debugger) && row.screen.contains(p.main), row.what);
    }
  }

  // At a stop, the registers and flags the last step or run changed are marked, and only those.
  void registers_changed_since_the_last_stop_are_marked() {
    StartedForm form(rom_image(kLoop));
    QVERIFY(form.started);
    DebuggerWindow* d = open(*form);
    QVERIFY(d);
    QTRY_VERIFY_WITH_TIMEOUT(form->emulator().registers().pc >= 0xC000, 5000);
    d->break_now();
    QTRY_VERIFY_WITH_TIMEOUT(d->stopped(), 5000);
    // To the INR A at C002.
    while (form->emulator().registers().pc != 0xC002) QTest::keyClick(d, Qt::Key_F11);
    // INR A: A, F (some flags) and PC; JMP: PC alone.
    const uint8_t a = form->emulator().registers().a, f = form->emulator().registers().f;
    QTest::keyClick(d, Qt::Key_F11);
    QVERIFY(d->register_changed(Reg::kA) && d->register_changed(Reg::kPC));
    QVERIFY(!d->register_changed(Reg::kB) && !d->register_changed(Reg::kSP));
    QVERIFY(!d->register_field(Reg::kA)->styleSheet().isEmpty());
    QVERIFY(d->register_field(Reg::kB)->styleSheet().isEmpty());
    const uint8_t flipped = f ^ form->emulator().registers().f;
    QCOMPARE(form->emulator().registers().a, uint8_t(a + 1));
    for (int bit = 0; bit < 8; ++bit) {
      QCOMPARE(d->flag_changed(bit), bool((flipped >> bit) & 1));
      QCOMPARE(d->flag_box(bit)->styleSheet().isEmpty(), !((flipped >> bit) & 1));
    }
    QTest::keyClick(d, Qt::Key_F11);
    QVERIFY(d->register_changed(Reg::kPC));
    QVERIFY(!d->register_changed(Reg::kA));
    QVERIFY(d->register_field(Reg::kA)->styleSheet().isEmpty());
    for (int bit = 0; bit < 8; ++bit) QVERIFY(!d->flag_changed(bit));
    // Running, nothing is marked.
    d->continue_run();
    QVERIFY(d->register_field(Reg::kPC)->styleSheet().isEmpty());
  }

  void step_over_step_into_and_step_out_by_their_keys() {
    // C000: LXI SP,BF00H; C003: CALL C010H; C006: JMP C003H; ... C010: INR A; C011: RET.
    QByteArray code("\x31\x00\xBF\xCD\x10\xC0\xC3\x03\xC0", 9);
    code.append(QByteArray(7, '\0'));
    code.append("\x3C\xC9", 2);
    StartedForm form(rom_image(code));
    QVERIFY(form.started);
    DebuggerWindow* d = open(*form);
    QVERIFY(d);
    d->toggle_breakpoint(0xC003);
    QTRY_VERIFY_WITH_TIMEOUT(d->stopped(), 5000);
    d->toggle_breakpoint(0xC003);
    auto regs = [&] { return form->emulator().registers(); };
    QCOMPARE(regs().pc, 0xC003);
    const uint8_t a = regs().a;
    QTest::keyClick(d, Qt::Key_F10);  // over the CALL: the routine runs
    QCOMPARE(regs().pc, 0xC006);
    QCOMPARE(regs().a, static_cast<uint8_t>(a + 1));
    QVERIFY(d->state_label()->text().contains(QStringLiteral("step over")));
    QTest::keyClick(d, Qt::Key_F11);  // the JMP
    QTest::keyClick(d, Qt::Key_F11);  // into the CALL
    QCOMPARE(regs().pc, 0xC010);
    QTest::keyClick(d, Qt::Key_F11, Qt::ShiftModifier);  // out: after its RET
    QCOMPARE(regs().pc, 0xC006);
    QCOMPARE(regs().a, static_cast<uint8_t>(a + 2));
    QVERIFY(d->state_label()->text().contains(QStringLiteral("step out")));

    // Run to here: a click on a line selects it, Ctrl+F10 runs to it.
    d->disassembly()->set_top(0xC003);
    const int line = d->disassembly()->line_of(0xC011);
    QVERIFY(line >= 0);
    QTest::mouseClick(d->disassembly(), Qt::LeftButton, {},
                      d->disassembly()->margin_rect(line).center() + QPoint(100, 0));
    QCOMPARE(d->disassembly()->current(), 0xC011);
    QVERIFY(!d->has_breakpoint(0xC011));
    QTest::keyClick(d, Qt::Key_F10, Qt::ControlModifier);
    QCOMPARE(regs().pc, 0xC011);
    QVERIFY(d->state_label()->text().contains(QStringLiteral("run to")));
  }

  void a_stop_shows_the_picture_as_it_is_at_that_instruction() {
    StartedForm form(rom_image(video_write_loop()));
    QVERIFY(form.started);
    DebuggerWindow* d = open(*form);
    QVERIFY(d);
    const uint32_t before = form->emulator().screen()->pixel(0, 0);
    d->toggle_breakpoint(0xC009);
    QTRY_VERIFY_WITH_TIMEOUT(d->stopped(), 5000);
    QCOMPARE(form->emulator().vram()[0], 0xFF);
    // The frame has not ended, yet the picture shows the byte written in it.
    QVERIFY(form->emulator().screen()->pixel(0, 0) != before);
  }

  void a_write_watch_typed_as_a_range_stops_after_the_write() {
    StartedForm form(rom_image(video_write_loop()));
    QVERIFY(form.started);
    DebuggerWindow* d = open(*form);
    QVERIFY(d);
    auto* field = d->findChild<QLineEdit*>(QStringLiteral("BreakpointAddress"));
    auto* watch = d->findChild<QPushButton*>(QStringLiteral("AddWriteWatch"));
    QVERIFY(field && watch);
    field->setText(QStringLiteral("3FF0-4000h"));
    watch->click();
    QCOMPARE(d->breakpoint_list()->count(), 1);
    QVERIFY(d->breakpoint_list()->item(0)->text().contains(QStringLiteral("write")));
    QTRY_VERIFY_WITH_TIMEOUT(d->stopped(), 5000);
    // After the STA at C006: PC on the next instruction.
    QCOMPARE(form->emulator().registers().pc, 0xC009);
    QVERIFY(d->state_label()->text().contains(QStringLiteral("write watch at 4000 (FF)")));
    // Remove takes it off the list and out of the debugger.
    d->breakpoint_list()->setCurrentRow(0);
    d->findChild<QPushButton*>(QStringLiteral("RemoveBreakpoint"))->click();
    QCOMPARE(d->breakpoint_list()->count(), 0);
    QVERIFY(form->emulator().debugger().watches().empty());
  }

  // A large bios.sym is read off the interface thread: the machine runs on meanwhile.
  void a_large_symbol_file_does_not_hold_the_picture() {
    StartedForm form(rom_image(kLoop));
    QVERIFY(form.started);
    QByteArray sym = "FIRST = C000\n";
    for (int i = 0; i < 200000; ++i) sym += "L" + QByteArray::number(i) + " = 9000\n";
    for (int i = 0; i < 100000; ++i)
      sym += "FIRST = " + QByteArray::number(i % 0x3FFF + 1, 16) + "\n";
    sym += "FIRST = C002\n";
    zemtar::testing::write_file(form.dir.filePath("bios.sym"), sym);
    const uint64_t frames = form->emulator().frames_run();
    form->debugger_item->trigger();
    DebuggerWindow* d = form->debugger_window();
    QVERIFY(d && d->loading_symbols());
    QVERIFY(form->emulator().symbols().empty());
    QTRY_VERIFY_WITH_TIMEOUT(!d->loading_symbols(), 20000);
    QVERIFY2(form->emulator().frames_run() > frames, "no frame ran while the file was read");
    QVERIFY(seams->boxes.empty());
    QCOMPARE(form->emulator().symbols().size(), size_t(200001));
    QCOMPARE(form->emulator().symbols().find("FIRST"), std::optional<uint16_t>(0xC002));
  }

  void closing_the_debugger_clears_it_and_lets_the_machine_run() {
    StartedForm form(rom_image(kLoop));
    QVERIFY(form.started);
    DebuggerWindow* d = open(*form);
    QVERIFY(d);
    d->toggle_breakpoint(0xC003);
    QTRY_VERIFY_WITH_TIMEOUT(d->stopped(), 5000);
    d->close();
    QVERIFY(!d->stopped());
    QVERIFY(d->breakpoints().empty());
    QVERIFY(!form->emulator().debugger().armed());
    const uint64_t cycles = form->emulator().total_cycles();
    QTRY_VERIFY_WITH_TIMEOUT(form->emulator().total_cycles() > cycles + 200000, 5000);
    QVERIFY(!d->isVisible());
  }
};

QTEST_MAIN(DebuggerTest)
#include "test_ui_debugger.moc"
