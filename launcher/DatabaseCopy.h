#pragma once

#include <QString>

#include <stdexcept>

// A step of the launcher that failed; the text is the German message the
// pupil sees (and stderr gets).
class LaunchFailure : public std::runtime_error {
public:
  explicit LaunchFailure(const QString& text) : std::runtime_error(text.toStdString()), FText(text) {}
  QString Text() const { return FText; }

private:
  QString FText;
};

// The engine's files beside a database: a journal left by a run that did not
// end cleanly belongs to its own file, and beside a fresh copy the engine
// would play it back into that copy.
bool HasLeftovers(const QString& database);

// Copies `source` to `database` through a temporary file beside it. Only
// when the whole copy is written is anything moved: an old database there
// (or the leftovers of one) goes aside under a dated name with its journals
// (`putAside` receives that name, empty when nothing was there), then the
// copy takes its name. A failure at any step leaves the old database where
// it was and throws LaunchFailure. The copy is writable for its owner even
// when the source is not.
void TakeCopy(const QString& source, const QString& database, QString& putAside);

// The first free dated name in the database's folder for a database put
// aside on `date` (JJJJ-MM-TT): welt-DATE.sdb, welt-DATE-2.sdb, ... A name
// is free when neither the file nor any of its journals exists.
QString DatedName(const QString& database, const QString& date);
