#include "fMain.h"

#include "Dialogs.h"
#include "EngineLink.h"
#include "Exception.h"
#include "FocusOrder.h"
#include "MoveGuard.h"
#include "MemoryBudget.h"
#include "RunProgress.h"
#include "TApplication.h"

#include <QAccessibleWidget>
#include <QClipboard>
#include <QCloseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QResizeEvent>

#include <map>
#include <new>

TForm1* Form1 = nullptr;

namespace {

const QString kDescriptionResource = QStringLiteral(":/forms/TFORM1.json");

// How long the engine may take at the end to roll back and close before it
// is ended: far less than anyone waits for a closing window.
constexpr int kEngineEndWaitMs = 500;

// The first line of every report of a failed run.
const QString kRunFailureHead = QStringLiteral("SQL-Abfrage ist fehlerhaft:\r\n");

// Far more than the window's teardown allocates (a few hundred bytes in Qt's
// and QScintilla's destructors); address space only, never touched.
constexpr std::size_t kTeardownReserve = std::size_t{1} << 20;

using Handler = void (TForm1::*)(QObject*);

// The handlers the description may bind, by name.
const std::map<QString, Handler>& Handlers() {
  static const std::map<QString, Handler> handlers = {
      {QStringLiteral("btnCopyClick"), &TForm1::btnCopyClick},
      {QStringLiteral("btnSQLQueryClick"), &TForm1::btnSQLQueryClick},
      {QStringLiteral("btnClearClick"), &TForm1::btnClearClick},
      {QStringLiteral("FormCreate"), &TForm1::FormCreate},
      {QStringLiteral("miFontBiggerClick"), &TForm1::miFontBiggerClick},
      {QStringLiteral("miFontNormalClick"), &TForm1::miFontNormalClick},
      {QStringLiteral("miFontPresentationClick"), &TForm1::miFontPresentationClick},
      {QStringLiteral("miFontSmallerClick"), &TForm1::miFontSmallerClick},
  };
  return handlers;
}

Handler FindHandler(const QString& name) {
  const auto it = Handlers().find(name);
  if (it == Handlers().end()) throw Exception("Window description: no handler " + name.toStdString());
  return it->second;
}

TAnchors ReadAnchors(const QJsonValue& value) {
  if (!value.isArray()) return kDefaultAnchors;
  TAnchors anchors = 0;
  for (const QJsonValue& a : value.toArray()) {
    const QString s = a.toString();
    if (s == u"akLeft") anchors |= akLeft;
    else if (s == u"akTop") anchors |= akTop;
    else if (s == u"akRight") anchors |= akRight;
    else if (s == u"akBottom") anchors |= akBottom;
  }
  return anchors;
}

QJsonObject FindComponent(const QJsonObject& description, const QString& name, const QString& cls) {
  for (const QJsonValue& v : description[u"Components"].toArray()) {
    const QJsonObject c = v.toObject();
    if (c[u"Name"].toString() != name) continue;
    if (c[u"Class"].toString() != cls)
      throw Exception("Window description: " + name.toStdString() + " is not a " + cls.toStdString());
    return c;
  }
  throw Exception("Window description: no component " + name.toStdString());
}

// Unbinds the views from the data set for a scope: until it ends, no control
// can reach the data set, and it is handed back once, in its final state.
class Unbound {
public:
  Unbound(TDataSource& source, TDataSet& dataSet) : FSource(source), FDataSet(dataSet) { FSource.SetDataSet(nullptr); }
  ~Unbound() {
    // Only a closed data set is left to bind here (a failed run closes it):
    // nothing is told, nothing can fail; an open one was bound in the run.
    try {
      Bind();
    } catch (...) {
    }
  }
  // Binds again now; a failure of the views passes on (the grid allocates
  // per row), and the binding stays for the scope's end to try again.
  void Bind() {
    if (FSource.DataSet() == nullptr) FSource.SetDataSet(&FDataSet);
  }
  Unbound(const Unbound&) = delete;
  Unbound& operator=(const Unbound&) = delete;

private:
  TDataSource& FSource;
  TDataSet& FDataSet;
};

// Sets a pointer for the lifetime of a scope.
template <typename T>
class PointerScope {
public:
  PointerScope(T*& pointer, T* value) : FPointer(pointer) { FPointer = value; }
  ~PointerScope() { FPointer = nullptr; }
  PointerScope(const PointerScope&) = delete;
  PointerScope& operator=(const PointerScope&) = delete;

private:
  T*& FPointer;
};

// Writes `text` into `out` within the room it has; true when it all fit.
bool WriteWithin(QString& out, QStringView text) {
  if (out.size() + text.size() > out.capacity()) return false;
  out.append(text);
  return true;
}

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

TForm1::TForm1(QWidget* parent) : TForm(parent), FRunDialogDelayMs(RunProgress::kShowAfterMs) {
  Form1 = this;
  SetMoveFailureHandler(&TForm1::OnMoveFailure);
  // The room for the memory message, with the message's own parts around the
  // row count made now, while there is memory for them.
  {
    const QString sample = QString::fromStdString(ResultTooLargeMessage(0));
    const qsizetype zero = sample.indexOf(QStringLiteral(" 0 ")) + 1;
    FMemoryHead = kRunFailureHead + sample.left(zero);
    FMemoryTail = sample.mid(zero + 1);
    FMemoryText.reserve(FMemoryHead.size() + FMemoryTail.size() + 24);
  }
  FReserve.reset(new char[kTeardownReserve]);
  static const bool accessibleInstalled = (QAccessible::installFactory(FormAccessible), true);
  Q_UNUSED(accessibleInstalled);
  QFile file(kDescriptionResource);
  if (!file.open(QIODevice::ReadOnly)) {
    if (RequireDerivedFormResource)
      throw Exception(
          "Form resource TForm1 not found. For resourceless forms CreateNew constructor must be used. "
          "See the global variable RequireDerivedFormResource.");
  } else {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
      throw Exception("Window description TFORM1 is damaged: " + error.errorString().toStdString());
    ReadDescription(doc.object());
  }

  // The create event, when the description binds it: a failure is reported
  // here and construction goes on.
  if (FOnCreate != nullptr) {
    try {
      (this->*FOnCreate)(this);
    } catch (...) {
      Application->HandleCurrentException();
    }
  }
}

TForm1::~TForm1() {
  if (Form1 == this) Form1 = nullptr;
  EndData();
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

void TForm1::EndData() noexcept {
  FReserve.reset();
  // No path takes the data down under a running statement: the run's
  // engine is ended and its worker waited for first.
  if (FRun != nullptr) FRun->Abandon();
  if (!SQLQuery1 || !DBConnection) return;
  // Suspended for good: the views are not told of the close, so nothing here
  // rebuilds a view or allocates.
  if (!SQLQuery1->ControlsDisabled()) SQLQuery1->DisableControls();
  SQLQuery1->Close();
  DBConnection->End(kEngineEndWaitMs);
}

void TForm1::ReadDescription(const QJsonObject& d) {
  if (d[u"Class"].toString() != u"TForm1") throw Exception("Window description TFORM1 is not a TForm1");
  setWindowTitle(d[u"Caption"].toString());
  if (d.contains(u"OnCreate")) FOnCreate = FindHandler(d[u"OnCreate"].toString());
  FStoredClientSize = QSize(d[u"ClientWidth"].toInt(), d[u"ClientHeight"].toInt());
  // Client-area geometry: the frame is added around it.
  setGeometry(d[u"Left"].toInt(), d[u"Top"].toInt(), FStoredClientSize.width(), FStoredClientSize.height());
  CreateControls(d);
  CreateComponents(d);

  // References between components, now that all of them exist. They are
  // fixed by this class and wired here in code, so the description names
  // none of them, nor the settings every object starts with (closed, caNone).
  Datasource1->SetDataSet(SQLQuery1.get());
  SQLQuery1->SetDatabase(DBConnection.get());
  SQLQuery1->SetTransaction(SQLTransaction1.get());
  DBConnection->SetTransaction(SQLTransaction1.get());
  SQLTransaction1->SetDatabase(DBConnection.get());
  DBGrid1->SetDataSource(Datasource1.get());
  DBNavigator1->SetDataSource(Datasource1.get());
  edSQL->SetHighlighter(SynSQLSyn1.get());
  edSQL->SetPopupMenu(pmEdSQL);

  const QJsonObject editor = [&] {
    for (const QJsonValue& v : d[u"Controls"].toArray())
      if (v.toObject()[u"Name"].toString() == u"edSQL") return v.toObject();
    return QJsonObject();
  }();
  edSQL->Lines().Clear();
  for (const QJsonValue& line : editor[u"Lines"].toArray()) edSQL->Lines().Add(line.toString());

  LayoutControls();
}

void TForm1::CreateControls(const QJsonObject& d) {
  std::vector<std::pair<int, QWidget*>> tabOrder;
  for (const QJsonValue& v : d[u"Controls"].toArray()) {
    const QJsonObject c = v.toObject();
    const QString name = c[u"Name"].toString();
    const QString cls = c[u"Class"].toString();
    QWidget* w = nullptr;
    if (cls == u"TButton") {
      auto* b = new TButton(c[u"Caption"].toString(), this);
      b->setAutoDefault(false);
      b->setDefault(false);
      if (c.contains(u"OnClick")) Bind(b, c[u"OnClick"].toString());
      if (name == u"btnCopy") btnCopy = b;
      else if (name == u"btnSQLQuery") btnSQLQuery = b;
      else if (name == u"btnClear") btnClear = b;
      w = b;
    } else if (cls == u"TDBGrid") {
      w = DBGrid1 = new TDBGrid(this);
    } else if (cls == u"TDBNavigator") {
      w = DBNavigator1 = new TDBNavigator(this);
      DBNavigator1->setFocusPolicy(Qt::NoFocus);
    } else if (cls == u"TSynEdit") {
      w = edSQL = new TSynEdit(this);
    } else if (cls == u"TStatusBar") {
      w = StatusBar1 = new TStatusBar(this);
    } else {
      throw Exception("Window description: unknown control class " + cls.toStdString());
    }
    w->setObjectName(name);
    if (c.contains(u"AccessibleName")) w->setAccessibleName(c[u"AccessibleName"].toString());
    const QRect stored(c[u"Left"].toInt(), c[u"Top"].toInt(), c[u"Width"].toInt(), c[u"Height"].toInt());
    FPlaced.push_back({w, stored, ReadAnchors(c[u"Anchors"]), c[u"Align"].toString() == u"alBottom"});
    if (c.contains(u"TabOrder") && w->focusPolicy() != Qt::NoFocus) tabOrder.emplace_back(c[u"TabOrder"].toInt(), w);
  }
  if (!btnCopy || !btnSQLQuery || !btnClear || !DBGrid1 || !DBNavigator1 || !edSQL || !StatusBar1)
    throw Exception("Window description TFORM1 lacks a control");
  std::sort(tabOrder.begin(), tabOrder.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 1; i < tabOrder.size(); ++i) setTabOrder(tabOrder[i - 1].second, tabOrder[i].second);
  // No control is chosen for the focus: the first in tab order takes it when the window shows.
  if (!tabOrder.empty()) tabOrder.front().second->setFocus();
  InstallFocusOrder(*this);
}

void TForm1::CreateComponents(const QJsonObject& d) {
  FindComponent(d, QStringLiteral("Datasource1"), QStringLiteral("TDataSource"));
  Datasource1 = std::make_unique<TDataSource>();
  SQLQuery1 = std::make_unique<remote::TSQLQuery>();
  DBConnection = std::make_unique<remote::TSQLite3Connection>();
  SynSQLSyn1 = std::make_unique<TSynSQLSyn>();
  SQLTransaction1 = std::make_unique<remote::TSQLTransaction>();

  const QJsonObject query = FindComponent(d, QStringLiteral("SQLQuery1"), QStringLiteral("TSQLQuery"));
  SQLQuery1->SetName("SQLQuery1");
  QStringList sql;
  for (const QJsonValue& line : query[u"SQL"].toArray()) sql << line.toString();
  SQLQuery1->SetSQL(sql.join(QStringLiteral("\r\n")).toStdString());

  const QJsonObject connection = FindComponent(d, QStringLiteral("DBConnection"), QStringLiteral("TSQLite3Connection"));
  DBConnection->SetName("DBConnection");
  DBConnection->SetDatabaseName(connection[u"DatabaseName"].toString().toStdString());

  FindComponent(d, QStringLiteral("SQLTransaction1"), QStringLiteral("TSQLTransaction"));
  SQLTransaction1->SetName("SQLTransaction1");
  SQLTransaction1->SetAction(caNone);

  const QJsonObject highlighter = FindComponent(d, QStringLiteral("SynSQLSyn1"), QStringLiteral("TSynSQLSyn"));
  SynSQLSyn1->SetEnabled(highlighter[u"Enabled"].toBool());

  CreateMenu(FindComponent(d, QStringLiteral("pmEdSQL"), QStringLiteral("TPopupMenu")));
}

void TForm1::CreateMenu(const QJsonObject& menu) {
  pmEdSQL = new TPopupMenu(this);
  pmEdSQL->setObjectName(QStringLiteral("pmEdSQL"));
  const std::map<QString, TMenuItem**> members = {
      {QStringLiteral("miStartQuery"), &miStartQuery},   {QStringLiteral("miCopy"), &miCopy},
      {QStringLiteral("miClearQuery"), &miClearQuery},   {QStringLiteral("miSeparator1"), &miSeparator1},
      {QStringLiteral("miFontNormal"), &miFontNormal},   {QStringLiteral("miFontPresentation"), &miFontPresentation},
      {QStringLiteral("miFontBigger"), &miFontBigger},   {QStringLiteral("miFontSmaller"), &miFontSmaller},
  };
  for (const QJsonValue& v : menu[u"Items"].toArray()) {
    const QJsonObject item = v.toObject();
    const QString caption = item[u"Caption"].toString();
    TMenuItem* action = caption == u"-" ? pmEdSQL->addSeparator() : pmEdSQL->addAction(caption);
    action->setObjectName(item[u"Name"].toString());
    if (item.contains(u"OnClick")) Bind(action, item[u"OnClick"].toString());
    const auto it = members.find(action->objectName());
    if (it != members.end()) *it->second = action;
  }
  for (const auto& [name, member] : members)
    if (*member == nullptr) throw Exception("Window description: no menu item " + name.toStdString());
}

// Every handler bound from the description passes here: none acts while a
// run has the data objects.
void TForm1::Bind(QAction* action, const QString& handler) {
  const Handler h = FindHandler(handler);
  connect(action, &QAction::triggered, this, Application->Guard([this, h, action](bool) {
            if (!RunBusy()) (this->*h)(action);
          }));
}

void TForm1::Bind(QPushButton* button, const QString& handler) {
  const Handler h = FindHandler(handler);
  connect(button, &QPushButton::clicked, this, Application->Guard([this, h, button](bool) {
            if (!RunBusy()) (this->*h)(button);
          }));
}

void TForm1::LayoutControls() {
  const QSize client = size();
  for (const Placed& p : FPlaced)
    p.control->setGeometry(p.dockedBottom ? BottomDockedRect(p.stored.height(), client)
                                          : AnchoredRect(p.stored, p.anchors, FStoredClientSize, client));
}

void TForm1::resizeEvent(QResizeEvent* event) {
  TForm::resizeEvent(event);
  LayoutControls();
}

void TForm1::closeEvent(QCloseEvent* event) {
  // A close during a run ends the run's engine, which would only be waited
  // for; the window closes as soon as the run has given the data objects
  // back, moments later.
  if (RunBusy()) {
    event->ignore();
    FCloseAfterRun = true;
    FRun->Stop();
  } else {
    TForm::closeEvent(event);
  }
}

void TForm1::CancelRun() noexcept {
  if (FRun != nullptr) FRun->Cancel();
}

void TForm1::RequestEnd() noexcept {
  FCloseAfterRun = true;
  if (FRun != nullptr) FRun->Stop();
}

void TForm1::EndNow() noexcept {
  if (FRun != nullptr) FRun->Abandon();
  EndData();
}

void TForm1::FormCreate(QObject* /*Sender*/) { DBConnection->SetConnected(true); }

int TForm1::CountRecords() {
  SQLQuery1->DisableControls();
  int count = 0;
  try {
    SQLQuery1->Last();
    count = SQLQuery1->RecNo();
    SQLQuery1->First();
  } catch (...) {
    SQLQuery1->EnableControls();
    throw;
  }
  SQLQuery1->EnableControls();
  return count;
}

void TForm1::btnSQLQueryClick(QObject* /*Sender*/) {
  if (RunBusy()) return;  // a run never starts inside another
  SQLQuery1->Close();
  Unbound unbound(*Datasource1, *SQLQuery1);
  try {
    // Inside: the text of a long statement is copied twice here, and a copy
    // that finds no memory is reported like the run's own failures.
    SQLQuery1->SetSQL(edSQL->Text().toStdString());
    int count = 0;
    {
      // Connected here, so that the handle the dialog's cancel reaches is
      // fixed before the worker starts.
      if (!DBConnection->Connected()) DBConnection->SetConnected(true);
      RunProgress run(this, *DBConnection, FRunDialogDelayMs);
      const PointerScope<RunProgress> busy(FRun, &run);
      run.Run([this, &count] {
        SQLQuery1->Open();
        count = CountRecords();
      });
    }
    unbound.Bind();
    StatusBar1->SetSimpleText(QString::number(count) + QStringLiteral(" Datensätze gefunden"));
  } catch (const Exception& e) {
    // The rows go before the dialog shows: it waits for the user, they are
    // not shown meanwhile, and whatever else runs needs the memory.
    SQLQuery1->Close();
    // An engine that was ended or died is replaced at once, so that the
    // next run finds one connected.
    if (!DBConnection->Link().Running() && !FCloseAfterRun) DBConnection->Restart();
    if (!FCloseAfterRun) ReportRunFailure(QString::fromStdString(e.Message()));
    StatusBar1->SetSimpleText(QString());
  } catch (const std::bad_alloc&) {
    // An allocation outside the data layer (the grid's) failed.
    const int rows = SQLQuery1->RecordCount();
    SQLQuery1->Close();
    if (!FCloseAfterRun) ReportOutOfMemory(rows);
    StatusBar1->SetSimpleText(QString());
  }
  if (FCloseAfterRun) QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TForm1::ReportRunFailure(const QString& message) {
  ShowErrorDialog(this, QStringLiteral("Fehler"), kRunFailureHead + message);
}

// A move of the grid or the navigator failed (a fetch): reported from the
// event loop, once the control's own handler has returned, as a failed run
// is, and the result goes.
void TForm1::OnMoveFailure(std::exception_ptr failure) noexcept {
  TForm1* form = Form1;
  // One report for one failure: a control may try again before it is shown
  // (the row bar applies its position after its action).
  if (form == nullptr || form->FMoveFailurePending) return;
  form->FMoveFailurePending = true;
  try {
    QMetaObject::invokeMethod(form, [form, failure] { form->ReportMoveFailure(failure); }, Qt::QueuedConnection);
  } catch (const std::bad_alloc&) {
    // No room even to post it: the result goes now, and with it the memory.
    form->FMoveFailurePending = false;
    form->SQLQuery1->Close();
  }
}

void TForm1::ReportMoveFailure(std::exception_ptr failure) {
  FMoveFailurePending = false;
  const int rows = SQLQuery1->RecordCount();
  SQLQuery1->Close();
  try {
    std::rethrow_exception(failure);
  } catch (const Exception& e) {
    ReportRunFailure(QString::fromStdString(e.Message()));
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory(rows);
  }
  StatusBar1->SetSimpleText(QString());
}

void TForm1::ReportOutOfMemory(int rows) noexcept {
  // The text is written into the room taken at the start: nothing here may
  // need the memory that just ran out.
  FMemoryText.truncate(0);
  char digits[16];
  int n = 0;
  unsigned value = rows > 0 ? static_cast<unsigned>(rows) : 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0 && n < 16);
  WriteWithin(FMemoryText, FMemoryHead);
  while (n > 0) {
    const QChar digit = QLatin1Char(digits[--n]);
    WriteWithin(FMemoryText, QStringView(&digit, 1));
  }
  WriteWithin(FMemoryText, FMemoryTail);
  try {
    ShowErrorDialog(this, QStringLiteral("Fehler"), FMemoryText);
  } catch (...) {
    // Not even the dialog could be had: the rows are gone and the program
    // goes on; there is nothing left to report with.
  }
  try {
    FMemoryText.reserve(FMemoryHead.size() + FMemoryTail.size() + 24);
  } catch (...) {
  }
}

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
