<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="uk">
<context>
    <name>CommandLine</name>
    <message>
        <source>--keymap needs a file or a name</source>
        <translation>після --keymap потрібен файл або назва</translation>
    </message>
    <message>
        <source>--rom needs a file</source>
        <translation>після --rom потрібен файл</translation>
    </message>
    <message>
        <source>unknown option &apos;%1&apos;</source>
        <translation>невідомий параметр «%1»</translation>
    </message>
    <message>
        <source>one FILE at most</source>
        <translation>не більше одного ФАЙЛУ</translation>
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
        <translation>використання: zemtar [--rom ФАЙЛ] [--keymap ФАЙЛ|НАЗВА] [ФАЙЛ]
Запускає емулятор ПК-01 «Львів». ФАЙЛ завантажується, щойно машина запуститься,
так, наче його перетягнули на вікно: образ касети (.lvt), знімок стану (.sav),
запис (.lvr, який тоді відтворюється) або вихідний текст програми (.a80, .asm:
його асемблюють і завантажують як касету, яку він дає).
  --rom ФАЙЛ     образ ПЗП замість bios.dat програми
  --keymap ФАЙЛ|НАЗВА
                 пропускати клавіші через призначення клавіш: файл або full
                 для призначення, що постачається поруч із прошивкою (лише
                 на цей запуск)
  -h, --help     показати цю довідку й вийти
  -v, --version  показати версію й вийти
Власні параметри Qt (-platform НАЗВА, -display ДИСПЛЕЙ, ...) теж працюють.
</translation>
    </message>
    <message>
        <source>FILE must not be empty</source>
        <translation>ФАЙЛ не може бути порожнім</translation>
    </message>
</context>
<context>
    <name>IoError</name>
    <message>
        <source>Errors in the source</source>
        <translation>Помилки у вихідному тексті</translation>
    </message>
    <message>
        <source>Bad key map line</source>
        <translation>Неправильний рядок призначення клавіш</translation>
    </message>
    <message>
        <source>File not found</source>
        <translation>Файл не знайдено</translation>
    </message>
    <message>
        <source>Invalid filename</source>
        <translation>Неприпустима назва файлу</translation>
    </message>
    <message>
        <source>Too many open files</source>
        <translation>Забагато відкритих файлів</translation>
    </message>
    <message>
        <source>File access denied</source>
        <translation>Доступ до файлу заборонено</translation>
    </message>
    <message>
        <source>Read beyond end of file</source>
        <translation>Файл закінчився раніше, ніж очікувалося</translation>
    </message>
    <message>
        <source>Disk full</source>
        <translation>Диск заповнено</translation>
    </message>
    <message>
        <source>Invalid numeric input</source>
        <translation>Неправильне число</translation>
    </message>
    <message>
        <source>File too large</source>
        <translation>Файл завеликий</translation>
    </message>
    <message>
        <source>Not a regular file</source>
        <translation>Це не звичайний файл</translation>
    </message>
    <message>
        <source>Snapshot is incomplete</source>
        <translation>Знімок стану неповний</translation>
    </message>
    <message>
        <source>Tape image is incomplete</source>
        <translation>Образ касети неповний</translation>
    </message>
    <message>
        <source>Tape block ends before it starts</source>
        <translation>Блок касети закінчується раніше, ніж починається</translation>
    </message>
    <message>
        <source>Not a tape image or snapshot</source>
        <translation>Це не образ касети й не знімок стану</translation>
    </message>
    <message>
        <source>ROM image is incomplete</source>
        <translation>Образ ПЗП неповний</translation>
    </message>
    <message>
        <source>Too many levels of symbolic links</source>
        <translation>Забагато рівнів символьних посилань</translation>
    </message>
    <message>
        <source>Read-only file system</source>
        <translation>Файлова система лише для читання</translation>
    </message>
    <message>
        <source>Not a snapshot, so not replaced</source>
        <translation>Це не знімок стану, тому його не замінено</translation>
    </message>
    <message>
        <source>Bad symbol line</source>
        <translation>Неправильний рядок символів</translation>
    </message>
    <message>
        <source>Not a folder</source>
        <translation>Це не тека</translation>
    </message>
    <message>
        <source>I/O error %1</source>
        <translation>Помилка введення-виведення %1</translation>
    </message>
    <message>
        <source>Not a recording</source>
        <translation>Це не запис</translation>
    </message>
    <message>
        <source>Recording is incomplete</source>
        <translation>Запис неповний</translation>
    </message>
    <message>
        <source>Recording is from another version of Zemtar</source>
        <translation>Запис зроблено іншою версією Zemtar</translation>
    </message>
    <message>
        <source>Recording is damaged</source>
        <translation>Запис пошкоджено</translation>
    </message>
