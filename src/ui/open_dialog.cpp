#include "open_dialog.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTreeView>

namespace zemtar {

namespace {
const QString kDefaultSuffix = QStringLiteral("lvt");
constexpr int kSizeColumn = 1, kDateColumn = 3;
}  // namespace

QString LocaleColumnsDelegate::text(const QModelIndex& index) const {
  const auto* model = qobject_cast<const QFileSystemModel*>(index.model());
  const QString shown = index.data().toString();
  if (!model) return shown;
  const QFileInfo info = model->fileInfo(index);
  const QLocale locale;
  if (index.column() == kSizeColumn && info.isFile()) return locale.formattedDataSize(info.size());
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
  setNameFilter(tr("*.lv*;*.sav (*.lv* *.sav)"));
  setDefaultSuffix(kDefaultSuffix);
  if (auto* view = findChild<QTreeView*>(QStringLiteral("treeView"))) {
    auto* columns = new LocaleColumnsDelegate(view);
    view->setItemDelegateForColumn(kSizeColumn, columns);
    view->setItemDelegateForColumn(kDateColumn, columns);
  }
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

void LvtOpenDialog::prepare(const QString& directory) {
  // In the interface's language at every showing: the language may have changed since. In
  // Russian the title is the design's own text.
  setWindowTitle(tr("Open a PK-LVOV image file"));
  setLocale(QLocale());
  setDirectory(directory);
  setDefaultSuffix(kDefaultSuffix);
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
