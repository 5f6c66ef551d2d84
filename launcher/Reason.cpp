#include "Reason.h"

#include <cerrno>

// The system's error codes, one implementation file per system.
QString SystemReason(int code);

namespace {

// errno values, which the C runtime has on every system.
QString GenericReason(int code) {
  switch (code) {
    case EACCES:
    case EPERM: return QStringLiteral("keine Berechtigung");
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return QStringLiteral("der Datenträger ist voll");
    case EROFS: return QStringLiteral("das Dateisystem ist schreibgeschützt");
    case ENOENT: return QStringLiteral("nicht vorhanden");
    case ENOTDIR: return QStringLiteral("ein Teil des Pfads ist kein Ordner");
    case EEXIST: return QStringLiteral("dort liegt schon eine Datei");
    case ENOEXEC: return QStringLiteral("keine ausführbare Datei für dieses System");
    default: return QString();
  }
}

QString WithoutFullStop(QString text) {
  text = text.trimmed();
  while (text.endsWith(u'.')) text.chop(1);
  return text;
}

}  // namespace

QString ReasonOf(const std::error_code& error) {
  QString german;
  if (error.category() == std::generic_category()) german = GenericReason(error.value());
  else if (error.category() == std::system_category()) german = SystemReason(error.value());
  if (!german.isEmpty()) return german;
  // The system's text, in the system's language and code page.
  const QString own = WithoutFullStop(QString::fromLocal8Bit(error.message()));
  return own.isEmpty() ? QStringLiteral("Fehler %1").arg(error.value()) : own;
}
