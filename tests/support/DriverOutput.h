#pragma once

#include <QLatin1Char>
#include <QLatin1String>
#include <QString>

#include <cstdio>

// One line of a driver program's report to the test that started it: a line
// per record, so a text's own line breaks are written as \n, and flushed at
// once, because the test may kill the driver right after reading it.
inline void PrintLine(const QString& line) {
  QString text = line;
  text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
  std::printf("%s\n", text.toUtf8().constData());
  std::fflush(stdout);
}
