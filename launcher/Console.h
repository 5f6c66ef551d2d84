#pragma once

#include <QString>

// The launcher's lines for a terminal, written as the system's console
// expects them: UTF-8 on Linux; on Windows the console's own wide-character
// output, or its code page when the stream is redirected to a file or pipe.
// A program started from Windows' command prompt (a GUI program has no
// console of its own) writes to the prompt's console.
void WriteOut(const QString& text);
void WriteError(const QString& text);
