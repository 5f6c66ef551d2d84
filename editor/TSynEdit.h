#pragma once

#include <Qsci/qsciscintilla.h>

#include <QString>

// The query editor.
class TSynEdit : public QsciScintilla {
  Q_OBJECT
public:
  explicit TSynEdit(QWidget* parent = nullptr);

  // The query text: every line followed by CR LF, the last one included;
  // the empty string for an editor with no line.
  QString Text() const;
};
