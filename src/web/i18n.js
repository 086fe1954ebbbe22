// The page's languages: English as written in index.html and zemtar.js, Ukrainian and Russian
// from the window's translations (texts.js, which the build makes from translations/*.ts) and,
// for the page's own texts, the tables below. The language is the browser's unless the user
// chose one in the page's menu; the choice is kept only when it is made.
import { ERROR_TEXTS, WINDOW_TEXTS } from './texts.js';

// The page's own texts, which the window does not have. A text the window has comes from its
// translations, so that the two say it alike.
const TEXTS = {
  uk: {
    'Demo tape': 'Демо-касета',
    'Hello tape': 'Касета Hello',
    'Back 1 s': 'Назад 1 с',
    'Back 5 s': 'Назад 5 с',
    'Screenshot': 'Знімок екрана',
    'Paste text…': 'Вставити текст…',
    'Browser': 'Як у браузері',
    'ROM image…': 'Образ ПЗП…',
    'Built-in firmware': 'Вбудована прошивка',
    'Keep my ROM image in this browser': 'Зберігати мій образ ПЗП у цьому браузері',
    'Click the screen to type. Drop a .lvt tape, a .sav snapshot or a .lvr recording anywhere on the page.':
      'Клацніть екран, щоб друкувати. Перетягніть касету .lvt, знімок стану .sav або запис .lvr будь-куди на сторінку.',
    'A new version of Zemtar is ready.': 'Нова версія Zemtar готова.',
    Reload: 'Перезавантажити',
    "The machine's screen: click it to type": 'Екран машини: клацніть його, щоб друкувати',
    "Text to type on the machine's keys": 'Текст, який надрукувати клавішами машини',
    'Type': 'Надрукувати',
    'Cancel': 'Скасувати',
    'OK': 'Гаразд',
    'ROM image': 'Образ ПЗП',
    'The file could not be read.': 'Не вдалося прочитати файл.',
    'The tape could not be fetched.': 'Не вдалося отримати касету.',
    'Kept saves…': 'Збережені стани…',
    'Kept saves': 'Збережені стани',
    'No saves are kept in this browser.': 'У цьому браузері немає збережених станів.',
    'Download': 'Зберегти файл',
    'Delete': 'Видалити',
    'Close': 'Закрити',
    'No quick save for this program yet.': 'Для цієї програми ще немає швидкого збереження.',
    'The quick save could not be kept in this browser.': 'Швидке збереження не вдалося записати в браузер.',
    'The snapshot could not be fetched.': 'Не вдалося отримати знімок стану.',
    'The ROM image could not be fetched.': 'Не вдалося отримати образ ПЗП.',
    'The key map could not be fetched.': 'Не вдалося отримати призначення клавіш.',
    'The address parameter is not understood.': 'Незрозумілий параметр посилання.',
    'Cannot keep the ROM image.': 'Не вдалося зберегти образ ПЗП.',
    'There is no such speed.': 'Такої швидкості немає.',
    'The ROM image kept in this browser could not be read, so it is forgotten.':
      'Образ ПЗП, збережений у цьому браузері, не вдалося прочитати, тож його забуто.',
    'The ROM image is too large to keep in this browser.': 'Образ ПЗП завеликий, щоб зберегти його в цьому браузері.',
    'Record': 'Почати запис',
    'There is no such scale.': 'Такого масштабу немає.',
    'Hold to rewind': 'Утримуйте — назад',
    'Hold to run fast': 'Утримуйте — швидко',
    'Save slots': 'Слоти збереження',
    'Save': 'Зберегти',
    'Load': 'Завантажити',
    'Playing': 'Відтворюється',
    'Opening': 'Відкривається',
    'Saved': 'Збережено',
    'Saved to slot': 'Збережено в слот',
    'Loaded slot': 'Завантажено слот',
    'Empty': 'Порожній',
    'Damaged': 'Пошкоджений',
    'From': 'З',
    'This save slot is empty.': 'Цей слот збереження порожній.',
    'The save slot is damaged, so it was not loaded.': 'Слот збереження пошкоджено, тож його не завантажено.',
    'The save slot belongs to another program, so it was not loaded.': 'Слот збереження належить іншій програмі, тож його не завантажено.',
    'The save slot could not be kept in this browser.': 'Не вдалося зберегти слот у цьому браузері.',
    'Program': 'Програма',
    'Name': 'Назва',
    'Link': 'Посилання',
    'Run': 'Запустити',
    '; A program for the machine: ORG, then its instructions': '; Програма для машини: ORG, далі її інструкції',
    'Assemble, load and run (Ctrl+Enter)': 'Асемблювати, завантажити й запустити (Ctrl+Enter)',
    'An address that opens this program': 'Адреса, що відкриває цю програму',
    'The address that opens this program': 'Адреса, що відкриває цю програму',
    "The program's source": 'Текст програми',
    'The program could not be kept in this browser.': 'Не вдалося зберегти програму в цьому браузері.',
    'Errors: {n}; nothing was loaded.': 'Помилок: {n}; нічого не завантажено.',
    'Assembled; running.': 'Асембльовано; виконується.',
    'The program could not be fetched.': 'Не вдалося отримати програму.',
    'The Program panel could not be fetched.': 'Не вдалося отримати панель «Програма».',
    'This is no program source.': 'Це не текст програми.',
    'The program in the address could not be read.': 'Не вдалося прочитати програму з адреси.',
    'Menu': 'Меню',
    "The machine's keyboard": 'Клавіатура машини',
    'Enter': 'Ввід',
    'Backspace': 'Забій',
    'Shift': 'Регістр',
    'Space': 'Пробіл',
    'Right': 'Праворуч',
    'Up': 'Угору',
    'Left': 'Ліворуч',
    'Down': 'Донизу',
    'Key without a legend': 'Клавіша без напису',
    'Key code %1': 'Код клавіші %1',
  },
  ru: {
    'Demo tape': 'Демо-кассета',
    'Hello tape': 'Кассета Hello',
    'Back 1 s': 'Назад 1 с',
    'Back 5 s': 'Назад 5 с',
    'Screenshot': 'Снимок экрана',
    'Paste text…': 'Вставить текст…',
    'Browser': 'Как в браузере',
    'ROM image…': 'Образ ПЗУ…',
    'Built-in firmware': 'Встроенная прошивка',
    'Keep my ROM image in this browser': 'Хранить мой образ ПЗУ в этом браузере',
    'Click the screen to type. Drop a .lvt tape, a .sav snapshot or a .lvr recording anywhere on the page.':
      'Щёлкните по экрану, чтобы печатать. Перетащите кассету .lvt, снимок состояния .sav или запись .lvr в любое место страницы.',
    'A new version of Zemtar is ready.': 'Новая версия Zemtar готова.',
    Reload: 'Перезагрузить',
    "The machine's screen: click it to type": 'Экран машины: щёлкните по нему, чтобы печатать',
    "Text to type on the machine's keys": 'Текст, который напечатать клавишами машины',
    'Type': 'Напечатать',
    'Cancel': 'Отмена',
    'OK': 'ОК',
    'ROM image': 'Образ ПЗУ',
    'The file could not be read.': 'Не удалось прочитать файл.',
    'The tape could not be fetched.': 'Не удалось получить кассету.',
    'Kept saves…': 'Сохранённые состояния…',
    'Kept saves': 'Сохранённые состояния',
    'No saves are kept in this browser.': 'В этом браузере нет сохранённых состояний.',
    'Download': 'Скачать',
    'Delete': 'Удалить',
    'Close': 'Закрыть',
    'No quick save for this program yet.': 'Для этой программы ещё нет быстрого сохранения.',
    'The quick save could not be kept in this browser.': 'Быстрое сохранение не удалось записать в браузер.',
    'The snapshot could not be fetched.': 'Не удалось получить снимок состояния.',
    'The ROM image could not be fetched.': 'Не удалось получить образ ПЗУ.',
    'The key map could not be fetched.': 'Не удалось получить назначение клавиш.',
    'The address parameter is not understood.': 'Непонятный параметр ссылки.',
    'Cannot keep the ROM image.': 'Не удалось сохранить образ ПЗУ.',
    'There is no such speed.': 'Такой скорости нет.',
    'The ROM image kept in this browser could not be read, so it is forgotten.':
      'Образ ПЗУ, сохранённый в этом браузере, не удалось прочитать, поэтому он забыт.',
    'The ROM image is too large to keep in this browser.': 'Образ ПЗУ слишком велик, чтобы хранить его в этом браузере.',
    'Record': 'Начать запись',
    'There is no such scale.': 'Такого масштаба нет.',
    'Hold to rewind': 'Удерживайте — назад',
    'Hold to run fast': 'Удерживайте — быстро',
    'Save slots': 'Слоты сохранения',
    'Save': 'Сохранить',
    'Load': 'Загрузить',
    'Playing': 'Воспроизводится',
    'Opening': 'Открывается',
    'Saved': 'Сохранено',
    'Saved to slot': 'Сохранено в слот',
    'Loaded slot': 'Загружен слот',
    'Empty': 'Пуст',
    'Damaged': 'Повреждён',
    'From': 'Из',
    'This save slot is empty.': 'Этот слот сохранения пуст.',
    'The save slot is damaged, so it was not loaded.': 'Слот сохранения повреждён, поэтому он не загружен.',
    'The save slot belongs to another program, so it was not loaded.': 'Слот сохранения принадлежит другой программе, поэтому он не загружен.',
    'The save slot could not be kept in this browser.': 'Не удалось сохранить слот в этом браузере.',
    'Program': 'Программа',
    'Name': 'Название',
    'Link': 'Ссылка',
    'Run': 'Запустить',
    '; A program for the machine: ORG, then its instructions': '; Программа для машины: ORG, затем её инструкции',
    'Assemble, load and run (Ctrl+Enter)': 'Ассемблировать, загрузить и запустить (Ctrl+Enter)',
    'An address that opens this program': 'Адрес, открывающий эту программу',
    'The address that opens this program': 'Адрес, открывающий эту программу',
    "The program's source": 'Текст программы',
    'The program could not be kept in this browser.': 'Не удалось сохранить программу в этом браузере.',
    'Errors: {n}; nothing was loaded.': 'Ошибок: {n}; ничего не загружено.',
    'Assembled; running.': 'Ассемблировано; выполняется.',
    'The program could not be fetched.': 'Не удалось получить программу.',
    'The Program panel could not be fetched.': 'Не удалось получить панель «Программа».',
    'This is no program source.': 'Это не текст программы.',
    'The program in the address could not be read.': 'Не удалось прочитать программу из адреса.',
    'Menu': 'Меню',
    "The machine's keyboard": 'Клавиатура машины',
    'Enter': 'Ввод',
    'Backspace': 'Забой',
    'Shift': 'Регистр',
    'Space': 'Пробел',
    'Right': 'Вправо',
    'Up': 'Вверх',
    'Left': 'Влево',
    'Down': 'Вниз',
    'Key without a legend': 'Клавиша без надписи',
    'Key code %1': 'Код клавиши %1',
  },
};