</context>
<context>
    <name>zemtar::DebuggerWindow</name>
    <message>
        <source>Step over a line</source>
        <translation>Крок через рядок</translation>
    </message>
    <message>
        <source>PC is outside the source</source>
        <translation>PC поза текстом програми</translation>
    </message>
    <message>
        <source>%1, line %2</source>
        <translation>%1, рядок %2</translation>
    </message>
    <message>
        <source>Memory</source>
        <translation>Пам’ять</translation>
    </message>
    <message>
        <source>Address or label</source>
        <translation>Адреса або мітка</translation>
    </message>
    <message>
        <source>As the processor sees it</source>
        <translation>Як її бачить процесор</translation>
    </message>
    <message>
        <source>RAM</source>
        <translation>ОЗП</translation>
    </message>
    <message>
        <source>Video RAM</source>
        <translation>Відеопам’ять</translation>
    </message>
    <message>
        <source>Address:</source>
        <translation>Адреса:</translation>
    </message>
    <message>
        <source>Registers</source>
        <translation>Регістри</translation>
    </message>
    <message>
        <source>Latches</source>
        <translation>Регістри-засувки</translation>
    </message>
    <message>
        <source>All-RAM mode (latch C2 bit 1)</source>
        <translation>Режим «лише ОЗП» (засувка C2, біт 1)</translation>
    </message>
    <message>
        <source>Zemtar Debugger</source>
        <translation>Налагоджувач Zemtar</translation>
    </message>
    <message>
        <source>Load symbols…</source>
        <translation>Завантажити символи…</translation>
    </message>
    <message>
        <source>Address, label or PC</source>
        <translation>Адреса, мітка або PC</translation>
    </message>
    <message>
        <source>Go to:</source>
        <translation>Перейти до:</translation>
    </message>
    <message>
        <source>Break</source>
        <translation>Зупинити</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Продовжити</translation>
    </message>
    <message>
        <source>Step</source>
        <translation>Крок</translation>
    </message>
    <message>
        <source>Step over</source>
        <translation>Крок з обходом</translation>
    </message>
    <message>
        <source>Step out</source>
        <translation>Крок з виходом</translation>
    </message>
    <message>
        <source>Toggle breakpoint</source>
        <translation>Поставити/зняти точку зупинки</translation>
    </message>
    <message>
        <source>Run to here</source>
        <translation>Виконати до цього місця</translation>
    </message>
    <message>
        <source>Stack</source>
        <translation>Стек</translation>
    </message>
    <message>
        <source>Breakpoints and watches</source>
        <translation>Точки зупинки й спостереження</translation>
    </message>
    <message>
        <source>Address, label or range (4000-40FF)</source>
        <translation>Адреса, мітка або діапазон (4000-40FF)</translation>
    </message>
    <message>
        <source>Break at</source>
        <translation>Поставити точку зупинки</translation>
    </message>
    <message>
        <source>Watch writes</source>
        <translation>Стежити за записом</translation>
    </message>
    <message>
        <source>Watch reads</source>
        <translation>Стежити за читанням</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Вилучити</translation>
    </message>
    <message>
        <source>break  </source>
        <translation>зупинка  </translation>
    </message>
    <message>
        <source>write  </source>
        <translation>запис    </translation>
    </message>
    <message>
        <source>read   </source>
        <translation>читання  </translation>
    </message>
    <message>
        <source>Stopped at </source>
        <translation>Зупинено на </translation>
    </message>
    <message>
        <source> at %1 (%2)</source>
        <translation> за адресою %1 (%2)</translation>
    </message>
    <message>
        <source> port %1</source>
        <translation> порт %1</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>Призупинено</translation>
    </message>
    <message>
        <source>Running</source>
        <translation>Виконується</translation>
    </message>
    <message>
        <source>Frames: %1   T-states: %2</source>
        <translation>Кадри: %1   Такти: %2</translation>
    </message>
    <message>
        <source>%1 symbols  </source>
        <translation>символів: %1  </translation>
    </message>
    <message>
        <source>Load symbols</source>
        <translation>Завантажити символи</translation>
    </message>
    <message>
        <source>Symbols (*.sym *.lst);;All files (*)</source>
        <translation>Символи (*.sym *.lst);;Усі файли (*)</translation>
    </message>
    <message>
        <source>Reading symbols…  </source>
        <translation>Читання символів…  </translation>
    </message>
    <message>
        <source>breakpoint</source>
        <translation>точка зупинки</translation>
    </message>
    <message>
        <source>run to</source>
        <translation>виконання до місця</translation>
    </message>
    <message>
        <source>read watch</source>
        <translation>спостереження за читанням</translation>
    </message>
    <message>
        <source>write watch</source>
        <translation>спостереження за записом</translation>
    </message>
    <message>
        <source>IN watch</source>
        <translation>спостереження за IN</translation>
    </message>
    <message>
        <source>OUT watch</source>
        <translation>спостереження за OUT</translation>
    </message>
    <message>
        <source>step</source>
        <translation>крок</translation>
    </message>
    <message>
        <source>step over</source>
        <translation>крок з обходом</translation>
    </message>
    <message>
        <source>step out</source>
        <translation>крок з виходом</translation>
    </message>
    <message>
        <source>T-state count</source>
        <translation>лічильник тактів</translation>
    </message>
    <message>
        <source>break</source>
        <translation>зупинка</translation>
    </message>
    <message>
        <source>Step back</source>
        <translation>Крок назад</translation>
    </message>
    <message>
        <source>Run back</source>
        <translation>Виконати назад</translation>
    </message>
    <message>
        <source>The history reaches no further back</source>
        <translation>Історія не сягає далі назад</translation>
    </message>
    <message>
        <source>No earlier stop in the history</source>
        <translation>В історії немає попередньої зупинки</translation>
    </message>
    <message>
        <source>step back</source>
        <translation>крок назад</translation>
    </message>
