/*
 * Sets up the surroundings of the window tests: recorded dialogs, a temporary current folder with
 * a prepared database, and the main form. The recorder and the folder change state of the whole
 * process in their constructors and undo it in their destructors.
 */
#include "AppTestSupport.h"

#include "SQLiteApi.h"
#include "SQLiteLibrary.h"
#include "fMain.h"

#include <sqlite3.h>

#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#endif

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

// Runs before FDir's destructor removes the folder, which Windows refuses while it is current.
WorkingFolder::~WorkingFolder() { QDir::setCurrent(FPrevious); }

void WorkingFolder::Prepare(const std::string& sql) const {
  const SQLiteLibraryUse library;
  const SQLiteApi& api = library.Api();
  sqlite3* db = nullptr;
  const std::string path = File(QStringLiteral("welt.sdb")).toStdString();
  char* error = nullptr;
  const bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
                  sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK;
  // Copied before the next two calls, which free the memory both texts live in.
  const std::string message = error ? error : (db ? api.errmsg(db) : "open failed");
  sqlite3_free(error);
  // A failed open can still leave a handle, so it is closed before the throw.
  api.close(db);
  if (!ok) throw std::runtime_error(message);
}

std::unique_ptr<TForm1> MakeForm() { return std::unique_ptr<TForm1>(CreateForm1()); }

void KillProcess(long pid) {
#ifdef _WIN32
  if (HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid))) {
    TerminateProcess(process, 9);
    CloseHandle(process);
  }
#else
  ::kill(static_cast<pid_t>(pid), SIGKILL);
#endif
}
