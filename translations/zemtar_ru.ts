<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru">
<context>
    <name>CommandLine</name>
    <message>
        <source>--keymap needs a file or a name</source>
        <translation>после --keymap нужен файл или имя</translation>
    </message>
    <message>
        <source>--rom needs a file</source>
        <translation>после --rom нужен файл</translation>
    </message>
    <message>
        <source>unknown option &apos;%1&apos;</source>
        <translation>неизвестный параметр «%1»</translation>
    </message>
    <message>
        <source>one FILE at most</source>
        <translation>не более одного ФАЙЛА</translation>
    </message>
    <message>
        <source>usage: zemtar [--rom FILE] [--keymap FILE|NAME] [FILE]
Runs the PK-01 Lvov emulator. FILE is loaded once the machine has started, as
if dropped on the window: a tape image (.lvt), a snapshot (.sav), a recording
(.lvr, which then plays) or a program&apos;s source (.a80, .asm: assembled and
loaded as the tape it makes).
  --rom FILE     the ROM image to use instead of the program&apos;s bios.dat
  --keymap FILE|NAME
                 send the host keys through a key map: a file, or full for the
                 map shipped beside the firmware (for this run only)
  -h, --help     show this help and exit
  -v, --version  show the version and exit
Qt&apos;s own options (-platform NAME, -display DISPLAY, ...) work as well.
</source>
        <translation>использование: zemtar [--rom ФАЙЛ] [--keymap ФАЙЛ|ИМЯ] [ФАЙЛ]
Запускает эмулятор ПК-01 «Львов». ФАЙЛ загружается, как только машина
запустится, так, будто его перетащили на окно: образ кассеты (.lvt), снимок
состояния (.sav), запись (.lvr, которая тогда воспроизводится) или исходный
текст программы (.a80, .asm: он ассемблируется и загружается как кассета,
которую он даёт).
  --rom ФАЙЛ     образ ПЗУ вместо bios.dat программы
  --keymap ФАЙЛ|ИМЯ
                 пропускать клавиши через назначение клавиш: файл или full
                 для назначения, поставляемого рядом с прошивкой (только
                 на этот запуск)
  -h, --help     показать эту справку и выйти
  -v, --version  показать версию и выйти
Собственные параметры Qt (-platform ИМЯ, -display ДИСПЛЕЙ, ...) тоже работают.
</translation>
    </message>
    <message>
        <source>FILE must not be empty</source>
        <translation>ФАЙЛ не может быть пустым</translation>
    </message>
</context>
<context>
    <name>IoError</name>
    <message>
        <source>Errors in the source</source>
        <translation>Ошибки в исходном тексте</translation>
    </message>
    <message>
        <source>Bad key map line</source>
        <translation>Неверная строка назначения клавиш</translation>
    </message>
    <message>
        <source>File not found</source>
        <translation>Файл не найден</translation>
    </message>
    <message>
        <source>Invalid filename</source>
        <translation>Недопустимое имя файла</translation>
    </message>
    <message>
        <source>Too many open files</source>
        <translation>Слишком много открытых файлов</translation>
    </message>
    <message>
        <source>File access denied</source>
        <translation>Доступ к файлу запрещён</translation>
    </message>
    <message>
        <source>Read beyond end of file</source>
        <translation>Файл закончился раньше, чем ожидалось</translation>
    </message>
    <message>
        <source>Disk full</source>
        <translation>Диск заполнен</translation>
    </message>
    <message>
        <source>Invalid numeric input</source>
        <translation>Неверное число</translation>
    </message>
    <message>
        <source>File too large</source>
        <translation>Файл слишком велик</translation>
    </message>
    <message>
        <source>Not a regular file</source>
        <translation>Это не обычный файл</translation>
    </message>
    <message>
        <source>Snapshot is incomplete</source>
        <translation>Снимок состояния неполный</translation>
    </message>
    <message>
        <source>Tape image is incomplete</source>
        <translation>Образ кассеты неполный</translation>
    </message>
    <message>
        <source>Tape block ends before it starts</source>
        <translation>Блок кассеты кончается раньше, чем начинается</translation>
    </message>
    <message>
        <source>Not a tape image or snapshot</source>
        <translation>Это не образ кассеты и не снимок состояния</translation>
    </message>
    <message>
        <source>ROM image is incomplete</source>
        <translation>Образ ПЗУ неполный</translation>
    </message>
    <message>
        <source>Too many levels of symbolic links</source>
        <translation>Слишком много уровней символических ссылок</translation>
    </message>
    <message>
        <source>Read-only file system</source>
        <translation>Файловая система только для чтения</translation>
    </message>
    <message>
        <source>Not a snapshot, so not replaced</source>
        <translation>Это не снимок состояния, поэтому он не заменён</translation>
    </message>
    <message>
        <source>Bad symbol line</source>
        <translation>Неверная строка символов</translation>
    </message>
    <message>
        <source>Not a folder</source>
        <translation>Это не папка</translation>
    </message>
    <message>
        <source>I/O error %1</source>
        <translation>Ошибка ввода-вывода %1</translation>
    </message>
    <message>
        <source>Not a recording</source>
        <translation>Это не запись</translation>
    </message>
    <message>
        <source>Recording is incomplete</source>
        <translation>Запись неполная</translation>
    </message>
    <message>
        <source>Recording is from another version of Zemtar</source>
        <translation>Запись сделана другой версией Zemtar</translation>
    </message>
    <message>
        <source>Recording is damaged</source>
        <translation>Запись повреждена</translation>
    </message>
