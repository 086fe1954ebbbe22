/*
 * Turns a Qt key event into a Windows virtual-key code or an entry of the shared key table. Two
 * routes lead there: the native scan code looked up as an xkb key code, which does not depend on
 * the layout, and Qt's own key code, which does. virtual_key and physical_key try the first and
 * fall back to the second when the scan code is zero, the platform's codes are not xkb or the
 * table lacks the key. The only state kept is the answer about the platform, found once.
 */
#include "key_translate.h"

#include <QGuiApplication>

#include "core/host/physical_keys.h"

namespace zemtar {

namespace {

using namespace vk;

// A Qt key code that types a character on the keypad: Num Lock is on.
bool keypad_types(int qt_key) {
  // Both decimal signs count, as the layout decides which one the keypad's key types.
  return (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9) || qt_key == Qt::Key_Period ||
         qt_key == Qt::Key_Comma;
}

// The standard Russian layout (ЙЦУКЕН) over the US keys, for the fallback path.
uint16_t cyrillic_vk(int key) {
  struct Letter {
    char16_t cyrillic;
    uint16_t vk;
  };
  // Capitals suffice, as Qt gives a letter key's code in upper case with or without Shift. A plain
  // 'Q' serves as a code because the virtual-key codes of letters are their ASCII capitals.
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
  const PhysicalKey* key = physical_key_by_xkb(keycode);
  // The 0 for an unknown key is what sends virtual_key on to the Qt key code.
  return key ? physical_key_vk(*key, keypad_types(qt_key)) : 0;
}

uint16_t vk_from_qt_key(int key, Qt::KeyboardModifiers modifiers) {
  const bool keypad = modifiers & Qt::KeypadModifier;
  // Qt's digit codes are ASCII, as are the virtual-key codes of the top row: Key_7 stays 0x37, but
  // from the keypad becomes kVkNumpad0 + 7.
  if (key >= Qt::Key_0 && key <= Qt::Key_9)
    return static_cast<uint16_t>(keypad ? kVkNumpad0 + (key - Qt::Key_0) : key);
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<uint16_t>(key);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
    return static_cast<uint16_t>(kVkF1 + (key - Qt::Key_F1));
  // This has to come before the general switch, which reads an asterisk as Shift+8 and a plus as
  // the key of the equals sign. Keypad keys not listed here, such as Enter and the arrows, go on
  // to that switch.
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
    // Shift+Tab arrives as Backtab, yet it is the same key.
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
    // Qt names the symbol typed, so a US Shift+2 arrives as Key_At and must lead back to '2'.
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
  // Not 0, so a caller that tests for zero takes this for a code.
  return kVkNone;
}

bool platform_has_xkb_keycodes() {
  // Worked out at the first call and kept, so the QGuiApplication must exist by then: before that
  // the platform name is empty and the answer would stay false.
  static const bool xkb = [] {
    const QString name = QGuiApplication::platformName();
    // A prefix, since Wayland plugins also go by names such as wayland-egl.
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

const PhysicalKey* physical_key(const QKeyEvent& event) {
  if (event.nativeScanCode() != 0 && platform_has_xkb_keycodes())
    if (const PhysicalKey* key = physical_key_by_xkb(event.nativeScanCode())) return key;
  // By this route left and right Shift cannot be told apart, as both arrive as Key_Shift.
  return physical_key_by_vk(vk_from_qt_key(event.key(), event.modifiers()));
}

// Press and release must give the same number even if Shift changes in between. Without a scan
// code, Shift+2 pressed as Key_At and let go as Key_2 gives 0x10032 both times; keys with no known
// code all share 0x100FF.
uint32_t physical_key_id(const QKeyEvent& event) {
  // A scan code tells the physical key on every platform (left and right Shift apart), even
  // where the key table cannot read it.
  if (event.nativeScanCode() != 0) return event.nativeScanCode();
  // Without a physical key, the key code stands for it; 0x10000 keeps it apart from scan codes.
  return 0x10000u | virtual_key(event);
}

}  // namespace zemtar
