#include "open_dialog.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <algorithm>

namespace zemtar {

namespace {
const QString kDefaultSuffix = QStringLiteral("lvt");
constexpr int kNameColumn = 0, kSizeColumn = 1, kTypeColumn = 2, kDateColumn = 3;
}  // namespace

QString size_text(qint64 bytes) {
  // Below a kibibyte the count in words, with the plural form the language needs; above it the
  // locale's own units.
  if (bytes < 1024) return LocaleColumnsDelegate::tr("%n bytes", nullptr, static_cast<int>(bytes));
  return QLocale().formattedDataSize(bytes);
}

QString LocaleColumnsDelegate::text(const QModelIndex& index) const {
  const auto* model = qobject_cast<const QFileSystemModel*>(index.model());
  const QString shown = index.data().toString();
  if (!model) return shown;
  const QFileInfo info = model->fileInfo(index);
  const QLocale locale;
  if (index.column() == kSizeColumn && info.isFile()) return size_text(info.size());
  if (index.column() == kDateColumn && info.lastModified().isValid())
    return locale.toString(info.lastModified(), QLocale::ShortFormat);
  return shown;
}

void LocaleColumnsDelegate::initStyleOption(QStyleOptionViewItem* option,
                                            const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  option->text = text(index);
}

LvtOpenDialog::LvtOpenDialog(QWidget* parent, const QString& directory)
    : QFileDialog(parent, QString(), directory) {
  setObjectName(QStringLiteral("OpenDialogLvt"));
  // Choosing a file is all it is for: no New Folder, Rename or Delete.
  setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::ReadOnly);
  setDefaultSuffix(kDefaultSuffix);
  use_locale_columns(*this);
  // Closed, it watches no folder: a kept dialog costs nothing between showings.
  connect(this, &QDialog::finished, this, [this] { watch_folder(false); });
  // The file-name completer reopens its list when the folder has finished loading, which
  // behind a fast typist is after the dialog has closed; the stray list would then take
  // the keyboard from the machine. A closed dialog has nothing left to complete.
  if (auto* completer = findChild<QCompleter*>()) {
    connect(this, &QDialog::finished, completer, [completer] {
      completer->setCompletionPrefix(QString());
      if (completer->popup()) completer->popup()->hide();
    });
  }
}

void LvtOpenDialog::prepare(const QString& directory, const QList<QUrl>& places) {
  // In the interface's language at every showing: the language may have changed since.
  setWindowTitle(tr("Open a PK-01 Lvov file"));
  setNameFilter(tr("Tapes, snapshots, recordings and programs (*.lvt *.sav *.lvr *.a80 *.asm)"));
  setLocale(QLocale());
  watch_folder(true);
  setDirectory(directory);
  // Set again, the places take their names in the language now in use.
  if (!places.isEmpty()) setSidebarUrls(places);
  setDefaultSuffix(kDefaultSuffix);
  fit_columns();
}

void LvtOpenDialog::watch_folder(bool on) {
  if (auto* model = findChild<QFileSystemModel*>())
    model->setOption(QFileSystemModel::DontWatchForChanges, !on);
}

void LvtOpenDialog::fit_columns() {
  fit_file_columns(*this);
}

void use_locale_columns(QFileDialog& dialog) {
  if (auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
    auto* columns = new LocaleColumnsDelegate(view);
    view->setItemDelegateForColumn(kSizeColumn, columns);
    view->setItemDelegateForColumn(kDateColumn, columns);
  }
}

void fit_file_columns(QFileDialog& dialog) {
  auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  if (!view) return;
  // Wide enough for the longest size and date the interface's locale writes, and room left
  // for a name; measured from samples, so that a large folder is not read for it.
  const QLocale locale;
  const QFontMetrics fm(view->font());
  const int pad = 3 * fm.averageCharWidth();
  int size = 0;
  for (const qint64 bytes :
       {qint64(999), qint64(1023), qint64(1023 * 1024 - 1), qint64(999'999'999)})
    size = std::max(size, fm.horizontalAdvance(size_text(bytes)));
  int date = 0;
  for (const int hour : {10, 23})
    date =
        std::max(date, fm.horizontalAdvance(locale.toString(
                           QDateTime(QDate(2026, 12, 28), QTime(hour, 58)), QLocale::ShortFormat)));
  QHeaderView* header = view->header();
  header->resizeSection(kSizeColumn, size + pad);
  header->resizeSection(kDateColumn, date + pad);
  header->resizeSection(kNameColumn,
                        std::max(header->sectionSize(kNameColumn), 24 * fm.averageCharWidth()));
  const int want = header->sectionSize(kNameColumn) + header->sectionSize(kSizeColumn) +
                   header->sectionSize(kTypeColumn) + header->sectionSize(kDateColumn);
  // Once laid out, the dialog grows to show them beside its list of places.
  if (dialog.isVisible() && view->viewport()->width() < want)
    dialog.resize(dialog.width() + want - view->viewport()->width() + pad, dialog.height());
}

void FileColumnsFitter::fit(QFileDialog& dialog) {
  if (!dialog.property("zemtar_columns").toBool()) {
    use_locale_columns(dialog);
    dialog.installEventFilter(new FileColumnsFitter(&dialog));
    dialog.setProperty("zemtar_columns", true);
  }
  fit_file_columns(dialog);
}

bool FileColumnsFitter::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::Show)
    QTimer::singleShot(0, watched,
                       [d = static_cast<QFileDialog*>(watched)] { fit_file_columns(*d); });
  return false;
}

void LvtOpenDialog::showEvent(QShowEvent* e) {
  QFileDialog::showEvent(e);
  fit_columns();
}

QString LvtOpenDialog::typed_name() const {
  const auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  return edit ? edit->text() : QString();
}

void LvtOpenDialog::accept() {
  // Qt adds the default suffix to every name without a dot, and as the name is typed it
  // selects the file of that longer name in the list; a file that exists under the name as
  // typed is the one meant.
  const QString typed = typed_name();
  if (!typed.isEmpty() && !typed.contains(QLatin1Char('"')) &&
      QFileInfo(directory().filePath(typed)).isFile()) {
    setDefaultSuffix(QString());
    if (auto* list = findChild<QAbstractItemView*>(QStringLiteral("listView")))
      list->selectionModel()->clearSelection();
  }
  QFileDialog::accept();
}

}  // namespace zemtar