</context>
<context>
    <name>zemtar::DebuggerWindow</name>
    <message>
        <source>Step over a line</source>
        <translation>Шаг через строку</translation>
    </message>
    <message>
        <source>PC is outside the source</source>
        <translation>PC вне текста программы</translation>
    </message>
    <message>
        <source>%1, line %2</source>
        <translation>%1, строка %2</translation>
    </message>
    <message>
        <source>Memory</source>
        <translation>Память</translation>
    </message>
    <message>
        <source>Address or label</source>
        <translation>Адрес или метка</translation>
    </message>
    <message>
        <source>As the processor sees it</source>
        <translation>Как её видит процессор</translation>
    </message>
    <message>
        <source>RAM</source>
        <translation>ОЗУ</translation>
    </message>
    <message>
        <source>Video RAM</source>
        <translation>Видеопамять</translation>
    </message>
    <message>
        <source>Address:</source>
        <translation>Адрес:</translation>
    </message>
    <message>
        <source>Registers</source>
        <translation>Регистры</translation>
    </message>
    <message>
        <source>Latches</source>
        <translation>Регистры-защёлки</translation>
    </message>
    <message>
        <source>All-RAM mode (latch C2 bit 1)</source>
        <translation>Режим «только ОЗУ» (защёлка C2, бит 1)</translation>
    </message>
    <message>
        <source>Zemtar Debugger</source>
        <translation>Отладчик Zemtar</translation>
    </message>
    <message>
        <source>Load symbols…</source>
        <translation>Загрузить символы…</translation>
    </message>
    <message>
        <source>Address, label or PC</source>
        <translation>Адрес, метка или PC</translation>
    </message>
    <message>
        <source>Go to:</source>
        <translation>Перейти к:</translation>
    </message>
    <message>
        <source>Break</source>
        <translation>Остановить</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Продолжить</translation>
    </message>
    <message>
        <source>Step</source>
        <translation>Шаг</translation>
    </message>
    <message>
        <source>Step over</source>
        <translation>Шаг с обходом</translation>
    </message>
    <message>
        <source>Step out</source>
        <translation>Шаг с выходом</translation>
    </message>
    <message>
        <source>Toggle breakpoint</source>
        <translation>Поставить/снять точку останова</translation>
    </message>
    <message>
        <source>Run to here</source>
        <translation>Выполнить до этого места</translation>
    </message>
    <message>
        <source>Stack</source>
        <translation>Стек</translation>
    </message>
    <message>
        <source>Breakpoints and watches</source>
        <translation>Точки останова и наблюдения</translation>
    </message>
    <message>
        <source>Address, label or range (4000-40FF)</source>
        <translation>Адрес, метка или диапазон (4000-40FF)</translation>
    </message>
    <message>
        <source>Break at</source>
        <translation>Поставить точку останова</translation>
    </message>
    <message>
        <source>Watch writes</source>
        <translation>Следить за записью</translation>
    </message>
    <message>
        <source>Watch reads</source>
        <translation>Следить за чтением</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Удалить</translation>
    </message>
    <message>
        <source>break  </source>
        <translation>останов  </translation>
    </message>
    <message>
        <source>write  </source>
        <translation>запись   </translation>
    </message>
    <message>
        <source>read   </source>
        <translation>чтение   </translation>
    </message>
    <message>
        <source>Stopped at </source>
        <translation>Остановлено на </translation>
    </message>
    <message>
        <source> at %1 (%2)</source>
        <translation> по адресу %1 (%2)</translation>
    </message>
    <message>
        <source> port %1</source>
        <translation> порт %1</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>Приостановлено</translation>
    </message>
    <message>
        <source>Running</source>
        <translation>Выполняется</translation>
    </message>
    <message>
        <source>Frames: %1   T-states: %2</source>
        <translation>Кадры: %1   Такты: %2</translation>
    </message>
    <message>
        <source>%1 symbols  </source>
        <translation>символов: %1  </translation>
    </message>
    <message>
        <source>Load symbols</source>
        <translation>Загрузить символы</translation>
    </message>
    <message>
        <source>Symbols (*.sym *.lst);;All files (*)</source>
        <translation>Символы (*.sym *.lst);;Все файлы (*)</translation>
    </message>
    <message>
        <source>Reading symbols…  </source>
        <translation>Чтение символов…  </translation>
    </message>
    <message>
        <source>breakpoint</source>
        <translation>точка останова</translation>
    </message>
    <message>
        <source>run to</source>
        <translation>выполнение до места</translation>
    </message>
    <message>
        <source>read watch</source>
        <translation>наблюдение за чтением</translation>
    </message>
    <message>
        <source>write watch</source>
        <translation>наблюдение за записью</translation>
    </message>
    <message>
        <source>IN watch</source>
        <translation>наблюдение за IN</translation>
    </message>
    <message>
        <source>OUT watch</source>
        <translation>наблюдение за OUT</translation>
    </message>
    <message>
        <source>step</source>
        <translation>шаг</translation>
    </message>
    <message>
        <source>step over</source>
        <translation>шаг с обходом</translation>
    </message>
    <message>
        <source>step out</source>
        <translation>шаг с выходом</translation>
    </message>
    <message>
        <source>T-state count</source>
        <translation>счётчик тактов</translation>
    </message>
    <message>
        <source>break</source>
        <translation>останов</translation>
    </message>
    <message>
        <source>Step back</source>
        <translation>Шаг назад</translation>
    </message>
    <message>
        <source>Run back</source>
        <translation>Выполнить назад</translation>
    </message>
    <message>
        <source>The history reaches no further back</source>
        <translation>Раньше в истории ничего нет</translation>
    </message>
    <message>
        <source>No earlier stop in the history</source>
        <translation>В истории нет более ранней остановки</translation>
    </message>
    <message>
        <source>step back</source>
        <translation>шаг назад</translation>
    </message>
