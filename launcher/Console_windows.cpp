#include "Console.h"

#include <windows.h>

#include <string>

namespace {

HANDLE StreamOf(DWORD which) {
  HANDLE h = GetStdHandle(which);
  if (h != nullptr && h != INVALID_HANDLE_VALUE) return h;
  // Started from a command prompt without redirection: the prompt's console.
  static HANDLE console = [] {
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return INVALID_HANDLE_VALUE;
    return CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, 0, nullptr);
  }();
  return console;
}

void Write(DWORD which, const QString& text) {
  const HANDLE h = StreamOf(which);
  if (h == INVALID_HANDLE_VALUE) return;
  QString lines = text;
  lines.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  const std::wstring wide = lines.toStdWString();
  DWORD mode = 0, written = 0;
  if (GetConsoleMode(h, &mode)) {
    WriteConsoleW(h, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
  // Redirected: the bytes a console would show as they are, in its output
  // code page (the OEM one when no console is attached).
  UINT page = GetConsoleOutputCP();
  if (page == 0) page = GetOEMCP();
  const int n = WideCharToMultiByte(page, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return;
  std::string bytes(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(page, 0, wide.data(), static_cast<int>(wide.size()), bytes.data(), n, nullptr, nullptr);
  WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

}  // namespace

void WriteOut(const QString& text) { Write(STD_OUTPUT_HANDLE, text); }
void WriteError(const QString& text) { Write(STD_ERROR_HANDLE, text); }