</context>
<context>
    <name>zemtar::DisassemblyView</name>
    <message>
        <source>Run to here</source>
        <translation>Виконати до цього місця</translation>
    </message>
    <message>
        <source>Clear breakpoint</source>
        <translation>Зняти точку зупинки</translation>
    </message>
    <message>
        <source>Set breakpoint</source>
        <translation>Поставити точку зупинки</translation>
    </message>
</context>
<context>
    <name>zemtar::KeyboardWindow</name>
    <message>
        <source>Keyboard</source>
        <translation>Клавіатура</translation>
    </message>
    <message>
        <source>Click a key to press it; right-click to hold it until the next click.</source>
        <translation>Клацніть клавішу, щоб натиснути її; клацніть правою кнопкою, щоб утримувати її до наступного клацання.</translation>
    </message>
    <message>
        <source>the key at column %1, row %2</source>
        <translation>клавіша в стовпці %1, рядку %2</translation>
    </message>
    <message>
        <source>the key at column %1, row %2 of the right block</source>
        <translation>клавіша в стовпці %1, рядку %2 правого блоку</translation>
    </message>
    <message>
        <source>Take %1 off this key</source>
        <translation>Зняти %1 з цієї клавіші</translation>
    </message>
    <message>
        <source>Remap keys</source>
        <translation>Перепризначити клавіші</translation>
    </message>
    <message>
        <source>Reset all keys</source>
        <translation>Скинути всі клавіші</translation>
    </message>
    <message>
        <source>Click the key to put a host key on; right-click a key to take a host key off it.</source>
        <translation>Клацніть клавішу, на яку поставити клавішу комп’ютера; клацніть клавішу правою кнопкою, щоб зняти з неї клавішу комп’ютера.</translation>
    </message>
    <message>
        <source>Press the host key to put on %1, or click another key.</source>
        <translation>Натисніть клавішу комп’ютера, яку поставити на %1, або клацніть іншу клавішу.</translation>
    </message>
</context>
<context>
    <name>zemtar::LocaleColumnsDelegate</name>
    <message numerus="yes">
        <source>%n bytes</source>
        <translation><numerusform>%n байт</numerusform><numerusform>%n байти</numerusform><numerusform>%n байтів</numerusform></translation>
    </message>