</context>
<context>
    <name>zemtar::DisassemblyView</name>
    <message>
        <source>Run to here</source>
        <translation>Выполнить до этого места</translation>
    </message>
    <message>
        <source>Clear breakpoint</source>
        <translation>Снять точку останова</translation>
    </message>
    <message>
        <source>Set breakpoint</source>
        <translation>Поставить точку останова</translation>
    </message>
</context>
<context>
    <name>zemtar::KeyboardWindow</name>
    <message>
        <source>Keyboard</source>
        <translation>Клавиатура</translation>
    </message>
    <message>
        <source>Click a key to press it; right-click to hold it until the next click.</source>
        <translation>Щёлкните по клавише, чтобы нажать её; щёлкните правой кнопкой, чтобы удерживать её до следующего щелчка.</translation>
    </message>
    <message>
        <source>the key at column %1, row %2</source>
        <translation>клавиша в столбце %1, строке %2</translation>
    </message>
    <message>
        <source>the key at column %1, row %2 of the right block</source>
        <translation>клавиша в столбце %1, строке %2 правого блока</translation>
    </message>
    <message>
        <source>Take %1 off this key</source>
        <translation>Снять %1 с этой клавиши</translation>
    </message>
    <message>
        <source>Remap keys</source>
        <translation>Переназначить клавиши</translation>
    </message>
    <message>
        <source>Reset all keys</source>
        <translation>Сбросить все клавиши</translation>
    </message>
    <message>
        <source>Click the key to put a host key on; right-click a key to take a host key off it.</source>
        <translation>Щёлкните клавишу, на которую поставить клавишу компьютера; щёлкните клавишу правой кнопкой, чтобы снять с неё клавишу компьютера.</translation>
    </message>
    <message>
        <source>Press the host key to put on %1, or click another key.</source>
        <translation>Нажмите клавишу компьютера, которую поставить на %1, или щёлкните другую клавишу.</translation>
    </message>
