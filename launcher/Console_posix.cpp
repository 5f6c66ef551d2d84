/*
 * Writes through C stdio and flushes stdout, since a later execv would discard its buffer.
 */
#include "Console.h"

#include <cstdio>

void WriteOut(const QString& text) {
  std::fputs(text.toUtf8().constData(), stdout);
  std::fflush(stdout);
}

void WriteError(const QString& text) { std::fputs(text.toUtf8().constData(), stderr); }
