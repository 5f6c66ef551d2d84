#pragma once

#include <QCryptographicHash>
#include <QFile>
#include <QString>

#include <sqlite3.h>

#include <map>
#include <string>
#include <vector>

// The checks of a database file that must have survived whatever a program
// did to it: its bytes, and what a fresh connection of the test's own (the
// engine linked in) reads from it. Opening plays back a journal left behind,
// as the program's next start would.

inline QByteArray FileDigest(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

struct DatabaseContent {
  QString integrity;                 // "ok", the check's first finding, or why it could not run
  std::map<std::string, long> rows;  // per table
  bool operator==(const DatabaseContent&) const = default;
};

inline DatabaseContent ReadDatabaseContent(const QString& path) {
  sqlite3* db = nullptr;
  DatabaseContent c;
  if (sqlite3_open_v2(path.toStdString().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    auto text = [](void* out, int, char** values, char**) {
      *static_cast<QString*>(out) = QString::fromUtf8(values[0] != nullptr ? values[0] : "NULL");
      return 0;
    };
    if (sqlite3_exec(db, "PRAGMA integrity_check", text, &c.integrity, nullptr) != SQLITE_OK)
      c.integrity = QString::fromUtf8(sqlite3_errmsg(db));
    std::vector<std::string> tables;
    auto name = [](void* out, int, char** values, char**) {
      static_cast<std::vector<std::string>*>(out)->emplace_back(values[0]);
      return 0;
    };
    sqlite3_exec(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", name, &tables, nullptr);
    for (const std::string& table : tables) {
      QString count;
      sqlite3_exec(db, ("SELECT count(*) FROM \"" + table + "\"").c_str(), text, &count, nullptr);
      c.rows[table] = count.toLong();
    }
  } else {
    c.integrity = QStringLiteral("cannot open");
  }
  sqlite3_close(db);
  return c;
}
