// The Open dialog: Qt's own (it runs a nested event loop, so the frame timer keeps ticking),
// read-only, and a name typed without a suffix is taken as typed where that file exists.
#pragma once

#include <QFileDialog>

namespace zemtar {

class LvtOpenDialog : public QFileDialog {
  Q_OBJECT

 public:
  // Made in the folder it first shows, so that making it reads no other one.
  LvtOpenDialog(QWidget* parent, const QString& directory);

  // Before every showing: the folder, and the default suffix back in place.
  void prepare(const QString& directory);
  // What the user typed in the file-name field.
  QString typed_name() const;

 public slots:
  void accept() override;
};

}  // namespace zemtar
