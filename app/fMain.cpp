#include "fMain.h"

#include "MoveGuard.h"
#include "TApplication.h"

#include <QAccessibleWidget>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QResizeEvent>

TForm1* Form1 = nullptr;

namespace {

// A plain top-level widget reads as a mere client area to assistive
// technology; the main window must read as a window (a frame).
QAccessibleInterface* FormAccessible(const QString& className, QObject* object) {
  if (className == QLatin1String("TForm1") && object->isWidgetType())
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
  return nullptr;
}

}  // namespace

TForm1* CreateForm1() {
  try {
    return new TForm1();
  } catch (...) {
    Form1 = nullptr;
    throw;
  }
}

TForm1::TForm1(QWidget* parent)
    : TForm(parent), FReports(*this), FRunCommand(*this, FReports), FShutdown(*this, FRunCommand), FDescription(*this) {
  Form1 = this;
  SetMoveFailureHandler(&TForm1::OnMoveFailure);
  static const bool accessibleInstalled = (QAccessible::installFactory(FormAccessible), true);
  Q_UNUSED(accessibleInstalled);
  FDescription.Read();

  // The create event, when the description binds it: a failure is reported
  // here and construction goes on.
  if (const WindowDescription::Handler onCreate = FDescription.OnCreate()) {
    try {
      (this->*onCreate)(this);
    } catch (...) {
      Application->HandleCurrentException();
    }
  }
}

TForm1::~TForm1() {
  if (Form1 == this) Form1 = nullptr;
  FShutdown.EndData();
  // The bound controls go before the data objects they point to, and without
  // being told anything: they would only rebuild themselves for nothing.
  delete DBGrid1;
  delete DBNavigator1;
  delete edSQL;
  DBGrid1 = nullptr;
  DBNavigator1 = nullptr;
  edSQL = nullptr;
  if (Datasource1) Datasource1->SetDataSet(nullptr);
  SQLQuery1.reset();
  SQLTransaction1.reset();
  DBConnection.reset();
  Datasource1.reset();
}

void TForm1::EndData() noexcept { FShutdown.EndData(); }
void TForm1::EndNow() noexcept { FShutdown.EndNow(); }
void TForm1::RequestEnd() noexcept { FShutdown.RequestEnd(); }

void TForm1::resizeEvent(QResizeEvent* event) {
  TForm::resizeEvent(event);
  FDescription.LayoutControls();
}

void TForm1::closeEvent(QCloseEvent* event) {
  if (FShutdown.MayClose()) TForm::closeEvent(event);
  else event->ignore();
}

void TForm1::CancelRun() noexcept { FRunCommand.Cancel(); }

// The data layer's handler for a failed move reaches the one form there is.
void TForm1::OnMoveFailure(std::exception_ptr failure) noexcept {
  if (TForm1* form = Form1) form->FReports.OnMoveFailure(failure);
}

void TForm1::FormCreate(QObject* /*Sender*/) { DBConnection->SetConnected(true); }

int TForm1::CountRecords() { return FRunCommand.CountRecords(); }

void TForm1::btnSQLQueryClick(QObject* /*Sender*/) { FRunCommand.Run(); }

void TForm1::btnCopyClick(QObject* /*Sender*/) { QGuiApplication::clipboard()->setText(edSQL->Text()); }

void TForm1::btnClearClick(QObject* /*Sender*/) {
  SQLQuery1->Close();
  SQLQuery1->SetSQL(std::string());
  edSQL->Lines().Clear();
  edSQL->Lines().Add(QStringLiteral("SELECT "));
  StatusBar1->SetSimpleText(QString());
}

void TForm1::miFontNormalClick(QObject* /*Sender*/) { edSQL->Font().SetSize(12); }
void TForm1::miFontPresentationClick(QObject* /*Sender*/) { edSQL->Font().SetSize(20); }
void TForm1::miFontBiggerClick(QObject* /*Sender*/) { edSQL->Font().SetSize(edSQL->Font().Size() + 1); }
void TForm1::miFontSmallerClick(QObject* /*Sender*/) { edSQL->Font().SetSize(edSQL->Font().Size() - 1); }
