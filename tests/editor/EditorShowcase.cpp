// A window to look at under Xvfb: the editor at the window's size with a
// long commented query, the caret beside a bracket.
//
//   editor_showcase [size] [caret-line caret-column]    (size in points, default 12)

#include "TSynEdit.h"
#include "TSynSQLSyn.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  TSynSQLSyn highlighter;
  highlighter.SetEnabled(false);
  TSynEdit editor;
  editor.setWindowTitle(QStringLiteral("edSQL"));
  // QUORVEL_SHOWCASE_WIDTH widens it, to show the right edge after column 80.
  editor.resize(qEnvironmentVariableIsSet("QUORVEL_SHOWCASE_WIDTH") ? qEnvironmentVariableIntValue("QUORVEL_SHOWCASE_WIDTH")
                                                                      : 636,
                140);
  editor.SetHighlighter(&highlighter);
  editor.Lines().Clear();
  const char* lines[] = {
      "-- Laender mit mehr als 10 Millionen Einwohnern, nach Kontinent",
      "SELECT k.name AS kontinent, l.name, l.einwohner,",
      "       round(l.einwohner / (l.flaeche * 1.0), 2) AS dichte /* je km2 */",
      "  FROM land l JOIN kontinent k ON (k.id = l.kontinent_id)",
      " WHERE l.einwohner > 10e6 AND l.name <> 'Atlantis' AND @filter IS NULL",
      "/* Sortierung: erst Kontinent,",
      "   dann Dichte absteigend */ ORDER BY kontinent, dichte DESC;",
      "SELECT \"Spalte mit Leerzeichen\", 'offene",
      "Zeichenkette' FROM t",
      "",
  };
  for (const char* l : lines) editor.Lines().Add(QString::fromUtf8(l));
  if (argc > 1) editor.Font().SetSize(std::atoi(argv[1]));
  const int line = argc > 3 ? std::atoi(argv[2]) : 2;
  const int column = argc > 3 ? std::atoi(argv[3]) : 21;
  editor.SendScintilla(QsciScintillaBase::SCI_GOTOPOS,
                       editor.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line) + column);
  editor.show();
  editor.setFocus();
  if (qEnvironmentVariableIsSet("QUORVEL_SHOWCASE_SECONDS"))
    QTimer::singleShot(qEnvironmentVariableIntValue("QUORVEL_SHOWCASE_SECONDS") * 1000, &app, &QApplication::quit);
  const int result = app.exec();
  // For checks with real X key events (xdotool): where the caret ended up.
  if (qEnvironmentVariableIsSet("QUORVEL_SHOWCASE_REPORT"))
    std::printf("caret %d,%d bookmark1 %d text %s\n", editor.CaretY(), editor.CaretX(), editor.BookmarkLine(1),
                qPrintable(editor.Text().replace(QStringLiteral("\r\n"), QStringLiteral("|"))));
  return result;
}