</context>
<context>
    <name>zemtar::LocaleColumnsDelegate</name>
    <message numerus="yes">
        <source>%n bytes</source>
        <translation><numerusform>%n байт</numerusform><numerusform>%n байта</numerusform><numerusform>%n байт</numerusform></translation>
    </message>
</context>
<context>
    <name>zemtar::LvtOpenDialog</name>
    <message>
        <source>Open a PK-01 Lvov file</source>
        <translation>Открыть файл для ПК-01 «Львов»</translation>
    </message>
    <message>
        <source>Tapes, snapshots, recordings and programs (*.lvt *.sav *.lvr *.a80 *.asm)</source>
        <translation>Кассеты, снимки состояния, записи и программы (*.lvt *.sav *.lvr *.a80 *.asm)</translation>
    </message>
</context>
<context>
    <name>zemtar::ProgramEditor</name>
    <message>
        <source>Zemtar</source>
        <translation>Zemtar</translation>
    </message>
    <message>
        <source>The program %1 has changes that are not saved. Save them?</source>
        <translation>В программе %1 есть несохранённые изменения. Сохранить их?</translation>
    </message>
    <message>
        <source>Open…</source>
        <translation>Открыть…</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>Save as…</source>
        <translation>Сохранить как…</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>Запустить</translation>
    </message>
    <message>
        <source>Assemble, load and run (%1)</source>
        <translation>Ассемблировать, загрузить и запустить (%1)</translation>
    </message>
    <message>
        <source>Errors</source>
        <translation>Ошибки</translation>
    </message>
    <message>
        <source>; A program for the machine: ORG, then its instructions</source>
        <translation>; Программа для машины: ORG, затем её инструкции</translation>
    </message>
    <message>
        <source>Untitled</source>
        <translation>Без имени</translation>
    </message>
    <message>
        <source>%1%2 - Zemtar Program editor</source>
        <translation>%1%2 — Редактор программ Zemtar</translation>
    </message>
    <message>
        <source>Open program</source>
        <translation>Открыть программу</translation>
    </message>
    <message>
        <source>Programs (*.a80 *.asm)</source>
        <translation>Программы (*.a80 *.asm)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Все файлы (*)</translation>
    </message>
    <message>
        <source>Saved %1</source>
        <translation>Сохранено %1</translation>
    </message>
    <message>
        <source>Save program</source>
        <translation>Сохранить программу</translation>
    </message>
    <message>
        <source>Errors: %1; nothing was loaded</source>
        <translation>Ошибок: %1; ничего не загружено</translation>
    </message>
    <message>
        <source>Assembled %1 bytes and running</source>
        <translation>Ассемблировано %1 байт, выполняется</translation>
    </message>
