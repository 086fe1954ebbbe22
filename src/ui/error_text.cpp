#include "error_text.h"

#include <QCoreApplication>
#include <iterator>

namespace zemtar {

namespace {

struct Entry {
  int code;
  const char* text;  // the core's own message for the code, as lupdate reads it
};

// The same words as IoError::message_for; a row left out shows the core's English.
constexpr Entry kMessages[] = {
    {io_code::kFileNotFound, QT_TRANSLATE_NOOP("IoError", "File not found")},
    {io_code::kInvalidFilename, QT_TRANSLATE_NOOP("IoError", "Invalid filename")},
    {io_code::kTooManyOpenFiles, QT_TRANSLATE_NOOP("IoError", "Too many open files")},
    {io_code::kAccessDenied, QT_TRANSLATE_NOOP("IoError", "File access denied")},
    {io_code::kReadBeyondEnd, QT_TRANSLATE_NOOP("IoError", "Read beyond end of file")},
    {io_code::kDiskFull, QT_TRANSLATE_NOOP("IoError", "Disk full")},
    {io_code::kInvalidNumericInput, QT_TRANSLATE_NOOP("IoError", "Invalid numeric input")},
    {io_code::kFileTooLarge, QT_TRANSLATE_NOOP("IoError", "File too large")},
    {io_code::kNotARegularFile, QT_TRANSLATE_NOOP("IoError", "Not a regular file")},
    {io_code::kSnapshotIncomplete, QT_TRANSLATE_NOOP("IoError", "Snapshot is incomplete")},
    {io_code::kTapeIncomplete, QT_TRANSLATE_NOOP("IoError", "Tape image is incomplete")},
    {io_code::kTapeBlockReversed, QT_TRANSLATE_NOOP("IoError", "Tape block ends before it starts")},
    {io_code::kNotAnImage, QT_TRANSLATE_NOOP("IoError", "Not a tape image or snapshot")},
    {io_code::kRomIncomplete, QT_TRANSLATE_NOOP("IoError", "ROM image is incomplete")},
    {io_code::kSymlinkLoop, QT_TRANSLATE_NOOP("IoError", "Too many levels of symbolic links")},
    {io_code::kReadOnlyFileSystem, QT_TRANSLATE_NOOP("IoError", "Read-only file system")},
    {io_code::kNotASnapshotTarget, QT_TRANSLATE_NOOP("IoError", "Not a snapshot, so not replaced")},
    {io_code::kBadSymbolLine, QT_TRANSLATE_NOOP("IoError", "Bad symbol line")},
    {io_code::kNotAFolder, QT_TRANSLATE_NOOP("IoError", "Not a folder")},
    {io_code::kNotARecording, QT_TRANSLATE_NOOP("IoError", "Not a recording")},
    {io_code::kRecordingIncomplete, QT_TRANSLATE_NOOP("IoError", "Recording is incomplete")},
    {io_code::kRecordingOtherVersion,
     QT_TRANSLATE_NOOP("IoError", "Recording is from another version of Zemtar")},
    {io_code::kRecordingDamaged, QT_TRANSLATE_NOOP("IoError", "Recording is damaged")},
    {io_code::kBadKeyMapLine, QT_TRANSLATE_NOOP("IoError", "Bad key map line")},
    {io_code::kSourceErrors, QT_TRANSLATE_NOOP("IoError", "Errors in the source")},
};

}  // namespace

QString error_text(const IoError& e) {
  const QString what = QString::fromUtf8(e.what());
  const std::string own = IoError::message_for(e.code());
  for (const Entry& m : kMessages) {
    if (m.code != e.code()) continue;
    // A message the core has since reworded is shown as the core words it, untranslated.
    if (own != m.text) return what;
    // What the core added after its message (a line number) stays as it is.
    if (!what.startsWith(QString::fromUtf8(own.c_str()))) return what;
    return QCoreApplication::translate("IoError", m.text) + what.mid(int(own.size()));
  }
  // A code with no message of its own: "I/O error N", as the core writes it.
  if (what != QString::fromUtf8(own.c_str())) return what;
  const int number = e.code() >= io_code::kSystemBase ? e.code() - io_code::kSystemBase : e.code();
  return QCoreApplication::translate("IoError", "I/O error %1").arg(number);
}

}  // namespace zemtar
