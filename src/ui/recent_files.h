// The files last opened or saved, newest first, kept in the program's settings.
#pragma once

#include <QSettings>
#include <QStringList>
#include <memory>

namespace zemtar {

// The program's settings file. Reading it never creates it; only a changed value is written.
std::unique_ptr<QSettings> open_settings();

class RecentFiles {
 public:
  static constexpr int kMax = 8;

  // As stored; a missing or unreadable settings file gives an empty list.
  QStringList files() const;
  // To the top (moved there if it is in the list already); the oldest beyond kMax go.
  void add(const QString& path);
  void remove(const QString& path);
  void clear();

 private:
  void store(const QStringList& files);
};

}  // namespace zemtar
