// What the debugger window's panels share: the fixed font and hex numbers as they show them.
#pragma once

#include <QFont>
#include <QFontDatabase>
#include <QString>
#include <cstdint>

namespace zemtar::debugger_panels {

inline QFont fixed_font() {
  QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  f.setStyleHint(QFont::Monospace);
  return f;
}

inline QString hex(uint32_t v, int digits) {
  return QStringLiteral("%1").arg(v, digits, 16, QLatin1Char('0')).toUpper();
}

}  // namespace zemtar::debugger_panels
