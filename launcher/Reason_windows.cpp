/*
 * Words Windows error codes for ReasonOf and picks up the error a failed call left. That error may
 * sit in the thread's last error code or in errno; the category LastError attaches tells ReasonOf
 * which table applies. ClearLastError has to run before the call in question, or a stale code is
 * reported.
 */
#include "Reason.h"

#include <windows.h>

#include <cerrno>

QString SystemReason(int code) {
  switch (static_cast<DWORD>(code)) {
    case ERROR_ACCESS_DENIED: return QStringLiteral("keine Berechtigung");
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return QStringLiteral("der Datenträger ist voll");
    case ERROR_WRITE_PROTECT: return QStringLiteral("der Datenträger ist schreibgeschützt");
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return QStringLiteral("nicht vorhanden");
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return QStringLiteral("ein anderes Programm hält die Datei offen");
    case ERROR_BAD_EXE_FORMAT:
    case ERROR_EXE_MACHINE_TYPE_MISMATCH: return QStringLiteral("keine ausführbare Datei für dieses System");
    default: break;
  }
  // The system's text, which ends in a full stop of its own.
  wchar_t* text = nullptr;
  // The system allocates the buffer and stores its address in `text`, hence the cast. Inserts such
  // as %1 stay unexpanded, as no arguments are passed.
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  QString message = n > 0 ? QString::fromWCharArray(text, static_cast<int>(n)).trimmed() : QString();
  // On failure `text` is still null, which LocalFree accepts.
  LocalFree(text);
  while (message.endsWith(u'.')) message.chop(1);
  return message.isEmpty() ? QStringLiteral("Fehler %1").arg(code) : message;
}

std::error_code LastError() {
  const DWORD code = GetLastError();
  if (code != ERROR_SUCCESS) return std::error_code(static_cast<int>(code), std::system_category());
  // The C runtime's own calls report through errno.
  const int c = errno;
  return c == 0 ? std::error_code() : std::error_code(c, std::generic_category());
}

void ClearLastError() {
  // Both go, because LastError falls back to errno once this code is 0.
  SetLastError(ERROR_SUCCESS);
  errno = 0;
}
