#pragma once

#include <functional>
#include <vector>

class QObject;
struct QMetaObject;

// The Qt Test classes of one test executable. Each class's file registers it
// at static initialisation; the object is made only when it runs, after the
// application object.
struct QtTestClass {
  const QMetaObject* meta;
  std::function<QObject*()> make;
};
std::vector<QtTestClass>& QtTestClasses();

template <class T>
struct RegisterQtTest {
  RegisterQtTest() { QtTestClasses().push_back({&T::staticMetaObject, [] { return new T; }}); }
};

// Runs registered classes; the application object must exist. Arguments:
//   (none, or options only)     every class, each with the options
//   <Class> [arguments…]         that class alone, with QTest's arguments
//   <function>[:<row>] …         the classes that declare one of the functions
// A word that names nothing fails in QTest ("Function not found"). Returns the
// process's exit code: 0 when every class run passed.
int RunQtTests(int argc, char** argv);
