#include "CopyLock.h"

#include "Reason.h"

#include <QDir>

#include <windows.h>

#include <string>

namespace {

QString SystemError(DWORD code) { return ReasonOf(std::error_code(static_cast<int>(code), std::system_category())); }

// One argument as the C runtime's command-line parser reads it back:
// quoted, with the backslashes before a quote (or the closing one) doubled.
QString Quoted(const QString& argument) {
  QString out = QStringLiteral("\"");
  int backslashes = 0;
  for (const QChar c : argument) {
    if (c == u'\\') {
      ++backslashes;
      continue;
    }
    out += QString(c == u'"' ? 2 * backslashes + 1 : backslashes, u'\\');
    backslashes = 0;
    out += c;
  }
  out += QString(2 * backslashes, u'\\');
  return out + u'"';
}

// An inheritable copy of one of the launcher's standard handles, or null
// where it has none.
HANDLE InheritableStd(DWORD which) {
  const HANDLE h = GetStdHandle(which);
  HANDLE copy = nullptr;
  if (h == nullptr || h == INVALID_HANDLE_VALUE ||
      !DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS))
    return nullptr;
  return copy;
}

}  // namespace

CopyLock::CopyLock(const QString& folder) {
  // A byte range lock on a file of its own in the folder: the system drops
  // it when the handle closes, which it does when this process ends, a
  // crash included.
  const QString name = QDir::toNativeSeparators(folder + QStringLiteral("/quorvel.lock"));
  const HANDLE file = CreateFileW(reinterpret_cast<const wchar_t*>(name.utf16()), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    FError = SystemError(GetLastError());
    return;
  }
  OVERLAPPED whole{};
  if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole)) {
    const DWORD code = GetLastError();
    CloseHandle(file);
    FState = code == ERROR_LOCK_VIOLATION ? State::InUse : State::Failed;
    FError = SystemError(code);
    return;
  }
  FHandle = reinterpret_cast<std::intptr_t>(file);
  FState = State::Held;
}

CopyLock::~CopyLock() {
  if (FHandle != -1) CloseHandle(reinterpret_cast<HANDLE>(FHandle));
}

int CopyLock::Run(const QString& program, const QStringList& arguments, const QString& folder, QString& error) {
  // Windows has no exec: the launcher waits for the program, holding the
  // lock until it ends, and ends with its exit code.
  QString commandLine = Quoted(QDir::toNativeSeparators(program));
  for (const QString& a : arguments) commandLine += u' ' + Quoted(a);
  std::wstring line = commandLine.toStdWString();
  const std::wstring application = QDir::toNativeSeparators(program).toStdWString();
  const std::wstring directory = QDir::toNativeSeparators(folder).toStdWString();
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  // The program writes where the launcher would, as it does after exec on
  // Linux. Only these copies are inheritable; the lock's handle is not.
  const HANDLE streams[] = {InheritableStd(STD_INPUT_HANDLE), InheritableStd(STD_OUTPUT_HANDLE),
                            InheritableStd(STD_ERROR_HANDLE)};
  const bool anyStream = streams[0] != nullptr || streams[1] != nullptr || streams[2] != nullptr;
  if (anyStream) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = streams[0];
    startup.hStdOutput = streams[1];
    startup.hStdError = streams[2];
  }
  PROCESS_INFORMATION child{};
  const BOOL started = CreateProcessW(application.c_str(), line.data(), nullptr, nullptr, anyStream ? TRUE : FALSE, 0,
                                      nullptr, directory.c_str(), &startup, &child);
  const DWORD startError = GetLastError();
  for (const HANDLE h : streams)
    if (h != nullptr) CloseHandle(h);
  if (!started) {
    error = SystemError(startError);
    return -1;
  }
  CloseHandle(child.hThread);
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(child.hProcess, &code);
  CloseHandle(child.hProcess);
  // The system's loader ends a program whose libraries it cannot load with
  // a status of its own, before the program has run a line: not started.
  switch (code) {
    case 0xC0000135:  // STATUS_DLL_NOT_FOUND
      error = QStringLiteral("eine Programmbibliothek fehlt");
      return -1;
    case 0xC0000139:  // STATUS_ENTRYPOINT_NOT_FOUND
    case 0xC000007B:  // STATUS_INVALID_IMAGE_FORMAT
    case 0xC0000142:  // STATUS_DLL_INIT_FAILED
      error = QStringLiteral("eine Programmbibliothek passt nicht zum Programm");
      return -1;
    default: return static_cast<int>(code);
  }
}