// The core's errors by their code (src/core/io_error.h), as the window shows them.
const ERRORS = {
  uk: {
    2: 'Файл не знайдено', 3: 'Неприпустима назва файлу', 5: 'Доступ до файлу заборонено',
    100: 'Файл закінчився раніше, ніж очікувалося', 1000: 'Файл завеликий', 1001: 'Це не звичайний файл',
    1002: 'Знімок стану неповний', 1003: 'Образ касети неповний',
    1004: 'Блок касети закінчується раніше, ніж починається',
    1005: 'Це не образ касети й не знімок стану', 1006: 'Образ ПЗП неповний',
    1020: 'Це не запис', 1021: 'Запис неповний', 1022: 'Запис зроблено іншою версією Zemtar',
    1023: 'Запис пошкоджено',
    1024: 'Неправильний рядок призначення клавіш',
  },
  ru: {
    2: 'Файл не найден', 3: 'Недопустимое имя файла', 5: 'Доступ к файлу запрещён',
    100: 'Файл закончился раньше, чем ожидалось', 1000: 'Файл слишком велик', 1001: 'Это не обычный файл',
    1002: 'Снимок состояния неполный', 1003: 'Образ кассеты неполный',
    1004: 'Блок кассеты кончается раньше, чем начинается',
    1005: 'Это не образ кассеты и не снимок состояния', 1006: 'Образ ПЗУ неполный',
    1020: 'Это не запись', 1021: 'Запись неполная', 1022: 'Запись сделана другой версией Zemtar',
    1023: 'Запись повреждена',
    1024: 'Неверная строка назначения клавиш',
  },
};

