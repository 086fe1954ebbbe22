// The interface's languages: a few texts of each menu and an error box under each language, the
// open dialog's title, zemtar --help under the system's language, a live switch, and the choice
// remembered only when it changes.
#include <QAction>
#include <QActionGroup>
#include <QFileSystemModel>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QTreeView>
#include <QUrl>

#include "core/base/io_error.h"
#include "ui/debugger_window.h"
#include "ui/error_text.h"
#include "ui/language.h"
#include "ui_fixture.h"

using zemtar::Language;
using zemtar::TMainForm;
using zemtar::testing::Seams;
using zemtar::testing::StartedForm;

namespace {

// The environment is read at each call, and init() deletes whatever file this names, so
// XDG_CONFIG_HOME must point to a scratch folder before a test starts.
QString settings_file() {
  return QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + "/Zemtar/Zemtar.ini";
}

// zemtar with LANG set (and nothing else of the locale's), the settings in settings_home.
QString run_zemtar(const QString& lang, const QStringList& args, const QString& settings_home) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // These variables outrank LANG; one inherited from the shell running the tests would choose the
  // language in place of the row's.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"}) env.remove(name);
  env.insert("LANG", lang);
  env.insert("XDG_CONFIG_HOME", settings_home);
  p.setProcessEnvironment(env);
  // Help and usage errors may go to either output channel; merged, a single read gets both.
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(QStringLiteral(ZEMTAR_BIN_DIR "/zemtar"), args);
  // A failed start or a timeout is not reported here: the text returned is then empty or cut
  // short, and the caller's search for the expected words fails and prints it.
  p.waitForFinished(20000);
  return QString::fromLocal8Bit(p.readAll());
}

}  // namespace

