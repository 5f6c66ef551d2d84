#include "TDBNavigator.h"

TDBNavigator::TDBNavigator(QWidget* parent) : QWidget(parent) {}
