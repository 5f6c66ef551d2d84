#pragma once

#include "QtTestClasses.h"
#include "TDataSource.h"
#include "TSQLQuery.h"
#include "TSQLTransaction.h"
#include "TSQLite3Connection.h"

#include <string>

// Every test class of results_tests registers itself with this.
template <typename T>
using RegisterResultsTest = RegisterQtTest<T>;

// The data objects wired as the main window wires them, on a private
// in-memory database. Destroyed in reverse order: data source, query,
// transaction, connection.
struct ResultData {
  ResultData();
  ~ResultData();
  TSQLite3Connection DBConnection;
  TSQLTransaction SQLTransaction1;
  TSQLQuery SQLQuery1;
  TDataSource Datasource1;

  // Runs setup statements in the transaction (CREATE, INSERT).
  void Exec(const std::string& sql);
  // A run as the run command does it: close, new text, open, then count the
  // rows with the controls suspended (last row and back to the first).
  // Returns the count.
  int Run(const std::string& sql);
};