// The tests share one process, and with it the interface language and the default locale. So
// init() and cleanup() bracket each test: new seams and no settings file before it, English again
// after it.
class LanguageTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<Seams> seams;

 private slots:
  // Runs once, before the first test. Qt would otherwise take the application's name from the
  // test's own executable.
  void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Zemtar")); }
  void init() {
    seams = std::make_unique<Seams>();
    // With no file left from an earlier test, a file found later can only have been written by the
    // test running.
    QFile::remove(settings_file());
  }
  void cleanup() {
    // Qt Test calls cleanup() after a failed test too, so a check that returns early in the middle
    // of a language loop cannot pass its language on to the next test.
    zemtar::apply_language(Language::kEnglish);
    seams.reset();
  }

  // Each pass applies a language first and then builds a new form, so this covers captions set at
  // construction; changing them in a form already open is tested separately below.
  void menus_and_an_error_box_in_each_language() {
    const struct {
      Language language;
      QLocale::Language locale;
      QStringList menus;  // File, Edit, View, Machine
      QStringList items;  // Open, Reset CPU, Pause, Exit, Paste text, Language, Debugger…
      QString error;      // a missing file's box, before its path
      QString open_title;
    } rows[] = {
        {Language::kEnglish,
         QLocale::English,
         {"File", "Edit", "View", "Machine"},
         {"Open", "Reset CPU\tSuper+R", "Pause\tPause", "Exit", "Paste text", "Language",
          "Debugger…\tSuper+D"},
         "File not found.",
         "Open a PK-LVOV image file"},
        {Language::kUkrainian,
         QLocale::Ukrainian,
         {"Файл", "Правка", "Вигляд", "Машина"},
         {"Відкрити", "Скинути процесор\tSuper+R", "Пауза\tPause", "Вихід", "Вставити текст",
          "Мова", "Налагоджувач…\tSuper+D"},
         "Файл не знайдено.",
         "Відкрити файл образу ПК-ЛЬВІВ"},
        // The design's own captions and title, where it has them.
        {Language::kRussian,
         QLocale::Russian,
         {"Файл", "Правка", "Вид", "Машина"},
         {"Открыть", "Сброс процессора\tSuper+R", "Пауза\tPause", "Выход", "Вставить текст", "Язык",
          "Отладчик…\tSuper+D"},
         "Файл не найден.",
         "Открыть файл образа ПК-ЛЬВОВ"},
    };
    for (const auto& row : rows) {
      const QString what = zemtar::language_key(row.language);
      zemtar::apply_language(row.language);
      // A default-constructed QLocale is the application's default locale, so this shows that
      // apply_language() changes number and date formats along with the captions.
      QCOMPARE(QLocale().language(), row.locale);
      StartedForm form;
      QVERIFY(form.started);
      QCOMPARE(QStringList({form->N1->title(), form->edit_menu->title(), form->view_menu->title(),
                            form->machine_menu->title()}),
               row.menus);
      // The list must keep the order of row.items. A shortcut is part of the caption, after a tab,
      // and its key names stay the same in the three languages: only the words before the tab
      // change.
      QCOMPARE(QStringList({form->N2->text(), form->ResetCPU1->text(), form->N11->text(),
                            form->N4->text(), form->paste_text_item->text(),
                            form->language_menu->title(), form->debugger_item->text()}),
               row.items);
      QCOMPARE(form->windowTitle(), QStringLiteral("Zemtar"));
      // The languages by their own names, whatever the interface's.
      QCOMPARE(form->language_items[3]->text(), QString::fromUtf8("Русский"));
      // The items are indexed by the enum's value, so the order of the menu's entries and that of
      // Language have to agree.
      QVERIFY2(form->language_items[int(row.language)]->isChecked(), qPrintable(what));

      // The path lies in the form's own folder and no file is written there, so the load must fail
      // as not found.
      const QString missing = form.dir.filePath("gone.lvt");
      QMimeData data;
      data.setUrls({QUrl::fromLocalFile(missing)});
      // Emptied so that the count below is of this drop alone.
      seams->boxes.clear();
      form->WMDropFiles(data);
      QCOMPARE(seams->boxes.size(), size_t(1));
      QCOMPARE(seams->boxes[0].text, row.error + "\n" + missing);

      QString title;
      // The hook holds a reference to this pass's title, so each pass sets its own before it
      // triggers the item. The title is compared right after the trigger, so the hook must have
      // run by then.
      seams->on_dialog = [&](QFileDialog& d) { title = d.windowTitle(); };
      form->N2->trigger();
      QCOMPARE(title, row.open_title);
    }
  }

  // Every error the core raises reads in the interface's language, what the core adds to its
  // message (a line number) kept.
  void the_cores_errors_by_their_code() {
    using namespace zemtar::io_code;
    const int codes[] = {
        kFileNotFound,       kInvalidFilename,    kTooManyOpenFiles,    kAccessDenied,
        kReadBeyondEnd,      kDiskFull,           kInvalidNumericInput, kFileTooLarge,
        kNotARegularFile,    kSnapshotIncomplete, kTapeIncomplete,      kTapeBlockReversed,
        kNotAnImage,         kRomIncomplete,      kSymlinkLoop,         kReadOnlyFileSystem,
        kNotASnapshotTarget, kBadSymbolLine,      kNotAFolder,          system(71)};
    // English is left out because the loop checks that the text differs from the core's own
    // message, which is in English.
    for (Language l : {Language::kUkrainian, Language::kRussian}) {
      zemtar::apply_language(l);
      for (int code : codes) {
        const zemtar::IoError e(code);
        const QString text = zemtar::error_text(e);
        // A code with no translation would show up as an empty text or as what() unchanged; the
        // number printed tells which one.
        QVERIFY2(!text.isEmpty() && text != QString::fromUtf8(e.what()),
                 qPrintable(QString::number(code) + ": " + text));
      }
    }
    zemtar::apply_language(Language::kRussian);
    // The known message with a detail after it: "Bad symbol line" + " 12". The words are replaced
    // and the " 12" has to survive, giving "Неверная строка символов 12".
    const zemtar::IoError bad_line(zemtar::io_code::kBadSymbolLine,
                                   zemtar::IoError::message_for(kBadSymbolLine) + " 12");
    QCOMPARE(zemtar::error_text(bad_line), QString::fromUtf8("Неверная строка символов 12"));
    // A system error without words of its own gets the general text followed by its number.
    QCOMPARE(zemtar::error_text(zemtar::IoError(system(71))),
             QString::fromUtf8("Ошибка ввода-вывода 71"));
    // The same error object now reads in English: the language is looked up when error_text() is
    // called, not when the error is made.
    zemtar::apply_language(Language::kEnglish);
    QCOMPARE(zemtar::error_text(bad_line), QStringLiteral("Bad symbol line 12"));
  }

  // The open dialog's sizes and dates in the interface's language, whatever the system's.
  void the_open_dialog_writes_sizes_and_dates_in_the_interface_language() {
    StartedForm form;
    QVERIFY(form.started);
    // 123456 / 1024 is about 120.56, so the size has a fraction, written with a point in English
    // and a comma in Russian and Ukrainian.
    const QString tape =
        zemtar::testing::write_file(form.dir.filePath("t/big.lvt"), QByteArray(123456, 'x'));
    // Read back from the file, not from the clock, so that the expected date is the one the
    // dialog's model sees.
    const QDateTime when = QFileInfo(tape).lastModified();
    for (Language l : {Language::kRussian, Language::kUkrainian, Language::kEnglish}) {
      zemtar::apply_language(l);
      const QLocale locale = zemtar::interface_locale(l);
      QString size, date;
      // A QVERIFY that fails in here leaves only the lambda; size and date then stay empty, and
      // the comparisons after the trigger fail as well.
      seams->on_dialog = [&](QFileDialog& d) {
        d.setDirectory(QFileInfo(tape).absolutePath());
        auto* model = d.findChild<QFileSystemModel*>();
        auto* view = d.findChild<QTreeView*>(QStringLiteral("treeView"));
        QVERIFY(model && view);
        // The model lists folders in the background, so the wait keeps the event loop turning
        // until the tape is there.
        QTRY_VERIFY(model->index(tape).isValid());
        const QModelIndex name = model->index(tape);
        // QFileSystemModel's columns are name, size, type and date modified, counted from 0: 1 is
        // the size and 3 the date.
        for (int column : {1, 3}) {
          auto* cells = qobject_cast<zemtar::LocaleColumnsDelegate*>(
              view->itemDelegateForIndex(name.siblingAtColumn(column)));
          QVERIFY(cells);
          (column == 1 ? size : date) = cells->text(name.siblingAtColumn(column));
        }
      };
      form->N2->trigger();
      QCOMPARE(size, locale.formattedDataSize(123456));
      QCOMPARE(date, locale.toString(when, QLocale::ShortFormat));
    }
    // The system's locale here is not Russian: the sizes differ by language.
    QVERIFY(QLocale(QLocale::Russian).formattedDataSize(123456) !=
            QLocale(QLocale::English).formattedDataSize(123456));
  }

  void a_switch_redraws_the_menus_and_is_remembered_once() {
    // Applied before the form is built, so that choosing the system's language below is a choice
    // of what is already set.
    zemtar::apply_language(Language::kSystem);
    StartedForm form;
    QVERIFY(form.started);
    // A second window is opened before the switch, to show that the change reaches it too.
    form->debugger_item->trigger();
    QVERIFY(form->debugger_window());
    QVERIFY(!QFileInfo::exists(settings_file()));
    // The system's language again: nothing changed, nothing written.
    form->language_items[int(Language::kSystem)]->trigger();
    QVERIFY(!QFileInfo::exists(settings_file()));

    form->language_items[int(Language::kUkrainian)]->trigger();
    // The new captions may arrive only once the event loop runs, hence the wait; when this title
    // has changed, the other menus are compared directly.
    QTRY_COMPARE(form->N1->title(), QString::fromUtf8("Файл"));
    QCOMPARE(form->view_menu->title(), QString::fromUtf8("Вигляд"));
    QCOMPARE(form->clear_list_item->text(), QString::fromUtf8("Очистити список"));
    QVERIFY(form->language_items[int(Language::kUkrainian)]->isChecked());
    // The window is asked for anew at each try, so the test holds no pointer across the switch and
    // does not care whether the debugger is retitled or rebuilt.
    QTRY_VERIFY(form->debugger_window() &&
                form->debugger_window()->windowTitle() == QString::fromUtf8("Налагоджувач Zemtar"));
    QVERIFY(form->debugger_window()->isVisible());
    QSettings saved(settings_file(), QSettings::IniFormat);
    QCOMPARE(saved.value(zemtar::kLanguageKey).toString(), QStringLiteral("uk"));
    QCOMPARE(zemtar::saved_language(), Language::kUkrainian);

    // Chosen again: not written again.
    QFile::remove(settings_file());
    // The file was deleted just before, so even rewriting the same value would bring it back and
    // be noticed.
    form->language_items[int(Language::kUkrainian)]->trigger();
    QVERIFY(!QFileInfo::exists(settings_file()));

    form->language_items[int(Language::kEnglish)]->trigger();
    QTRY_COMPARE(form->N1->title(), QStringLiteral("File"));
    QCOMPARE(form->N2->text(), QStringLiteral("Open"));
    QTRY_VERIFY(form->debugger_window() &&
                form->debugger_window()->windowTitle() == QStringLiteral("Zemtar Debugger"));
    QCOMPARE(zemtar::saved_language(), Language::kEnglish);
  }

  // The system's language through LANG, and the user's choice over it.
  void help_and_usage_errors_follow_the_language() {
    // Two settings folders: home stays empty throughout, so LANG decides, while chose_english
    // holds a saved choice.
    QTemporaryDir home, chose_english;
    zemtar::testing::write_file(chose_english.filePath("Zemtar/Zemtar.ini"),
                                "[view]\nlanguage=en\n");
    // C and de_DE have no translation here and give English. Under ru_RU the text is Russian with
    // home but English with chose_english. The rows with wrong arguments run on the offscreen
    // platform, so they need no display.
    const struct {
      QString lang;
      QString settings;
      QStringList args;
      QString start;
    } rows[] = {
        {"uk_UA.UTF-8",
         home.path(),
         {"--help"},
         "використання: zemtar [--rom ФАЙЛ] [--keymap ФАЙЛ|НАЗВА] [ФАЙЛ]\n"},
        {"ru_RU.UTF-8",
         home.path(),
         {"--help"},
         "использование: zemtar [--rom ФАЙЛ] [--keymap ФАЙЛ|ИМЯ] [ФАЙЛ]\n"},
        {"C", home.path(), {"--help"}, "usage: zemtar [--rom FILE] [--keymap FILE|NAME] [FILE]\n"},
        {"de_DE.UTF-8",
         home.path(),
         {"--help"},
         "usage: zemtar [--rom FILE] [--keymap FILE|NAME] [FILE]\n"},
        {"ru_RU.UTF-8",
         chose_english.path(),
         {"--help"},
         "usage: zemtar [--rom FILE] [--keymap FILE|NAME] [FILE]\n"},
        {"uk_UA.UTF-8",
         home.path(),
         {"-platform", "offscreen", "--bogus"},
         "zemtar: невідомий параметр «--bogus»\nвикористання: zemtar"},
        {"ru_RU.UTF-8",
         home.path(),
         {"-platform", "offscreen", "--rom"},
         "zemtar: после --rom нужен файл\nиспользование: zemtar"},
    };
    // Line lengths below are in QChar, not bytes, so a Cyrillic letter counts as one column
    // although UTF-8 takes two bytes for it.
    for (const auto& row : rows) {
      const QString out = run_zemtar(row.lang, row.args, row.settings);
      // Searched for anywhere in the output, so other lines ahead of it on the merged channels do
      // no harm.
      QVERIFY2(out.contains(row.start), qPrintable(row.lang + ": " + out));
      // Every line fits an 80-column terminal.
      for (const QString& line : out.split(QLatin1Char('\n')))
        QVERIFY2(line.size() <= 80, qPrintable(row.lang + ": " + line));
      // Every kind of file the window opens is named.
      if (row.args == QStringList{"--help"})
        for (const char* kind : {"(.lvt)", "(.sav)", "(.lvr", "(.a80, .asm"})
          QVERIFY2(out.contains(QLatin1String(kind)), qPrintable(row.lang + ": " + kind));
    }
    // Reading the choice writes nothing.
    QVERIFY(QDir(home.path()).isEmpty());
  }
};

// Supplies main() with the application object and runs the private slots. The .moc include after
// it is needed because a Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(LanguageTest)
#include "test_ui_language.moc"
