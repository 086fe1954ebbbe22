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

void TMainForm::paste_text() {
  const QString text = QGuiApplication::clipboard()->text();
  if (text.isEmpty()) {
    QMessageBox box(QMessageBox::Information, tr("Zemtar"), tr("The clipboard holds no text."),
                    QMessageBox::Ok, this);
    message_box_runner(box);
    return;
  }
  // The keys go down from the next tick on, at the machine's own pace.
  const size_t skipped = session_.type(text.toUtf8().toStdString());
  wake_frame_clock();
  stop_typing_item->setEnabled(session_.typing());
  // A text no key types is over at once.
  if (!session_.typing()) typing_ended(skipped);
}

void TMainForm::stop_typing() {
  session_.stop_typing();
  stop_typing_item->setEnabled(false);
}

void TMainForm::typing_ended(size_t skipped) {
  stop_typing_item->setEnabled(false);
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
