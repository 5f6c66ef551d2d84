#include "WindowDescription.h"

#include "Exception.h"
#include "FocusOrder.h"
#include "TApplication.h"
#include "fMain.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <map>

namespace {

const QString kDescriptionResource = QStringLiteral(":/forms/TFORM1.json");

using Handler = WindowDescription::Handler;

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

}  // namespace

void WindowDescription::Read() {
  QFile file(kDescriptionResource);
  if (!file.open(QIODevice::ReadOnly)) {
    if (RequireDerivedFormResource)
      throw Exception(
          "Form resource TForm1 not found. For resourceless forms CreateNew constructor must be used. "
          "See the global variable RequireDerivedFormResource.");
    return;
  }
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject())
    throw Exception("Window description TFORM1 is damaged: " + error.errorString().toStdString());
  ReadDescription(doc.object());
}

void WindowDescription::ReadDescription(const QJsonObject& d) {
  if (d[u"Class"].toString() != u"TForm1") throw Exception("Window description TFORM1 is not a TForm1");
  FForm.setWindowTitle(d[u"Caption"].toString());
  if (d.contains(u"OnCreate")) FOnCreate = FindHandler(d[u"OnCreate"].toString());
  FStoredClientSize = QSize(d[u"ClientWidth"].toInt(), d[u"ClientHeight"].toInt());
  // Client-area geometry: the frame is added around it.
  FForm.setGeometry(d[u"Left"].toInt(), d[u"Top"].toInt(), FStoredClientSize.width(), FStoredClientSize.height());
  CreateControls(d);
  CreateComponents(d);

  // References between components, now that all of them exist. They are
  // fixed by this class and wired here in code, so the description names
  // none of them, nor the settings every object starts with (closed, caNone).
  FForm.Datasource1->SetDataSet(FForm.SQLQuery1.get());
  FForm.SQLQuery1->SetDatabase(FForm.DBConnection.get());
  FForm.SQLQuery1->SetTransaction(FForm.SQLTransaction1.get());
  FForm.DBConnection->SetTransaction(FForm.SQLTransaction1.get());
  FForm.SQLTransaction1->SetDatabase(FForm.DBConnection.get());
  FForm.DBGrid1->SetDataSource(FForm.Datasource1.get());
  FForm.DBNavigator1->SetDataSource(FForm.Datasource1.get());
  FForm.edSQL->SetHighlighter(FForm.SynSQLSyn1.get());
  FForm.edSQL->SetPopupMenu(FForm.pmEdSQL);

  const QJsonObject editor = [&] {
    for (const QJsonValue& v : d[u"Controls"].toArray())
      if (v.toObject()[u"Name"].toString() == u"edSQL") return v.toObject();
    return QJsonObject();
  }();
  FForm.edSQL->Lines().Clear();
  for (const QJsonValue& line : editor[u"Lines"].toArray()) FForm.edSQL->Lines().Add(line.toString());

  LayoutControls();
}

void WindowDescription::CreateControls(const QJsonObject& d) {
  TForm1& f = FForm;
  std::vector<std::pair<int, QWidget*>> tabOrder;
  for (const QJsonValue& v : d[u"Controls"].toArray()) {
    const QJsonObject c = v.toObject();
    const QString name = c[u"Name"].toString();
    const QString cls = c[u"Class"].toString();
    QWidget* w = nullptr;
    if (cls == u"TButton") {
      auto* b = new TButton(c[u"Caption"].toString(), &f);
      b->setAutoDefault(false);
      b->setDefault(false);
      if (c.contains(u"OnClick")) Bind(b, c[u"OnClick"].toString());
      if (name == u"btnCopy") f.btnCopy = b;
      else if (name == u"btnSQLQuery") f.btnSQLQuery = b;
      else if (name == u"btnClear") f.btnClear = b;
      w = b;
    } else if (cls == u"TDBGrid") {
      w = f.DBGrid1 = new TDBGrid(&f);
    } else if (cls == u"TDBNavigator") {
      w = f.DBNavigator1 = new TDBNavigator(&f);
      f.DBNavigator1->setFocusPolicy(Qt::NoFocus);
    } else if (cls == u"TSynEdit") {
      w = f.edSQL = new TSynEdit(&f);
    } else if (cls == u"TStatusBar") {
      w = f.StatusBar1 = new TStatusBar(&f);
    } else {
      throw Exception("Window description: unknown control class " + cls.toStdString());
    }
    w->setObjectName(name);
    if (c.contains(u"AccessibleName")) w->setAccessibleName(c[u"AccessibleName"].toString());
    const QRect stored(c[u"Left"].toInt(), c[u"Top"].toInt(), c[u"Width"].toInt(), c[u"Height"].toInt());
    FPlaced.push_back({w, stored, ReadAnchors(c[u"Anchors"]), c[u"Align"].toString() == u"alBottom"});
    if (c.contains(u"TabOrder") && w->focusPolicy() != Qt::NoFocus) tabOrder.emplace_back(c[u"TabOrder"].toInt(), w);
  }
  if (!f.btnCopy || !f.btnSQLQuery || !f.btnClear || !f.DBGrid1 || !f.DBNavigator1 || !f.edSQL || !f.StatusBar1)
    throw Exception("Window description TFORM1 lacks a control");
  std::sort(tabOrder.begin(), tabOrder.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 1; i < tabOrder.size(); ++i) QWidget::setTabOrder(tabOrder[i - 1].second, tabOrder[i].second);
  // No control is chosen for the focus: the first in tab order takes it when the window shows.
  if (!tabOrder.empty()) tabOrder.front().second->setFocus();
  InstallFocusOrder(f);
}

