#include "QtTestClasses.h"

#include <QMetaMethod>
#include <QObject>
#include <QtTest>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace {

const QtTestClass* ClassNamed(const char* name) {
  for (const QtTestClass& c : QtTestClasses())
    if (std::strcmp(c.meta->className(), name) == 0) return &c;
  return nullptr;
}

// A test function is a slot; QTest takes "function:row" for one row.
bool Declares(const QMetaObject& meta, const char* argument) {
  const char* colon = std::strchr(argument, ':');
  const QByteArray function = colon ? QByteArray(argument, colon - argument) : QByteArray(argument);
  for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
    const QMetaMethod method = meta.method(i);
    if (method.methodType() == QMetaMethod::Slot && method.name() == function) return true;
  }
  return false;
}

int Run(const QtTestClass& c, const std::vector<char*>& arguments) {
  std::unique_ptr<QObject> test(c.make());
  std::vector<char*> argv = arguments;
  return QTest::qExec(test.get(), static_cast<int>(argv.size()), argv.data());
}

}  // namespace

std::vector<QtTestClass>& QtTestClasses() {
  static std::vector<QtTestClass> classes;
  return classes;
}

int RunQtTests(int argc, char** argv) {
  std::vector<char*> arguments(argv, argv + argc);
  if (argc > 1 && argv[1][0] != '-' && std::strchr(argv[1], ':') == nullptr) {
    if (const QtTestClass* c = ClassNamed(argv[1])) {
      arguments.erase(arguments.begin() + 1);
      return Run(*c, arguments) == 0 ? 0 : 1;
    }
  }
  // Words that are not options name functions. The values some options
  // take (-o file,format, -maxwarnings n) name none; when no word names a
  // function of any class, every class runs and QTest judges the words.
  std::vector<const QtTestClass*> chosen;
  for (const QtTestClass& c : QtTestClasses())
    for (int i = 1; i < argc; ++i)
      if (argv[i][0] != '-' && Declares(*c.meta, argv[i])) {
        chosen.push_back(&c);
        break;
      }
  if (chosen.empty())
    for (const QtTestClass& c : QtTestClasses()) chosen.push_back(&c);
  int failures = 0;
  for (const QtTestClass* c : chosen) failures += Run(*c, arguments);
  return failures == 0 ? 0 : 1;
}