</context>
<context>
    <name>zemtar::LvtOpenDialog</name>
    <message>
        <source>Open a PK-01 Lvov file</source>
        <translation>Відкрити файл для ПК-01 «Львів»</translation>
    </message>
    <message>
        <source>Tapes, snapshots, recordings and programs (*.lvt *.sav *.lvr *.a80 *.asm)</source>
        <translation>Касети, знімки стану, записи й програми (*.lvt *.sav *.lvr *.a80 *.asm)</translation>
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
        <translation>У програмі %1 є незбережені зміни. Зберегти їх?</translation>
    </message>
    <message>
        <source>Open…</source>
        <translation>Відкрити…</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Зберегти</translation>
    </message>
    <message>
        <source>Save as…</source>
        <translation>Зберегти як…</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>Запустити</translation>
    </message>
    <message>
        <source>Assemble, load and run (%1)</source>
        <translation>Асемблювати, завантажити й запустити (%1)</translation>
    </message>
    <message>
        <source>Errors</source>
        <translation>Помилки</translation>
    </message>
    <message>
        <source>; A program for the machine: ORG, then its instructions</source>
        <translation>; Програма для машини: ORG, далі її інструкції</translation>
    </message>
    <message>
        <source>Untitled</source>
        <translation>Без назви</translation>
    </message>
    <message>
        <source>%1%2 - Zemtar Program editor</source>
        <translation>%1%2 — Редактор програм Zemtar</translation>
    </message>
    <message>
        <source>Open program</source>
        <translation>Відкрити програму</translation>
    </message>
    <message>
        <source>Programs (*.a80 *.asm)</source>
        <translation>Програми (*.a80 *.asm)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Усі файли (*)</translation>
    </message>
    <message>
        <source>Saved %1</source>
        <translation>Збережено %1</translation>
    </message>
    <message>
        <source>Save program</source>
        <translation>Зберегти програму</translation>
    </message>
    <message>
        <source>Errors: %1; nothing was loaded</source>
        <translation>Помилок: %1; нічого не завантажено</translation>
    </message>
    <message>
        <source>Assembled %1 bytes and running</source>
        <translation>Асембльовано %1 байтів, виконується</translation>
    </message>
</context>
<context>
    <name>zemtar::TMainForm</name>
    <message>
        <source>Keyboard</source>
        <translation>Клавіатура</translation>
    </message>
    <message>
        <source>On-screen keyboard…</source>
        <translation>Екранна клавіатура…</translation>
    </message>
    <message>
        <source>Key map</source>
        <translation>Призначення клавіш</translation>
    </message>
    <message>
        <source>Full</source>
        <translation>Повна</translation>
    </message>
    <message>
        <source>My key map</source>
        <translation>Моє призначення клавіш</translation>
    </message>
    <message>
        <source>Load key map…</source>
        <translation>Завантажити призначення клавіш…</translation>
    </message>
    <message>
        <source>Load key map</source>
        <translation>Завантажити призначення клавіш</translation>
    </message>
    <message>
        <source>Key maps (*.keymap)</source>
        <translation>Призначення клавіш (*.keymap)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Усі файли (*)</translation>
    </message>
    <message>
        <source>Zemtar</source>
        <translation>Zemtar</translation>
    </message>
    <message>
        <source>The clipboard holds no text.</source>
        <translation>У буфері обміну немає тексту.</translation>
    </message>
    <message>
        <source>1 character of the text has no key on this machine and was skipped.</source>
        <translation>Для 1 символу тексту на цій машині немає клавіші, його пропущено.</translation>
    </message>
    <message numerus="yes">
        <source>%n characters of the text have no key on this machine and were skipped.</source>
        <translation>
            <numerusform>Для %n символу тексту на цій машині немає клавіші, їх пропущено.</numerusform>
            <numerusform>Для %n символів тексту на цій машині немає клавіш, їх пропущено.</numerusform>
            <numerusform>Для %n символів тексту на цій машині немає клавіш, їх пропущено.</numerusform>
        </translation>
    </message>
    <message>
        <source>Snapshots (*.sav)</source>
        <translation>Знімки стану (*.sav)</translation>
    </message>
    <message>
        <source>No quick save for this program yet.
</source>
        <translation>Для цієї програми ще немає швидкого збереження.
