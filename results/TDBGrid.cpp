#include "TDBGrid.h"

TDBGrid::TDBGrid(QWidget* parent) : QTableView(parent) {}