export const LANGUAGES = ['uk', 'ru'];
const KEY = 'zemtar-language';

// '' for the browser's language, else 'en', 'uk' or 'ru'.
export function chosen_language() {
  try {
    const v = localStorage.getItem(KEY) || '';
    return ['en', ...LANGUAGES].includes(v) ? v : '';
  } catch {
    return '';
  }
}

// What '' stands for: the first of the browser's languages that the page has, else English.
export function browser_language(languages = navigator.languages || [navigator.language]) {
  for (const l of languages) {
    const base = String(l).toLowerCase().split('-')[0];
    if (base === 'en' || LANGUAGES.includes(base)) return base;
  }
  return 'en';
}

let current = 'en';
export const language = () => current;

// The same English in another sense than the window's: the page's own words for it. (The
// window's "Record" names its save dialog; the page's is the button.)
const OTHER_SENSE = new Set(['Record']);

function lookup(english) {
  if (!OTHER_SENSE.has(english)) {
    const shared = WINDOW_TEXTS[current] && WINDOW_TEXTS[current][english];
    if (shared) return shared;
  }
  return TEXTS[current] && TEXTS[current][english];
}

// Texts with a number, by the plural forms of each language (Intl.PluralRules' names).
const COUNTED = {
  '%n characters of the text have no key on this machine and were skipped.': {
    en: {
      one: '%n character of the text has no key on this machine and was skipped.',
      other: '%n characters of the text have no key on this machine and were skipped.',
    },
    uk: {
      one: 'Для %n символу тексту на цій машині немає клавіші, його пропущено.',
      few: 'Для %n символів тексту на цій машині немає клавіш, їх пропущено.',
      many: 'Для %n символів тексту на цій машині немає клавіш, їх пропущено.',
    },
    ru: {
      one: 'Для %n символа текста на этой машине нет клавиши, он пропущен.',
      few: 'Для %n символов текста на этой машине нет клавиш, они пропущены.',
      many: 'Для %n символов текста на этой машине нет клавиш, они пропущены.',
    },
  },
};
export function t_count(english, n) {
  const forms = COUNTED[english]?.[current] ?? COUNTED[english]?.en;
  const form = forms && (forms[new Intl.PluralRules(current).select(n)] ?? forms.other ?? forms.many);
  return (form ?? english).replace('%n', String(n));
}

