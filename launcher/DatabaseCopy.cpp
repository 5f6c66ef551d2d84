#include "DatabaseCopy.h"

#include "Reason.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdint>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

// SQLite appends these to the whole file name (x.db-wal). A -wal can hold committed data the main
// file lacks, so separating the files can lose it.
const char* const kJournalSuffixes[] = {"-journal", "-wal", "-shm"};

std::filesystem::path PathOf(const QString& name) { return std::filesystem::path(name.toStdU16String()); }

QString Reason(const std::error_code& error) { return ReasonOf(error); }

// Why the file operation that just failed failed: the system's code when
// the call left one, otherwise what Qt says.
QString ReasonAfter(const QFileDevice& file, const std::error_code& error) {
  return error ? ReasonOf(error) : file.errorString();
}

// Every database the engine writes begins with these 16 bytes.
constexpr char kHeader[] = "SQLite format 3";

// Moves `from` to `to` and its journals with it; on a failure what was moved
// goes back and the failure is thrown.
void MoveWithJournals(const QString& from, const QString& to) {
  std::vector<std::pair<QString, QString>> moved;
  const auto undo = [&] {
    // Errors while moving back are dropped, so that the caller hears of the failure that started
    // it.
    std::error_code ignored;
    for (auto it = moved.rbegin(); it != moved.rend(); ++it) std::filesystem::rename(PathOf(it->second), PathOf(it->first), ignored);
  };
  // The empty suffix stands for the database itself, which goes first: if it cannot be renamed, no
  // journal has moved yet.
  QStringList suffixes{QString()};
  for (const char* s : kJournalSuffixes) suffixes << QString::fromLatin1(s);
  for (const QString& suffix : suffixes) {
    if (!QFileInfo::exists(from + suffix)) continue;
    std::error_code error;
    // This rename can replace an existing target, so `to` must be a free name, as DatedName finds
    // it.
    std::filesystem::rename(PathOf(from + suffix), PathOf(to + suffix), error);
    if (error) {
      undo();
      throw LaunchFailure(QStringLiteral("Die bisherige Datenbank %1 kann nicht beiseitegelegt werden (%2).")
                              .arg(QDir::toNativeSeparators(from + suffix), Reason(error)));
    }
    moved.emplace_back(from + suffix, to + suffix);
  }
}

}  // namespace

bool HasLeftovers(const QString& database) {
  for (const char* suffix : kJournalSuffixes)
    if (QFileInfo::exists(database + QString::fromLatin1(suffix))) return true;
  return false;
}

QString DatedName(const QString& database, const QString& date) {
  const QFileInfo info(database);
  const QString stem = info.dir().filePath(info.completeBaseName() + u'-' + date);
  const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
  QString name = stem + suffix;
  // With date D, a.b.db becomes a.b-D.db, then a.b-D-2.db. A name also counts as taken when only a
  // journal of it is left.
  for (int n = 2; QFileInfo::exists(name) || HasLeftovers(name); ++n) name = stem + u'-' + QString::number(n) + suffix;
  return name;
}

void TakeCopy(const QString& source, const QString& database, QString& putAside) {
  putAside.clear();
  const QString folder = QFileInfo(database).absolutePath();
  const QString shownSource = QDir::toNativeSeparators(source);
  const QString shownFolder = QDir::toNativeSeparators(folder);

  QFile in(source);
  if (!QFileInfo(source).isFile())
    throw LaunchFailure(QStringLiteral("Die Datenbank %1 wurde nicht gefunden.").arg(shownSource));
  ClearLastError();
  if (!in.open(QIODevice::ReadOnly)) {
    const std::error_code error = LastError();
    throw LaunchFailure(QStringLiteral("Die Datenbank %1 kann nicht gelesen werden (%2).").arg(shownSource, ReasonAfter(in, error)));
  }
  // A file that is no database would be copied and then fail at the first
  // query; nothing is copied of it.
  if (in.read(sizeof kHeader) != QByteArray(kHeader, sizeof kHeader) || !in.seek(0))
    throw LaunchFailure(QStringLiteral("Die Datei %1 ist keine SQLite-Datenbank; es wurde nichts kopiert.").arg(shownSource));

  // Asked first, so that a full disk is named as such; a write can still
  // fail later (a quota), and is then reported with the system's reason.
  std::error_code spaceError;
  const std::filesystem::space_info space = std::filesystem::space(PathOf(folder), spaceError);
  if (!spaceError && space.available < static_cast<std::uintmax_t>(in.size()))
    throw LaunchFailure(QStringLiteral("Auf dem Datenträger ist nicht genug Platz für die Kopie der Datenbank: "
                                       "sie braucht %1 KB, frei sind in %2 nur %3 KB.")
                            .arg((in.size() + 1023) / 1024)
                            .arg(shownFolder)
                            .arg(space.available / 1024));

  QSaveFile out(database);
  ClearLastError();
  if (!out.open(QIODevice::WriteOnly)) {
    const std::error_code error = LastError();
    throw LaunchFailure(QStringLiteral("In den Ordner %1 kann nicht geschrieben werden (%2).").arg(shownFolder, ReasonAfter(out, error)));
  }
  QByteArray buffer(1 << 16, Qt::Uninitialized);
  std::error_code writeError;
  for (;;) {
    ClearLastError();
    const qint64 n = in.read(buffer.data(), buffer.size());
    if (n < 0) {
      const std::error_code error = LastError();
      out.cancelWriting();
      throw LaunchFailure(QStringLiteral("Die Datenbank %1 kann nicht gelesen werden (%2).").arg(shownSource, ReasonAfter(in, error)));
    }
    if (n == 0) break;
    ClearLastError();
    if (out.write(buffer.constData(), n) != n) {
      writeError = LastError();
      break;
    }
  }
  if (out.error() != QFileDevice::NoError) {
    const QString reason = ReasonAfter(out, writeError);
    out.cancelWriting();
    throw LaunchFailure(QStringLiteral("Die Datenbank %1 konnte nicht nach %2 kopiert werden (%3).").arg(shownSource, shownFolder, reason));
  }

  // The copy is written (it waits under a temporary name): only now does
  // the old database go aside.
  if (QFileInfo::exists(database) || HasLeftovers(database)) {
    putAside = DatedName(database, QDate::currentDate().toString(Qt::ISODate));
    try {
      MoveWithJournals(database, putAside);
    } catch (...) {
      putAside.clear();
      out.cancelWriting();
      throw;
    }
  }
  ClearLastError();
  if (!out.commit()) {
    const QString reason = ReasonAfter(out, LastError());
    if (!putAside.isEmpty()) {
      try {
        MoveWithJournals(putAside, database);
        putAside.clear();
      } catch (const LaunchFailure&) {
        // The old copy stays under its dated name; the message names it.
      }
    }
    throw LaunchFailure(QStringLiteral("Die Datenbank %1 konnte nicht nach %2 kopiert werden (%3).").arg(shownSource, shownFolder, reason) +
                        (putAside.isEmpty() ? QString() : QStringLiteral(" Die bisherige liegt in %1.").arg(QDir::toNativeSeparators(putAside))));
  }
  QFile::setPermissions(database, QFile::permissions(database) | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
