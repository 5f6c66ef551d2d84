#include "AppTestSupport.h"

#include "SQLiteApi.h"
#include "SQLiteLibrary.h"
#include "fMain.h"

#include <sqlite3.h>

#include <stdexcept>

DialogRecorder::DialogRecorder(bool answer) {
  SetDialogPresenter([this, answer](const DialogRequest& r) {
    dialogs.push_back(r);
    return answer;
  });
}

DialogRecorder::~DialogRecorder() { SetDialogPresenter({}); }

WorkingFolder::WorkingFolder() : FPrevious(QDir::currentPath()) {
  if (!FDir.isValid() || !QDir::setCurrent(FDir.path())) throw std::runtime_error("no temporary folder");
}

WorkingFolder::~WorkingFolder() { QDir::setCurrent(FPrevious); }

void WorkingFolder::Prepare(const std::string& sql) const {
  const SQLiteLibraryUse library;
  const SQLiteApi& api = library.Api();
  sqlite3* db = nullptr;
  const std::string path = File(QStringLiteral("welt.sdb")).toStdString();
  char* error = nullptr;
  const bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
                  sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK;
  const std::string message = error ? error : (db ? api.errmsg(db) : "open failed");
  sqlite3_free(error);
  api.close(db);
  if (!ok) throw std::runtime_error(message);
}

std::unique_ptr<TForm1> MakeForm() { return std::unique_ptr<TForm1>(CreateForm1()); }
