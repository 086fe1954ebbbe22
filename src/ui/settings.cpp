#include "settings.h"

#include <sys/stat.h>

#include <QFile>
#include <QStandardPaths>
#include <utility>

namespace zemtar {

namespace {

// Where QSettings keeps the user's INI file under our name.
QString user_file() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QLatin1Char('/') + QLatin1String(Settings::kApplication) + QLatin1Char('/') +
         QLatin1String(Settings::kApplication) + QStringLiteral(".ini");
}

// A FIFO would hold QSettings' blocking read for ever, and a device or a folder is no file of
// ours to replace: anything there that is not a regular file is as if there were none.
bool usable(const QString& file) {
  struct stat st {};
  return ::stat(QFile::encodeName(file).constData(), &st) != 0 || S_ISREG(st.st_mode);
}

// A store that is never written, for a settings file that is not a regular file.
const QString kNowhere = QStringLiteral("/dev/null/zemtar-settings-not-a-file.ini");

std::function<void(const QString&)>& failure_handler() {
  static std::function<void(const QString&)> handler;
  return handler;
}

}  // namespace

void Settings::on_write_failure(std::function<void(const QString& file)> handler) {
  failure_handler() = std::move(handler);
}

void Settings::write_out(QSettings& store) {
  store.sync();
  if (store.status() != QSettings::AccessError || store.fileName() == kNowhere) return;
  // Said once: the handler is spent.
  if (auto handler = std::exchange(failure_handler(), nullptr)) handler(store.fileName());
}

std::unique_ptr<QSettings> Settings::open_store() {
  std::unique_ptr<QSettings> s;
  if (usable(user_file())) {
    s = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                    QString::fromLatin1(kApplication),
                                    QString::fromLatin1(kApplication));
  } else {
    // Held in memory: no folder can be made under /dev/null, so nothing is ever written.
    s = std::make_unique<QSettings>(kNowhere, QSettings::IniFormat);
  }
  // A system-wide file is no default of ours.
  s->setFallbacksEnabled(false);
  return s;
}

Settings::Settings() : file_(user_file()), store_(open_store()) {}

Settings::~Settings() = default;

QVariant Settings::value(const QString& key) const {
  return store_->value(key);
}

int Settings::integer(const QString& key, int fallback, int low, int high) const {
  bool ok = false;
  const int v = store_->value(key).toString().toInt(&ok);
  return ok && v >= low && v <= high ? v : fallback;
}

bool Settings::boolean(const QString& key, bool fallback) const {
  const QString v = store_->value(key).toString();
  if (v == QLatin1String("true")) return true;
  if (v == QLatin1String("false")) return false;
  return fallback;
}

QString Settings::choice(const QString& key, const QStringList& choices,
                         const QString& fallback) const {
  const QString v = store_->value(key).toString();
  return choices.contains(v) ? v : fallback;
}

QStringList Settings::string_list(const QString& key) const {
  const QVariant v = store_->value(key);
  if (v.typeId() == QMetaType::QStringList) return v.toStringList();
  if (v.typeId() == QMetaType::QString) return {v.toString()};
  return {};
}

namespace {

// The INI file gives numbers and booleans back as text: "2" is the 2 that was stored.
bool same_value(const QVariant& stored, const QVariant& value) {
  if (stored == value) return true;
  if (stored.typeId() == QMetaType::QString && value.canConvert<QString>() &&
      value.typeId() != QMetaType::QStringList)
    return stored.toString() == value.toString();
  return false;
}

}  // namespace

bool Settings::set(const QString& key, const QVariant& value) {
  if (store_->contains(key) && same_value(store_->value(key), value)) return false;
  store_->setValue(key, value);
  write_out(*store_);
  return true;
}

bool Settings::remove(const QString& key) {
  if (!store_->contains(key)) return false;
  store_->remove(key);
  write_out(*store_);
  return true;
}

QString Settings::file_name() const {
  return file_;
}

void Settings::keep_no_toolkit_state() {
  // Qt's dialogs keep their state in the native format, ours is the INI one: sending the
  // native user path where no folder can be made turns that state off and leaves ours alone.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                     QStringLiteral("/dev/null/zemtar-keeps-no-toolkit-state"));
}

}  // namespace zemtar
