// The interface's language: the system's, or one the user chose in View › Language. Our texts
// come from the translations built into the program, Qt's own (the standard dialogs and
// buttons) from Qt's translations when they are installed.
#pragma once

#include <QLocale>
#include <QString>

namespace zemtar {

enum class Language { kSystem, kEnglish, kUkrainian, kRussian };

// The settings' word for it: "system", "en", "uk", "ru".
QString language_key(Language l);
// kSystem for anything else.
Language language_from_key(const QString& key);
// What kSystem stands for here: Ukrainian or Russian when the system's language is one of them,
// else English.
Language resolved_language(Language l);
// The locale of numbers and dates under l: the system's own when l is the system's language.
QLocale interface_locale(Language l);

// Puts l's translators in place of those installed before (none for English) and makes its
// locale the default. Needs the application object. Widgets get a LanguageChange event.
void apply_language(Language l);
// The language last applied.
Language current_language();

// The settings' key of the choice, and the choice as the settings file holds it (kSystem when
// none).
inline constexpr const char* kLanguageKey = "view/language";
Language saved_language();

}  // namespace zemtar