</context>
<context>
    <name>zemtar::TMainForm</name>
    <message>
        <source>Keyboard</source>
        <translation>Клавиатура</translation>
    </message>
    <message>
        <source>On-screen keyboard…</source>
        <translation>Экранная клавиатура…</translation>
    </message>
    <message>
        <source>Key map</source>
        <translation>Назначение клавиш</translation>
    </message>
    <message>
        <source>Full</source>
        <translation>Полная</translation>
    </message>
    <message>
        <source>My key map</source>
        <translation>Моё назначение клавиш</translation>
    </message>
    <message>
        <source>Load key map…</source>
        <translation>Загрузить назначение клавиш…</translation>
    </message>
    <message>
        <source>Load key map</source>
        <translation>Загрузить назначение клавиш</translation>
    </message>
    <message>
        <source>Key maps (*.keymap)</source>
        <translation>Назначения клавиш (*.keymap)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Все файлы (*)</translation>
    </message>
    <message>
        <source>Zemtar</source>
        <translation>Zemtar</translation>
    </message>
    <message>
        <source>The clipboard holds no text.</source>
        <translation>В буфере обмена нет текста.</translation>
    </message>
    <message>
        <source>1 character of the text has no key on this machine and was skipped.</source>
        <translation>Для 1 символа текста на этой машине нет клавиши, он пропущен.</translation>
    </message>
    <message numerus="yes">
        <source>%n characters of the text have no key on this machine and were skipped.</source>
        <translation>
            <numerusform>Для %n символа текста на этой машине нет клавиши, они пропущены.</numerusform>
            <numerusform>Для %n символов текста на этой машине нет клавиш, они пропущены.</numerusform>
            <numerusform>Для %n символов текста на этой машине нет клавиш, они пропущены.</numerusform>
        </translation>
    </message>
    <message>
        <source>Snapshots (*.sav)</source>
        <translation>Снимки состояния (*.sav)</translation>
    </message>
    <message>
        <source>No quick save for this program yet.
</source>
        <translation>Для этой программы ещё нет быстрого сохранения.
