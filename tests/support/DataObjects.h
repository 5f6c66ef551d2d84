#pragma once

#include "TSQLQuery.h"
#include "TSQLTransaction.h"
#include "TSQLite3Connection.h"

#include <string>

// The three data objects wired as the main window wires them. Members are
// destroyed in reverse order: the query, then the transaction, then the
// connection, as the window destroys them.
struct DataObjects {
  explicit DataObjects(const std::string& databaseName) {
    DBConnection.SetDatabaseName(databaseName);
    DBConnection.SetTransaction(&SQLTransaction1);
    SQLTransaction1.SetDatabase(&DBConnection);
    SQLTransaction1.SetAction(caNone);
    SQLQuery1.SetDatabase(&DBConnection);
    SQLQuery1.SetTransaction(&SQLTransaction1);
  }
  TSQLite3Connection DBConnection;
  TSQLTransaction SQLTransaction1;
  TSQLQuery SQLQuery1;
};
