/*
 * Turns a language choice into installed translators and a default locale. The choice is kept as
 * given, kSystem included, and is resolved against the system's locale whenever a real language is
 * needed. apply_language owns the change: it takes out the old translators, sets the locale, then
 * loads new ones, except for English, whose texts are those in the source.
 */
#include "language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

#include "settings.h"

namespace zemtar {

namespace {

// Non-null only while installed, which is what apply_language relies on when it removes them.
std::unique_ptr<QTranslator> ours, qts;
Language applied = Language::kSystem;

}  // namespace

QString language_key(Language l) {
  switch (l) {
    case Language::kEnglish: return QStringLiteral("en");
    case Language::kUkrainian: return QStringLiteral("uk");
    case Language::kRussian: return QStringLiteral("ru");
    case Language::kSystem: break;
  }
  return QStringLiteral("system");
}

Language language_from_key(const QString& key) {
  // Compares with language_key's own words, so the two directions cannot drift apart.
  for (Language l : {Language::kEnglish, Language::kUkrainian, Language::kRussian})
    if (key == language_key(l)) return l;
  return Language::kSystem;
}

Language resolved_language(Language l) {
  if (l != Language::kSystem) return l;
  switch (QLocale::system().language()) {
    case QLocale::Ukrainian: return Language::kUkrainian;
    case QLocale::Russian: return Language::kRussian;
    default: return Language::kEnglish;
  }
}

// A matching system locale is returned whole, so a British system keeps its own formats under
// English. A German system under kSystem resolves to English and gets the United States locale.
QLocale interface_locale(Language l) {
  const Language r = resolved_language(l);
  const QLocale system = QLocale::system();
  switch (r) {
    case Language::kUkrainian:
      return system.language() == QLocale::Ukrainian
                 ? system
                 : QLocale(QLocale::Ukrainian, QLocale::Ukraine);
    case Language::kRussian:
      return system.language() == QLocale::Russian ? system
                                                   : QLocale(QLocale::Russian, QLocale::Russia);
    default:
      return system.language() == QLocale::English
                 ? system
                 : QLocale(QLocale::English, QLocale::UnitedStates);
  }
}

void apply_language(Language l) {
  applied = l;
  if (ours) QCoreApplication::removeTranslator(ours.get());
  if (qts) QCoreApplication::removeTranslator(qts.get());
  // Deleted only after removal, since the application holds plain pointers to them.
  ours.reset();
  qts.reset();
  const QLocale locale = interface_locale(l);
  QLocale::setDefault(locale);
  const Language r = resolved_language(l);
  if (r == Language::kEnglish) {
    // No translator: the widgets still hear of the change and set their English texts again.
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
    return;
  }
  // Made from the resolved language, so "system" never ends up in a file name.
  const QString name = language_key(r);
  // Qt's own first, so that ours, installed last, are looked up first.
  qts = std::make_unique<QTranslator>();
  if (qts->load(QStringLiteral("qtbase_") + name,
                QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(qts.get());
  else
    qts.reset();
  ours = std::make_unique<QTranslator>();
  if (ours->load(QStringLiteral(":/i18n/zemtar_") + name))
    QCoreApplication::installTranslator(ours.get());
  else
    ours.reset();
}

Language current_language() {
  return applied;
}

Language saved_language() {
  return language_from_key(Settings().value(QLatin1String(kLanguageKey)).toString());
}

}  // namespace zemtar