</translation>
    </message>
    <message>
        <source>PNG images (*.png)</source>
        <translation>Изображения PNG (*.png)</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Файл</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Открыть</translation>
    </message>
    <message>
        <source>Recent files</source>
        <translation>Недавние файлы</translation>
    </message>
    <message>
        <source>Save snapshot…</source>
        <translation>Сохранить снимок состояния…</translation>
    </message>
    <message>
        <source>Quick save</source>
        <translation>Быстрое сохранение</translation>
    </message>
    <message>
        <source>Quick load</source>
        <translation>Быстрая загрузка</translation>
    </message>
    <message>
        <source>Save screenshot…</source>
        <translation>Сохранить снимок экрана…</translation>
    </message>
    <message>
        <source>Save screenshot at zoom…</source>
        <translation>Сохранить снимок экрана в масштабе…</translation>
    </message>
    <message>
        <source>Reset CPU</source>
        <translation>Сбросить процессор</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Пауза</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Выход</translation>
    </message>
    <message>
        <source>Clear list</source>
        <translation>Очистить список</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Правка</translation>
    </message>
    <message>
        <source>Paste text</source>
        <translation>Вставить текст</translation>
    </message>
    <message>
        <source>Stop typing</source>
        <translation>Остановить ввод</translation>
    </message>
    <message>
        <source>View</source>
        <translation>Вид</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Масштаб</translation>
    </message>
    <message>
        <source>Fill window</source>
        <translation>По размеру окна</translation>
    </message>
    <message>
        <source>Aspect</source>
        <translation>Пропорции</translation>
    </message>
    <message>
        <source>Square pixels</source>
        <translation>Квадратные пиксели</translation>
    </message>
    <message>
        <source>TV (4:3)</source>
        <translation>Телевизор (4:3)</translation>
    </message>
    <message>
        <source>Full screen</source>
        <translation>Во весь экран</translation>
    </message>
    <message>
        <source>Machine</source>
        <translation>Машина</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>Скорость</translation>
    </message>
    <message>
        <source>Unlimited</source>
        <translation>Без ограничения</translation>
    </message>
    <message>
        <source>Debugger…</source>
        <translation>Отладчик…</translation>
    </message>
    <message>
        <source>Program editor…</source>
        <translation>Редактор программ…</translation>
    </message>
    <message>
        <source>Save snapshot</source>
        <translation>Сохранить снимок состояния</translation>
    </message>
    <message>
        <source>Save screenshot</source>
        <translation>Сохранить снимок экрана</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Язык</translation>
    </message>
    <message>
        <source>System</source>
        <translation>Системный</translation>
    </message>
    <message>
        <source>Saved %1</source>
        <translation>Сохранено %1</translation>
    </message>
    <message>
        <source>Loaded %1</source>
        <translation>Загружено %1</translation>
    </message>
    <message>
        <source>Speed unlimited</source>
        <translation>Скорость без ограничения</translation>
    </message>
    <message>
        <source>Speed %1 %</source>
        <translation>Скорость %1 %</translation>
    </message>
    <message>
        <source>Move the pointer to the top edge for the menu: View › Full screen leaves it</source>
        <translation>Меню появляется у верхнего края: Вид › Во весь экран возвращает окно</translation>
    </message>
    <message>
        <source>The settings could not be saved; changes are kept until the program ends.</source>
        <translation>Не удалось сохранить настройки; изменения действуют, пока программа не завершится.</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>Приостановлено</translation>
    </message>
    <message>
        <source>%1 %</source>
        <translation>%1 %</translation>
    </message>
    <message>
        <source>Timeline</source>
        <translation>Шкала времени</translation>
    </message>
    <message>
        <source>Play from here</source>
        <translation>Продолжить отсюда</translation>
    </message>
    <message>
        <source>%1 s back</source>
        <translation>%1 с назад</translation>
    </message>
    <message>
        <source>Now</source>
        <translation>Сейчас</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>Запись</translation>
    </message>
    <message>
        <source>Recordings (*.lvr)</source>
        <translation>Записи (*.lvr)</translation>
    </message>
    <message>
        <source>Record…</source>
        <translation>Начать запись…</translation>
    </message>
    <message>
        <source>Stop recording</source>
        <translation>Остановить запись</translation>
    </message>
    <message>
        <source>Rewind</source>
        <translation>Перемотка назад</translation>
    </message>
    <message>
        <source>Back 1 second</source>
        <translation>Назад на 1 секунду</translation>
    </message>
    <message>
        <source>Back 5 seconds</source>
        <translation>Назад на 5 секунд</translation>
    </message>
    <message>
        <source>Timeline…</source>
        <translation>Шкала времени…</translation>
    </message>
    <message>
        <source>Export recording as GIF</source>
        <translation>Экспорт записи в GIF</translation>
    </message>
    <message>
        <source>GIF images (*.gif)</source>
        <translation>Изображения GIF (*.gif)</translation>
    </message>
    <message>
        <source>Exporting %1…</source>
        <translation>Экспорт %1…</translation>
    </message>
    <message>
        <source>Capture GIF</source>
        <translation>Запись GIF</translation>
    </message>
    <message>
        <source>GIF</source>
        <translation>GIF</translation>
    </message>
    <message>
        <source>Export recording as GIF…</source>
        <translation>Экспортировать запись в GIF…</translation>
    </message>
    <message>
        <source>Stop capture</source>
        <translation>Остановить запись GIF</translation>
    </message>
    <message>
        <source>Save recording as</source>
        <translation>Сохранить запись как</translation>
    </message>
    <message>
        <source>The recording has not been saved. Exit and lose it?</source>
        <translation>Запись не сохранена. Выйти и потерять её?</translation>
    </message>
    <message>
        <source>Play recording view-only</source>
        <translation>Воспроизвести запись только для просмотра</translation>
    </message>
    <message>
        <source>Playback ended</source>
        <translation>Воспроизведение завершено</translation>
    </message>
    <message>
        <source>You took over</source>
        <translation>Управление у вас</translation>
    </message>
    <message>
        <source>Save to slot</source>
        <translation>Сохранить в слот</translation>
    </message>
    <message>
        <source>Load from slot</source>
        <translation>Загрузить из слота</translation>
    </message>
    <message>
        <source>Play recording view-only…</source>
        <translation>Воспроизвести запись только для просмотра…</translation>
    </message>
    <message>
        <source>Shortcuts…</source>
        <translation>Горячие клавиши…</translation>
    </message>
    <message>
        <source>REC</source>
        <translation>ЗАПИСЬ</translation>
    </message>
    <message>
        <source>Playing %1 %2 / %3 s</source>
        <translation>Воспроизводится %1 %2 / %3 с</translation>
    </message>
    <message>
        <source>Opening %1 %2 %</source>
        <translation>Открывается %1 %2 %</translation>
    </message>
    <message>
        <source>Rewinding</source>
        <translation>Перемотка назад</translation>
    </message>
    <message>
        <source>Save to slot %1</source>
        <translation>Сохранить в слот %1</translation>
    </message>
    <message>
        <source>Load from slot %1</source>
        <translation>Загрузить из слота %1</translation>
    </message>
    <message>
        <source>Rewind while held</source>
        <translation>Назад, пока удерживается</translation>
    </message>
    <message>
        <source>Run fast while held</source>
        <translation>Быстро, пока удерживается</translation>
    </message>
    <message>
        <source>Debugger</source>
        <translation>Отладчик</translation>
    </message>
    <message>
        <source>Step in the debugger</source>
        <translation>Шаг в отладчике</translation>
    </message>
    <message>
        <source>Continue in the debugger</source>
        <translation>Продолжить в отладчике</translation>
    </message>
    <message>
        <source>Shortcuts</source>
        <translation>Горячие клавиши</translation>
    </message>
    <message>
        <source>Action</source>
        <translation>Действие</translation>
    </message>
    <message>
        <source>Key</source>
        <translation>Клавиша</translation>
    </message>
    <message>
        <source>Conflict</source>
        <translation>Конфликт</translation>
    </message>
    <message>
        <source>Change…</source>
        <translation>Изменить…</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Нет</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>По умолчанию</translation>
    </message>
    <message>
        <source>Fast speed:</source>
        <translation>Скорость «быстро»:</translation>
    </message>
    <message>
        <source>a key of the key map</source>
        <translation>клавиша из назначения клавиш</translation>
    </message>
    <message>
        <source>used by: %1</source>
        <translation>занята: %1</translation>
    </message>
    <message>
        <source>%1 is not free: %2</source>
        <translation>%1 не свободна: %2</translation>
    </message>
    <message>
        <source>Press the new key…</source>
        <translation>Нажмите новую клавишу…</translation>
    </message>
    <message>
        <source>Saved to slot %1</source>
        <translation>Сохранено в слот %1</translation>
    </message>
    <message>
        <source>Slot %1 is empty.
</source>
        <translation>Слот %1 пуст.
</translation>
    </message>
    <message>
        <source>Slot %1 is damaged and was not loaded.
</source>
        <translation>Слот %1 повреждён и не загружен.
</translation>
    </message>
    <message>
        <source>Slot %1 belongs to another program (%2) and was not loaded.
</source>
        <translation>Слот %1 принадлежит другой программе (%2) и не загружен.
</translation>
    </message>
    <message>
        <source>Loaded slot %1</source>
        <translation>Загружен слот %1</translation>
    </message>
    <message>
        <source>Slot 0 (quick save)</source>
        <translation>Слот 0 (быстрое сохранение)</translation>
    </message>
    <message>
        <source>Slot %1: empty</source>
        <translation>Слот %1: пуст</translation>
    </message>
    <message>
        <source>Slot %1: damaged</source>
        <translation>Слот %1: повреждён</translation>
    </message>
    <message>
        <source>Slot %1: from %2</source>
        <translation>Слот %1: из %2</translation>
    </message>
    <message>
        <source>Slot %1: %2</source>
        <translation>Слот %1: %2</translation>
    </message>
    <message>
        <source>As on the machine</source>
        <translation>Как на машине</translation>
    </message>
</context>
</TS>