</translation>
    </message>
    <message>
        <source>PNG images (*.png)</source>
        <translation>Зображення PNG (*.png)</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Файл</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Відкрити</translation>
    </message>
    <message>
        <source>Recent files</source>
        <translation>Останні файли</translation>
    </message>
    <message>
        <source>Save snapshot…</source>
        <translation>Зберегти знімок стану…</translation>
    </message>
    <message>
        <source>Quick save</source>
        <translation>Швидке збереження</translation>
    </message>
    <message>
        <source>Quick load</source>
        <translation>Швидке завантаження</translation>
    </message>
    <message>
        <source>Save screenshot…</source>
        <translation>Зберегти знімок екрана…</translation>
    </message>
    <message>
        <source>Save screenshot at zoom…</source>
        <translation>Зберегти знімок екрана в масштабі…</translation>
    </message>
    <message>
        <source>Reset CPU</source>
        <translation>Скинути процесор</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Пауза</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Вихід</translation>
    </message>
    <message>
        <source>Clear list</source>
        <translation>Очистити список</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Редагування</translation>
    </message>
    <message>
        <source>Paste text</source>
        <translation>Вставити текст</translation>
    </message>
    <message>
        <source>Stop typing</source>
        <translation>Зупинити введення</translation>
    </message>
    <message>
        <source>View</source>
        <translation>Вигляд</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Масштаб</translation>
    </message>
    <message>
        <source>Fill window</source>
        <translation>За розміром вікна</translation>
    </message>
    <message>
        <source>Aspect</source>
        <translation>Пропорції</translation>
    </message>
    <message>
        <source>Square pixels</source>
        <translation>Квадратні пікселі</translation>
    </message>
    <message>
        <source>TV (4:3)</source>
        <translation>Телевізор (4:3)</translation>
    </message>
    <message>
        <source>Full screen</source>
        <translation>На весь екран</translation>
    </message>
    <message>
        <source>Machine</source>
        <translation>Машина</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>Швидкість</translation>
    </message>
    <message>
        <source>Unlimited</source>
        <translation>Без обмеження</translation>
    </message>
    <message>
        <source>Debugger…</source>
        <translation>Налагоджувач…</translation>
    </message>
    <message>
        <source>Program editor…</source>
        <translation>Редактор програм…</translation>
    </message>
    <message>
        <source>Save snapshot</source>
        <translation>Зберегти знімок стану</translation>
    </message>
    <message>
        <source>Save screenshot</source>
        <translation>Зберегти знімок екрана</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Мова</translation>
    </message>
    <message>
        <source>System</source>
        <translation>Системна</translation>
    </message>
    <message>
        <source>Saved %1</source>
        <translation>Збережено %1</translation>
    </message>
    <message>
        <source>Loaded %1</source>
        <translation>Завантажено %1</translation>
    </message>
    <message>
        <source>Speed unlimited</source>
        <translation>Швидкість без обмеження</translation>
    </message>
    <message>
        <source>Speed %1 %</source>
        <translation>Швидкість %1 %</translation>
    </message>
    <message>
        <source>Move the pointer to the top edge for the menu: View › Full screen leaves it</source>
        <translation>Меню з’являється біля верхнього краю: Вигляд › На весь екран повертає вікно</translation>
    </message>
    <message>
        <source>The settings could not be saved; changes are kept until the program ends.</source>
        <translation>Не вдалося зберегти налаштування; зміни діятимуть, доки програма не завершиться.</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>Призупинено</translation>
    </message>
    <message>
        <source>%1 %</source>
        <translation>%1 %</translation>
    </message>
    <message>
        <source>Timeline</source>
        <translation>Шкала часу</translation>
    </message>
    <message>
        <source>Play from here</source>
        <translation>Продовжити звідси</translation>
    </message>
    <message>
        <source>%1 s back</source>
        <translation>%1 с тому</translation>
    </message>
    <message>
        <source>Now</source>
        <translation>Зараз</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>Запис</translation>
    </message>
    <message>
        <source>Recordings (*.lvr)</source>
        <translation>Записи (*.lvr)</translation>
    </message>
    <message>
        <source>Record…</source>
        <translation>Почати запис…</translation>
    </message>
    <message>
        <source>Stop recording</source>
        <translation>Зупинити запис</translation>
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
        <translation>Шкала часу…</translation>
    </message>
    <message>
        <source>Export recording as GIF</source>
        <translation>Експорт запису в GIF</translation>
    </message>
    <message>
        <source>GIF images (*.gif)</source>
        <translation>Зображення GIF (*.gif)</translation>
    </message>
    <message>
        <source>Exporting %1…</source>
        <translation>Експорт %1…</translation>
    </message>
    <message>
        <source>Capture GIF</source>
        <translation>Запис GIF</translation>
    </message>
    <message>
        <source>GIF</source>
        <translation>GIF</translation>
    </message>
    <message>
        <source>Export recording as GIF…</source>
        <translation>Експортувати запис у GIF…</translation>
    </message>
    <message>
        <source>Stop capture</source>
        <translation>Зупинити запис GIF</translation>
    </message>
    <message>
        <source>Save recording as</source>
        <translation>Зберегти запис як</translation>
    </message>
    <message>
        <source>The recording has not been saved. Exit and lose it?</source>
        <translation>Запис не збережено. Вийти й втратити його?</translation>
    </message>
    <message>
        <source>Play recording view-only</source>
        <translation>Відтворити запис лише для перегляду</translation>
    </message>
    <message>
        <source>Playback ended</source>
        <translation>Відтворення завершено</translation>
    </message>
    <message>
        <source>You took over</source>
        <translation>Керування у вас</translation>
    </message>
    <message>
        <source>Save to slot</source>
        <translation>Зберегти в слот</translation>
    </message>
    <message>
        <source>Load from slot</source>
        <translation>Завантажити зі слота</translation>
    </message>
    <message>
        <source>Play recording view-only…</source>
        <translation>Відтворити запис лише для перегляду…</translation>
    </message>
    <message>
        <source>Shortcuts…</source>
        <translation>Швидкі клавіші…</translation>
    </message>
    <message>
        <source>REC</source>
        <translation>ЗАПИС</translation>
    </message>
    <message>
        <source>Playing %1 %2 / %3 s</source>
        <translation>Відтворюється %1 %2 / %3 с</translation>
    </message>
    <message>
        <source>Opening %1 %2 %</source>
        <translation>Відкривається %1 %2 %</translation>
    </message>
    <message>
        <source>Rewinding</source>
        <translation>Перемотування назад</translation>
    </message>
    <message>
        <source>Save to slot %1</source>
        <translation>Зберегти в слот %1</translation>
    </message>
    <message>
        <source>Load from slot %1</source>
        <translation>Завантажити зі слота %1</translation>
    </message>
    <message>
        <source>Rewind while held</source>
        <translation>Назад, поки утримується</translation>
    </message>
    <message>
        <source>Run fast while held</source>
        <translation>Швидко, поки утримується</translation>
    </message>
    <message>
        <source>Debugger</source>
        <translation>Налагоджувач</translation>
    </message>
    <message>
        <source>Step in the debugger</source>
        <translation>Крок у налагоджувачі</translation>
    </message>
    <message>
        <source>Continue in the debugger</source>
        <translation>Продовжити в налагоджувачі</translation>
    </message>
    <message>
        <source>Shortcuts</source>
        <translation>Швидкі клавіші</translation>
    </message>
    <message>
        <source>Action</source>
        <translation>Дія</translation>
    </message>
    <message>
        <source>Key</source>
        <translation>Клавіша</translation>
    </message>
    <message>
        <source>Conflict</source>
        <translation>Конфлікт</translation>
    </message>
    <message>
        <source>Change…</source>
        <translation>Змінити…</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Немає</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Типово</translation>
    </message>
    <message>
        <source>Fast speed:</source>
        <translation>Швидкість «швидко»:</translation>
    </message>
    <message>
        <source>a key of the key map</source>
        <translation>клавіша з призначення клавіш</translation>
    </message>
    <message>
        <source>used by: %1</source>
        <translation>зайнята: %1</translation>
    </message>
    <message>
        <source>%1 is not free: %2</source>
        <translation>%1 не вільна: %2</translation>
    </message>
    <message>
        <source>Press the new key…</source>
        <translation>Натисніть нову клавішу…</translation>
    </message>
    <message>
        <source>Saved to slot %1</source>
        <translation>Збережено в слот %1</translation>
    </message>
    <message>
        <source>Slot %1 is empty.
</source>
        <translation>Слот %1 порожній.
</translation>
    </message>
    <message>
        <source>Slot %1 is damaged and was not loaded.
</source>
        <translation>Слот %1 пошкоджено, його не завантажено.
</translation>
    </message>
    <message>
        <source>Slot %1 belongs to another program (%2) and was not loaded.
</source>
        <translation>Слот %1 належить іншій програмі (%2), його не завантажено.
</translation>
    </message>
    <message>
        <source>Loaded slot %1</source>
        <translation>Завантажено слот %1</translation>
    </message>
    <message>
        <source>Slot 0 (quick save)</source>
        <translation>Слот 0 (швидке збереження)</translation>
    </message>
    <message>
        <source>Slot %1: empty</source>
        <translation>Слот %1: порожній</translation>
    </message>
    <message>
        <source>Slot %1: damaged</source>
        <translation>Слот %1: пошкоджений</translation>
    </message>
    <message>
        <source>Slot %1: from %2</source>
        <translation>Слот %1: з %2</translation>
    </message>
    <message>
        <source>Slot %1: %2</source>
        <translation>Слот %1: %2</translation>
    </message>
    <message>
        <source>As on the machine</source>
        <translation>Як на машині</translation>
    </message>
</context>
</TS>
