#include "key_translate.h"

#include <QGuiApplication>
#include <array>

namespace zemtar {

namespace {

// Windows virtual-key codes used below.
enum : uint16_t {
  kVkBack = 0x08,
  kVkTab = 0x09,
  kVkReturn = 0x0D,
  kVkShift = 0x10,
  kVkControl = 0x11,
  kVkMenu = 0x12,
  kVkPause = 0x13,
  kVkCapital = 0x14,
  kVkEscape = 0x1B,
  kVkSpace = 0x20,
  kVkPrior = 0x21,
  kVkNext = 0x22,
  kVkEnd = 0x23,
  kVkHome = 0x24,
  kVkLeft = 0x25,
  kVkUp = 0x26,
  kVkRight = 0x27,
  kVkDown = 0x28,
  kVkClear = 0x0C,
  kVkSnapshot = 0x2C,
  kVkInsert = 0x2D,
  kVkDelete = 0x2E,
  kVkLWin = 0x5B,
  kVkRWin = 0x5C,
  kVkApps = 0x5D,
  kVkNumpad0 = 0x60,
  kVkMultiply = 0x6A,
  kVkAdd = 0x6B,
  kVkSubtract = 0x6D,
  kVkDecimal = 0x6E,
  kVkDivide = 0x6F,
  kVkF1 = 0x70,
  kVkNumLock = 0x90,
  kVkScroll = 0x91,
  kVkOem1 = 0xBA,       // ;:
  kVkOemPlus = 0xBB,    // =+
  kVkOemComma = 0xBC,   // ,<
  kVkOemMinus = 0xBD,   // -_
  kVkOemPeriod = 0xBE,  // .>
  kVkOem2 = 0xBF,       // /?
  kVkOem3 = 0xC0,       // `~
  kVkOem4 = 0xDB,       // [{
  kVkOem5 = 0xDC,       // \|
  kVkOem6 = 0xDD,       // ]}
  kVkOem7 = 0xDE,       // '"
  kVkOem102 = 0xE2,     // the extra key beside left Shift
};

// Physical keys by evdev code (linux/input-event-codes.h), as a US keyboard names them.
// The keypad's digit keys are left out: they depend on Num Lock (keypad_vk).
constexpr std::array<uint16_t, 128> make_evdev_table() {
  std::array<uint16_t, 128> t{};
  t[1] = kVkEscape;
  const char digits[] = "1234567890";
  for (int i = 0; i < 10; ++i) t[2 + i] = static_cast<uint16_t>(digits[i]);
  t[12] = kVkOemMinus;
  t[13] = kVkOemPlus;
  t[14] = kVkBack;
  t[15] = kVkTab;
  const char row1[] = "QWERTYUIOP";
  for (int i = 0; i < 10; ++i) t[16 + i] = static_cast<uint16_t>(row1[i]);
  t[26] = kVkOem4;
  t[27] = kVkOem6;
  t[28] = kVkReturn;
  t[29] = kVkControl;
  const char row2[] = "ASDFGHJKL";
  for (int i = 0; i < 9; ++i) t[30 + i] = static_cast<uint16_t>(row2[i]);
  t[39] = kVkOem1;
  t[40] = kVkOem7;
  t[41] = kVkOem3;
  t[42] = kVkShift;
  t[43] = kVkOem5;
  const char row3[] = "ZXCVBNM";
  for (int i = 0; i < 7; ++i) t[44 + i] = static_cast<uint16_t>(row3[i]);
  t[51] = kVkOemComma;
  t[52] = kVkOemPeriod;
  t[53] = kVkOem2;
  t[54] = kVkShift;
  t[55] = kVkMultiply;
  t[56] = kVkMenu;
  t[57] = kVkSpace;
  t[58] = kVkCapital;
  for (int i = 0; i < 10; ++i) t[59 + i] = static_cast<uint16_t>(kVkF1 + i);  // F1..F10
  t[69] = kVkNumLock;
  t[70] = kVkScroll;
  t[74] = kVkSubtract;
  t[78] = kVkAdd;
  t[86] = kVkOem102;
  t[87] = kVkF1 + 10;  // F11
  t[88] = kVkF1 + 11;  // F12
  t[96] = kVkReturn;   // keypad Enter
  t[97] = kVkControl;
  t[98] = kVkDivide;
  t[99] = kVkSnapshot;
  t[100] = kVkMenu;  // right Alt (AltGr)
  t[102] = kVkHome;
  t[103] = kVkUp;
  t[104] = kVkPrior;
  t[105] = kVkLeft;
  t[106] = kVkRight;
  t[107] = kVkEnd;
  t[108] = kVkDown;
  t[109] = kVkNext;
  t[110] = kVkInsert;
  t[111] = kVkDelete;
  t[119] = kVkPause;
  t[125] = kVkLWin;
  t[126] = kVkRWin;
  t[127] = kVkApps;
  return t;
}

constexpr std::array<uint16_t, 128> kEvdevToVk = make_evdev_table();

// The keypad's digit keys: with Num Lock on they type digits, off they move the cursor,
// and Windows names them accordingly. Qt's key code tells which of the two is in effect.
uint16_t keypad_vk(uint32_t evdev, int qt_key) {
  struct Pad {
    uint32_t evdev;
    int digit;
    uint16_t navigation;
  };
  static constexpr Pad kPad[] = {
      {71, 7, kVkHome},  {72, 8, kVkUp},  {73, 9, kVkPrior}, {75, 4, kVkLeft}, {76, 5, kVkClear},
      {77, 6, kVkRight}, {79, 1, kVkEnd}, {80, 2, kVkDown},  {81, 3, kVkNext}, {82, 0, kVkInsert}};
  const bool digit = qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9;
  for (const Pad& p : kPad)
    if (p.evdev == evdev) return digit ? static_cast<uint16_t>(kVkNumpad0 + p.digit) : p.navigation;
  if (evdev == 83)  // keypad dot
    return (qt_key == Qt::Key_Period || qt_key == Qt::Key_Comma) ? kVkDecimal : kVkDelete;
  return 0;
}

// The standard Russian layout (ЙЦУКЕН) over the US keys, for the fallback path.
uint16_t cyrillic_vk(int key) {
  struct Letter {
    char16_t cyrillic;
    uint16_t vk;
  };
  static constexpr Letter kLetters[] = {
      {u'Й', 'Q'},         {u'Ц', 'W'},          {u'У', 'E'},     {u'К', 'R'}, {u'Е', 'T'},
      {u'Н', 'Y'},         {u'Г', 'U'},          {u'Ш', 'I'},     {u'Щ', 'O'}, {u'З', 'P'},
      {u'Х', kVkOem4},     {u'Ъ', kVkOem6},      {u'Ф', 'A'},     {u'Ы', 'S'}, {u'В', 'D'},
      {u'А', 'F'},         {u'П', 'G'},          {u'Р', 'H'},     {u'О', 'J'}, {u'Л', 'K'},
      {u'Д', 'L'},         {u'Ж', kVkOem1},      {u'Э', kVkOem7}, {u'Я', 'Z'}, {u'Ч', 'X'},
      {u'С', 'C'},         {u'М', 'V'},          {u'И', 'B'},     {u'Т', 'N'}, {u'Ь', 'M'},
      {u'Б', kVkOemComma}, {u'Ю', kVkOemPeriod}, {u'Ё', kVkOem3},
  };
  for (const Letter& l : kLetters)
    if (key == l.cyrillic) return l.vk;
  return 0;
}

}  // namespace

uint16_t vk_from_xkb_keycode(uint32_t keycode, int qt_key) {
  if (keycode < 8 || keycode - 8 >= kEvdevToVk.size()) return 0;
  const uint32_t evdev = keycode - 8;
  if (const uint16_t pad = keypad_vk(evdev, qt_key)) return pad;
  return kEvdevToVk[evdev];
}

uint16_t vk_from_qt_key(int key, Qt::KeyboardModifiers modifiers) {
  const bool keypad = modifiers & Qt::KeypadModifier;
  if (key >= Qt::Key_0 && key <= Qt::Key_9)
    return static_cast<uint16_t>(keypad ? kVkNumpad0 + (key - Qt::Key_0) : key);
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<uint16_t>(key);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
    return static_cast<uint16_t>(kVkF1 + (key - Qt::Key_F1));
  if (keypad) {
    switch (key) {
      case Qt::Key_Asterisk: return kVkMultiply;
      case Qt::Key_Plus: return kVkAdd;
      case Qt::Key_Minus: return kVkSubtract;
      case Qt::Key_Period:
      case Qt::Key_Comma: return kVkDecimal;
      case Qt::Key_Slash: return kVkDivide;
      default: break;
    }
  }
  switch (key) {
    case Qt::Key_Backspace: return kVkBack;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return kVkTab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return kVkReturn;
    case Qt::Key_Shift: return kVkShift;
    case Qt::Key_Control: return kVkControl;
    case Qt::Key_Alt:
    case Qt::Key_AltGr: return kVkMenu;
    case Qt::Key_Pause: return kVkPause;
    case Qt::Key_CapsLock: return kVkCapital;
    case Qt::Key_Escape: return kVkEscape;
    case Qt::Key_Space: return kVkSpace;
    case Qt::Key_PageUp: return kVkPrior;
    case Qt::Key_PageDown: return kVkNext;
    case Qt::Key_End: return kVkEnd;
    case Qt::Key_Home: return kVkHome;
    case Qt::Key_Left: return kVkLeft;
    case Qt::Key_Up: return kVkUp;
    case Qt::Key_Right: return kVkRight;
    case Qt::Key_Down: return kVkDown;
    case Qt::Key_Clear: return kVkClear;
    case Qt::Key_Print: return kVkSnapshot;
    case Qt::Key_Insert: return kVkInsert;
    case Qt::Key_Delete: return kVkDelete;
    case Qt::Key_Meta: return kVkLWin;
    case Qt::Key_Menu: return kVkApps;
    case Qt::Key_NumLock: return kVkNumLock;
    case Qt::Key_ScrollLock: return kVkScroll;
    // Punctuation, with the shifted US symbols on the same keys.
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return kVkOem1;
    case Qt::Key_Equal:
    case Qt::Key_Plus: return kVkOemPlus;
    case Qt::Key_Comma:
    case Qt::Key_Less: return kVkOemComma;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return kVkOemMinus;
    case Qt::Key_Period:
    case Qt::Key_Greater: return kVkOemPeriod;
    case Qt::Key_Slash:
    case Qt::Key_Question: return kVkOem2;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return kVkOem3;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return kVkOem4;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return kVkOem5;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return kVkOem6;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return kVkOem7;
    case Qt::Key_Exclam: return '1';
    case Qt::Key_At: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Ampersand: return '7';
    case Qt::Key_Asterisk: return '8';
    case Qt::Key_ParenLeft: return '9';
    case Qt::Key_ParenRight: return '0';
    default: break;
  }
  if (const uint16_t vk = cyrillic_vk(key)) return vk;
  return kVkNone;
}

bool platform_has_xkb_keycodes() {
  static const bool xkb = [] {
    const QString name = QGuiApplication::platformName();
    return name == QLatin1String("xcb") || name.startsWith(QLatin1String("wayland"));
  }();
  return xkb;
}

uint16_t virtual_key(const QKeyEvent& event) {
  if (event.nativeScanCode() != 0 && platform_has_xkb_keycodes()) {
    if (const uint16_t vk = vk_from_xkb_keycode(event.nativeScanCode(), event.key())) return vk;
  }
  return vk_from_qt_key(event.key(), event.modifiers());
}

uint32_t physical_key_id(const QKeyEvent& event) {
  // A scan code tells the physical key on every platform (left and right Shift apart), even
  // where the key table cannot read it.
  if (event.nativeScanCode() != 0) return event.nativeScanCode();
  // Without a physical key, the key code stands for it; 0x10000 keeps it apart from scan codes.
  return 0x10000u | virtual_key(event);
}

}  // namespace zemtar
