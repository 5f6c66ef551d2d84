#pragma once

class QLocale;

// Qt's own texts (the scroll bars' menu, the standard dialogs' buttons, the
// names of actions assistive technology reads) in German on a desktop whose
// language is German, from Qt's own catalogue qtbase_de.qm: beside the
// program in translations/ (Windows), else in Qt's translations folder.
// Any other language keeps Qt's English texts. A second call replaces what
// the first installed. True when a catalogue is installed. The program's
// own texts are German whatever the desktop, and the texts it fixes in
// English (the Unhandled-error dialog's) are set as they are, never
// translated.
bool InstallQtTranslation(const QLocale& desktop);