void WindowDescription::CreateComponents(const QJsonObject& d) {
  TForm1& f = FForm;
  FindComponent(d, QStringLiteral("Datasource1"), QStringLiteral("TDataSource"));
  f.Datasource1 = std::make_unique<TDataSource>();
  f.SQLQuery1 = std::make_unique<remote::TSQLQuery>();
  f.DBConnection = std::make_unique<remote::TSQLite3Connection>();
  f.SynSQLSyn1 = std::make_unique<TSynSQLSyn>();
  f.SQLTransaction1 = std::make_unique<remote::TSQLTransaction>();

  const QJsonObject query = FindComponent(d, QStringLiteral("SQLQuery1"), QStringLiteral("TSQLQuery"));
  f.SQLQuery1->SetName("SQLQuery1");
  QStringList sql;
  for (const QJsonValue& line : query[u"SQL"].toArray()) sql << line.toString();
  f.SQLQuery1->SetSQL(sql.join(QStringLiteral("\r\n")).toStdString());

  const QJsonObject connection = FindComponent(d, QStringLiteral("DBConnection"), QStringLiteral("TSQLite3Connection"));
  f.DBConnection->SetName("DBConnection");
  f.DBConnection->SetDatabaseName(connection[u"DatabaseName"].toString().toStdString());

  FindComponent(d, QStringLiteral("SQLTransaction1"), QStringLiteral("TSQLTransaction"));
  f.SQLTransaction1->SetName("SQLTransaction1");
  f.SQLTransaction1->SetAction(caNone);

  const QJsonObject highlighter = FindComponent(d, QStringLiteral("SynSQLSyn1"), QStringLiteral("TSynSQLSyn"));
  f.SynSQLSyn1->SetEnabled(highlighter[u"Enabled"].toBool());

  CreateMenu(FindComponent(d, QStringLiteral("pmEdSQL"), QStringLiteral("TPopupMenu")));
}

void WindowDescription::CreateMenu(const QJsonObject& menu) {
  TForm1& f = FForm;
  f.pmEdSQL = new TPopupMenu(&f);
  f.pmEdSQL->setObjectName(QStringLiteral("pmEdSQL"));
  const std::map<QString, TMenuItem**> members = {
      {QStringLiteral("miStartQuery"), &f.miStartQuery},   {QStringLiteral("miCopy"), &f.miCopy},
      {QStringLiteral("miClearQuery"), &f.miClearQuery},   {QStringLiteral("miSeparator1"), &f.miSeparator1},
      {QStringLiteral("miFontNormal"), &f.miFontNormal},   {QStringLiteral("miFontPresentation"), &f.miFontPresentation},
      {QStringLiteral("miFontBigger"), &f.miFontBigger},   {QStringLiteral("miFontSmaller"), &f.miFontSmaller},
  };
  for (const QJsonValue& v : menu[u"Items"].toArray()) {
    const QJsonObject item = v.toObject();
    const QString caption = item[u"Caption"].toString();
    TMenuItem* action = caption == u"-" ? f.pmEdSQL->addSeparator() : f.pmEdSQL->addAction(caption);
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
void WindowDescription::Bind(QAction* action, const QString& handler) {
  const Handler h = FindHandler(handler);
  TForm1* form = &FForm;
  QObject::connect(action, &QAction::triggered, form, Application->Guard([form, h, action](bool) {
                     if (!form->RunBusy()) (form->*h)(action);
                   }));
}

void WindowDescription::Bind(QPushButton* button, const QString& handler) {
  const Handler h = FindHandler(handler);
  TForm1* form = &FForm;
  QObject::connect(button, &QPushButton::clicked, form, Application->Guard([form, h, button](bool) {
                     if (!form->RunBusy()) (form->*h)(button);
                   }));
}

void WindowDescription::LayoutControls() const {
  const QSize client = FForm.size();
  for (const Placed& p : FPlaced)
    p.control->setGeometry(p.dockedBottom ? BottomDockedRect(p.stored.height(), client)
                                          : AnchoredRect(p.stored, p.anchors, FStoredClientSize, client));
}
