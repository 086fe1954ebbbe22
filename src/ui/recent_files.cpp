/*
 * Keeps the list of recent paths under one settings key, opening the store afresh for each read
 * and each write, so no copy is held between calls. Changes start from files() and end in store(),
 * which writes only when the list differs.
 */
#include "recent_files.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "settings.h"

namespace zemtar {

namespace {
const QString kKey = QStringLiteral("recent/files");
}

std::unique_ptr<QSettings> open_settings() {
  // The file the View menu keeps its settings in too.
  return Settings::open_store();
}

QStringList RecentFiles::files() const {
  QStringList list = open_settings()->value(kKey).toStringList();
  // Drops empty entries, so they take up none of the kMax places.
  list.removeAll(QString());
  while (list.size() > kMax) list.removeLast();
  return list;
}

void RecentFiles::add(const QString& path) {
  const QString full = QFileInfo(path).absoluteFilePath();
  QStringList list = files();
  list.removeAll(full);
  list.prepend(full);
  while (list.size() > kMax) list.removeLast();
  store(list);
}

void RecentFiles::remove(const QString& path) {
  QStringList list = files();
  if (list.removeAll(path) > 0) store(list);
}

void RecentFiles::clear() {
  if (!files().isEmpty()) store({});
}

void RecentFiles::store(const QStringList& list) {
  auto settings = open_settings();
  if (settings->value(kKey).toStringList() == list) return;
  settings->setValue(kKey, list);
  Settings::write_out(*settings);
}

}  // namespace zemtar
