#include "QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace {

// Owned by the application, and gone with it.
QPointer<QTranslator>& Installed() {
  static QPointer<QTranslator> translator;
  return translator;
}

}  // namespace

bool InstallQtTranslation(const QLocale& desktop) {
  QPointer<QTranslator>& installed = Installed();
  delete installed.data();  // which takes it out of the application
  // Only German: the program's own texts are German, and a third language
  // beside them and English would only mix further.
  if (desktop.language() != QLocale::German) return false;
  auto* translator = new QTranslator(QCoreApplication::instance());
  const QString folders[] = {QCoreApplication::applicationDirPath() + QStringLiteral("/translations"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
  for (const QString& folder : folders) {
    if (!translator->load(QStringLiteral("qtbase_de"), folder)) continue;
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
  }
  delete translator;
  return false;
}
