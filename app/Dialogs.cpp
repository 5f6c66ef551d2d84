/*
 * Builds the two message boxes and shows them, or hands their content to a replacement presenter.
 * Both paths send the text through the same line-break normalisation, so a presenter reads what
 * the box would show. The Show functions look at the presenter first and create a box only when
 * none is set.
 */
#include "Dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

// The function-local static is built on first use and starts empty, which means the real dialogs.
DialogPresenter& Presenter() {
  static DialogPresenter presenter;
  return presenter;
}

std::unique_ptr<QMessageBox> MakeBox(QWidget* parent, const QString& title, const QString& text) {
  auto box = std::make_unique<QMessageBox>(parent);
  box->setIcon(QMessageBox::Critical);
  box->setWindowTitle(title);
  // Engine messages quote the user's SQL; never let Qt read them as markup.
  box->setTextFormat(Qt::PlainText);
  box->setText(text);
  box->setWindowModality(parent != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
  return box;
}

}  // namespace

QString NormalizeLineBreaks(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    // The second character must differ from the first, so LF LF stays two breaks; CR LF CR LF also
    // gives two, as each pair is taken as a unit.
    if (c == u'\r' || c == u'\n') {
      // A CR LF or LF CR pair is one break.
      if (i + 1 < text.size() && (text[i + 1] == u'\r' || text[i + 1] == u'\n') && text[i + 1] != c) ++i;
      out += u'\n';
    } else {
      out += c;
    }
  }
  return out;
}

QString UnhandledErrorText(const QString& message) {
  QString m = message;
  if (!m.isEmpty() && !m.endsWith(u'.')) m += u'.';
  // The three-argument arg() fills all places in one pass, so a %2 inside the message stays as it
  // is.
  return QStringLiteral("%1%2Press OK to ignore and risk data corruption.%3Press Cancel to kill the program.")
      .arg(m, QStringLiteral("\r\n\r\n"), QStringLiteral("\r\n"));
}

std::unique_ptr<QMessageBox> MakeErrorDialog(QWidget* parent, const QString& caption, const QString& text) {
  auto box = MakeBox(parent, caption, NormalizeLineBreaks(text));
  QPushButton* ok = box->addButton(QStringLiteral("&OK"), QMessageBox::AcceptRole);
  box->setDefaultButton(ok);
  box->setEscapeButton(ok);
  return box;
}

std::unique_ptr<QMessageBox> MakeUnhandledErrorDialog(const QString& title, const QString& message) {
  auto box = MakeBox(nullptr, title, NormalizeLineBreaks(UnhandledErrorText(message)));
  QPushButton* ok = box->addButton(QStringLiteral("&OK"), QMessageBox::AcceptRole);
  QPushButton* cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
  box->setDefaultButton(ok);
  box->setEscapeButton(cancel);
  return box;
}

void SetDialogPresenter(DialogPresenter presenter) { Presenter() = std::move(presenter); }

void ShowErrorDialog(QWidget* parent, const QString& caption, const QString& text) {
  if (Presenter()) {
    Presenter()({DialogRequest::Error, caption, NormalizeLineBreaks(text)});
    return;
  }
  MakeErrorDialog(parent, caption, text)->exec();
}

bool ShowUnhandledErrorDialog(const QString& title, const QString& message) {
  if (Presenter())
    return Presenter()({DialogRequest::UnhandledError, title, NormalizeLineBreaks(UnhandledErrorText(message))});
  auto box = MakeUnhandledErrorDialog(title, message);
  box->exec();
  // Escape and the close box count as a click on the escape button, Cancel here, so they compare
  // unequal and give false.
  return box->clickedButton() == box->defaultButton();
}
