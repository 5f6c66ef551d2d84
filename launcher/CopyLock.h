#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// One program per copy: a kernel lock on the folder that holds a pupil's
// copy (on its file quorvel.lock), taken by the launcher and held by the
// program it starts for as long as that program runs. The system releases
// it when the program ends, a crash included. One implementation file per
// system.
class CopyLock {
public:
  enum class State { Held, InUse, Failed };

  // Tries to lock `folder` (which must exist) without waiting; the lock
  // file stays in the folder.
  explicit CopyLock(const QString& folder);
  ~CopyLock();
  CopyLock(const CopyLock&) = delete;
  CopyLock& operator=(const CopyLock&) = delete;

  State Status() const noexcept { return FState; }
  // Why the lock could not be taken (Failed), as ReasonOf says it.
  QString Error() const { return FError; }

  // Starts `program` with `arguments` in `folder`, the lock staying held
  // until the program ends. Where the system lets a process become another
  // one, it does and returns only when the program could not be started
  // (-1, with the reason in `error`); elsewhere it waits and returns the
  // program's exit code, or -1 when the system's loader could not start it.
  int Run(const QString& program, const QStringList& arguments, const QString& folder, QString& error);

private:
  State FState = State::Failed;
  QString FError;
  std::intptr_t FHandle = -1;  // the system's handle of the locked folder
};
