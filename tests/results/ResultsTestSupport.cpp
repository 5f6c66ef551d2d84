/*
 * Wires connection, transaction, query and data source together once; Exec then prepares tables
 * and Run opens a query over them.
 */
#include "ResultsTestSupport.h"

ResultData::ResultData() {
  DBConnection.SetDatabaseName(":memory:");
  DBConnection.SetTransaction(&SQLTransaction1);
  SQLTransaction1.SetDatabase(&DBConnection);
  SQLQuery1.SetName("SQLQuery1");
  SQLQuery1.SetDatabase(&DBConnection);
  SQLQuery1.SetTransaction(&SQLTransaction1);
  Datasource1.SetDataSet(&SQLQuery1);
}

ResultData::~ResultData() { Datasource1.SetDataSet(nullptr); }

void ResultData::Exec(const std::string& sql) {
  if (!DBConnection.Connected()) DBConnection.SetConnected(true);
  if (!SQLTransaction1.Active()) SQLTransaction1.StartTransaction();
  // Nothing commits here, so later calls continue in the same open transaction.
  DBConnection.Execute(sql);
}

int ResultData::Run(const std::string& sql) {
  SQLQuery1.Close();
  SQLQuery1.SetSQL(sql);
  SQLQuery1.Open();
  SQLQuery1.DisableControls();
  SQLQuery1.Last();
  // On the last row the record number equals the row count, so 100 rows give 100.
  const int count = SQLQuery1.RecNo();
  SQLQuery1.First();
  SQLQuery1.EnableControls();
  return count;
}
