// The Open dialog: Qt's own (it runs a nested event loop, so the frame timer keeps ticking),
// read-only, and a name typed without a suffix is taken as typed where that file exists.
#pragma once

#include <QFileDialog>
#include <QStyledItemDelegate>

namespace zemtar {

// A file's size as the file lists show it: "749 bytes", "80.3 KiB".
QString size_text(qint64 bytes);

// Qt's file list writes sizes and dates in the system's locale; this writes them in the
// interface's (QLocale()), on the detail view's Size and Date Modified columns.
class LocaleColumnsDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // What the cell at index shows.
  QString text(const QModelIndex& index) const;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

// Any of the window's file dialogs: the sizes and dates in the interface's locale, and their
// columns wide enough for them.
void use_locale_columns(QFileDialog& dialog);
void fit_file_columns(QFileDialog& dialog);
// Sets a dialog up for both, and fits the columns again whenever it shows.
class FileColumnsFitter : public QObject {
  Q_OBJECT

 public:
  static void fit(QFileDialog& dialog);

 protected:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* e) override;
};

class LvtOpenDialog : public QFileDialog {
  Q_OBJECT

 public:
  // Made in the folder it first shows, so that making it reads no other one.
  LvtOpenDialog(QWidget* parent, const QString& directory);

  // Before every showing: the folder, the places of its side bar, and the texts and the
  // default suffix back in place.
  void prepare(const QString& directory, const QList<QUrl>& places = {});
  // Whether its folder is watched for changes: only while it shows.
  void watch_folder(bool on);
  // What the user typed in the file-name field.
  QString typed_name() const;
  // The detail view's Size and Date Modified columns wide enough for what they show.
  void fit_columns();

 public slots:
  void accept() override;

 protected:
  void showEvent(QShowEvent* e) override;
};

}  // namespace zemtar
