#pragma once

#include <QString>

#include <functional>
#include <memory>

class QMessageBox;
class QWidget;

// The Error dialog's text as shown: every CR, LF, CR LF or LF CR becomes one line break.
QString NormalizeLineBreaks(const QString& text);

// The Unhandled-error dialog's body for a failure message: "." appended unless the
// message is empty or ends with one, then the two fixed English sentences.
QString UnhandledErrorText(const QString& message);

// The two dialogs, built but not shown, so that tests can inspect them.
// Error dialog: error icon, the caption as title, one default "&OK" that Enter,
// Escape and the close box all trigger.
std::unique_ptr<QMessageBox> MakeErrorDialog(QWidget* parent, const QString& caption,
                                             const QString& text);
// Unhandled-error dialog: "&OK" (default) and "Cancel", which Escape and the close box trigger.
std::unique_ptr<QMessageBox> MakeUnhandledErrorDialog(const QString& title, const QString& message);

// Who answers a dialog. The default shows it modally and waits for the user; a
// test installs its own to read the dialog and answer without a person.
struct DialogRequest {
  enum Kind { Error, UnhandledError } kind;
  QString title;
  QString text;  // as the dialog shows it
};
using DialogPresenter = std::function<bool(const DialogRequest&)>;  // true: OK
void SetDialogPresenter(DialogPresenter presenter);  // empty: the real dialogs again

// Modal; returns when closed. The caller does not look at how it was closed.
void ShowErrorDialog(QWidget* parent, const QString& caption, const QString& text);
// Modal; true for OK or Enter, false for Cancel, Escape or the close box.
bool ShowUnhandledErrorDialog(const QString& title, const QString& message);
