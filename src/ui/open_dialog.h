// The Open dialog: Qt's own (it runs a nested event loop, so the frame timer keeps ticking),
// read-only, and a name typed without a suffix is taken as typed where that file exists.
#pragma once

#include <QFileDialog>
#include <QStyledItemDelegate>

namespace zemtar {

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

class LvtOpenDialog : public QFileDialog {
  Q_OBJECT

 public:
  // Made in the folder it first shows, so that making it reads no other one.
  LvtOpenDialog(QWidget* parent, const QString& directory);

  // Before every showing: the folder, and the default suffix back in place.
  void prepare(const QString& directory);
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