// A text of the page in the current language; English when there is none.
export function t(english) {
  return lookup(english) || english;
}

// The page's own texts that the window's translations have too, which they would hide (the
// tests ask for none).
export function shadowed_texts() {
  const out = [];
  for (const l of Object.keys(TEXTS))
    for (const english of Object.keys(TEXTS[l]))
      if (!OTHER_SENSE.has(english) && WINDOW_TEXTS[l] && english in WINDOW_TEXTS[l]) out.push(`${l}: ${english}`);
  return out;
}

// The core's message "MESSAGE.\nNAME" in the current language, as the window shows it. code is
// the core's error code (0: a message of the page's own, which t() translates).
export function error_text(message, code) {
  const table = ERROR_TEXTS[current];
  const dot = message.indexOf('.');
  if (!code || !table || dot < 0) return message;
  const words = message.slice(0, dot);
  // A number after the words stays ("Bad key map line 2").
  const number = words.match(/ (\d+)$/);
  const head = number ? words.slice(0, -number[0].length) : words;
  if (table[words]) return table[words] + message.slice(dot);
  if (number && table[head]) return table[head] + number[0] + message.slice(dot);
  return message;
}

// Texts that are the same in every language: the name, and the languages' own names.
const SAME = new Set(['Zemtar', 'English', 'Українська', 'Русский']);

// The page's English texts that the current language has no translation for (the tests ask),
// and of these others (the messages the scripts show).
export function missing_texts(root = document.body, others = []) {
  if (current === 'en') return [];
  const missing = new Set();
  const need = (english) => {
    const key = english.trim();
    if (/\p{L}/u.test(key) && !SAME.has(key) && !lookup(key)) missing.add(key);
  };
  const walk = (node) => {
    if (node.nodeType === Node.TEXT_NODE) {
      need(originals.has(node) ? originals.get(node) : node.nodeValue);
      return;
    }
    if (node.nodeType !== Node.ELEMENT_NODE || node.tagName === 'SCRIPT' || node.tagName === 'PRE') return;
    if (node.id === 'rom-name' || node.getAttribute('translate') === 'no') return;  // the user's file name, legends
    const kept = originals.get(node) || {};
    for (const a of ATTRIBUTES) if (node.hasAttribute(a)) need(kept[a] ?? node.getAttribute(a));
    for (const child of node.childNodes) walk(child);
  };
  walk(root);
  for (const text of others) need(text);
  return [...missing];
}

// The English of every text node and attribute, kept on first sight, so that a switch back
// finds it again.
const originals = new WeakMap();
const ATTRIBUTES = ['aria-label', 'title', 'placeholder'];

function translate_node(node) {
  if (node.nodeType === Node.TEXT_NODE) {
    if (!originals.has(node)) originals.set(node, node.nodeValue);
    const english = originals.get(node);
    const key = english.trim();
    if (!key) return;
    node.nodeValue = english.replace(key, t(key));
    return;
  }
  if (node.nodeType !== Node.ELEMENT_NODE || node.tagName === 'SCRIPT' || node.tagName === 'PRE') return;
  if (node.id === 'rom-name' || node.getAttribute('translate') === 'no') return;
  let kept = originals.get(node);
  if (!kept) {
    kept = {};
    for (const a of ATTRIBUTES) if (node.hasAttribute(a)) kept[a] = node.getAttribute(a);
    originals.set(node, kept);
  }
  for (const [a, english] of Object.entries(kept)) node.setAttribute(a, t(english));
  for (const child of node.childNodes) translate_node(child);
}

// Sets the page's texts in language l ('' for the browser's); remembers a choice the user made.
export function apply_language(l, { remember = false } = {}) {
  if (remember) {
    try {
      if (l) localStorage.setItem(KEY, l);
      else localStorage.removeItem(KEY);
    } catch {
      // A browser that keeps nothing still switches.
    }
  }
  current = l || browser_language();
  document.documentElement.lang = current;
  translate_node(document.body);
}
