// Edit menu: the clipboard's text typed on the machine's keys.
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>

#include "main_form.h"

namespace zemtar {

void TMainForm::create_edit_menu() {
  Edit1 = new QMenu(tr("Edit"), MainMenu1);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  PasteText1 = new QAction(tr("Paste text"), this);
  PasteText1->setObjectName(QStringLiteral("PasteText1"));
  StopTyping1 = new QAction(tr("Stop typing"), this);
  StopTyping1->setObjectName(QStringLiteral("StopTyping1"));
  StopTyping1->setEnabled(false);
  Edit1->addAction(PasteText1);
  Edit1->addAction(StopTyping1);
  MainMenu1->addMenu(Edit1);
  connect(PasteText1, &QAction::triggered, this,
          [this] { guarded([this] { PasteText1Click(); }); });
  connect(StopTyping1, &QAction::triggered, this,
          [this] { guarded([this] { StopTyping1Click(); }); });
}

void TMainForm::PasteText1Click() {
  const QString text = QGuiApplication::clipboard()->text();
  if (text.isEmpty()) {
    QMessageBox box(QMessageBox::Information, tr("Zemtar"), tr("The clipboard holds no text."),
                    QMessageBox::Ok, this);
    message_box_runner(box);
    return;
  }
  // The keys go down from the next tick on, at the machine's own pace.
  typist_.start(emulator_, text.toUtf8().toStdString());
  StopTyping1->setEnabled(typist_.active());
  typing_may_have_ended(true);
}

void TMainForm::StopTyping1Click() {
  typist_.stop(emulator_);
  StopTyping1->setEnabled(false);
}

void TMainForm::typing_may_have_ended(bool was_typing) {
  if (!was_typing || typist_.active()) return;
  StopTyping1->setEnabled(false);
  const size_t skipped = typist_.skipped();
  if (skipped == 0) return;
  // Once the tick is over: a box shown from inside it would hold the frame timer.
  QTimer::singleShot(0, this, [this, skipped] {
    QMessageBox box(QMessageBox::Information, tr("Zemtar"),
                    // %n picks the plural form a language needs (Ukrainian and Russian have three).
                    skipped == 1 ? tr("1 character of the text has no key on this machine and was "
                                      "skipped.")
                                 : tr("%n characters of the text have no key on this machine and "
                                      "were skipped.",
                                      nullptr, static_cast<int>(skipped)),
                    QMessageBox::Ok, this);
    message_box_runner(box);
  });
}

}  // namespace zemtar
