// The program's own settings file, through QSettings under the application's name.
#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace zemtar {

// Values are read once, from $XDG_CONFIG_HOME/Zemtar/Zemtar.ini. The file is written only
// when set() is given a value that differs from the one held, so that a user who changes
// nothing gets no file. A missing, unreadable or corrupt file reads as empty, and every
// getter then gives its fallback, without a message; so does one that is not a regular file
// (a FIFO, a device, a folder), which is then never written.
class Settings {
 public:
  static constexpr const char* kApplication = "Zemtar";

  Settings();
  ~Settings();
  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;

  QVariant value(const QString& key) const;
  // An integer in [low, high], or fallback when the value is missing or anything else.
  int integer(const QString& key, int fallback, int low, int high) const;
  bool boolean(const QString& key, bool fallback) const;
  // One of choices, or fallback.
  QString choice(const QString& key, const QStringList& choices, const QString& fallback) const;
  QStringList string_list(const QString& key) const;

  // Stores and writes the file at once; does nothing when the value is the one held.
  // Returns whether it wrote.
  bool set(const QString& key, const QVariant& value);
  bool remove(const QString& key);

  QString file_name() const;

  // The user's settings under the application's name, in the INI format; one that is not a
  // regular file gives a store that is empty and never written.
  static std::unique_ptr<QSettings> open_store();

  // Called the first time after it is set that a change cannot be written (a full disk, a
  // folder that cannot be made), with the file's name: the change is kept for this run only,
  // and the user is told once, not at every change.
  static void on_write_failure(std::function<void(const QString& file)> handler);
  // Writes store out and reports a failure as on_write_failure says.
  static void write_out(QSettings& store);

  // Qt's own file dialog keeps its history in QtProject.conf beside the user's settings, on
  // every closing. This program does not write files behind the user's back: that state is
  // not kept. Call before the first dialog is made.
  static void keep_no_toolkit_state();

 private:
  QString file_;
  std::unique_ptr<QSettings> store_;
};

}  // namespace zemtar
