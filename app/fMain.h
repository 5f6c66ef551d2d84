#pragma once

#include "Anchors.h"
#include "TButton.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include <exception>
#include <memory>
#include <vector>

#include "RemoteObjects.h"
#include "TDBGrid.h"
#include "TDBNavigator.h"
#include "TDataSource.h"
#include "TStatusBar.h"
#include "TSynEdit.h"
#include "TSynSQLSyn.h"

class QJsonObject;
class RunProgress;

using TForm = QWidget;
using TMenuItem = QAction;
using TPopupMenu = QMenu;

// The main window. Every control and data object is a named member created
// from the window description "TFORM1" (a resource), and the window owns them
// all for the whole program run.
class TForm1 : public TForm {
  Q_OBJECT
public:
  // Reads the window description and runs the create event. Throws when the
  // description is missing (and RequireDerivedFormResource is set) or broken;
  // a failure of the create event is reported, not thrown.
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  TButton* btnCopy = nullptr;
  TButton* btnSQLQuery = nullptr;
  TButton* btnClear = nullptr;
  std::unique_ptr<TDataSource> Datasource1;
  // The data objects stand for those of the engine's process (see RemoteObjects.h).
  std::unique_ptr<remote::TSQLite3Connection> DBConnection;
  TDBGrid* DBGrid1 = nullptr;
  TDBNavigator* DBNavigator1 = nullptr;
  TMenuItem* miFontBigger = nullptr;
  TMenuItem* miFontSmaller = nullptr;
  TMenuItem* miFontNormal = nullptr;
  TMenuItem* miFontPresentation = nullptr;
  TMenuItem* miSeparator1 = nullptr;
  TMenuItem* miStartQuery = nullptr;
  TMenuItem* miClearQuery = nullptr;
  TMenuItem* miCopy = nullptr;
  TPopupMenu* pmEdSQL = nullptr;
  std::unique_ptr<remote::TSQLQuery> SQLQuery1;
  std::unique_ptr<remote::TSQLTransaction> SQLTransaction1;
  TSynEdit* edSQL = nullptr;
  TStatusBar* StatusBar1 = nullptr;
  std::unique_ptr<TSynSQLSyn> SynSQLSyn1;

  void btnCopyClick(QObject* Sender);
  void btnSQLQueryClick(QObject* Sender);
  void btnClearClick(QObject* Sender);
  void FormCreate(QObject* Sender);
  void miFontBiggerClick(QObject* Sender);
  void miFontNormalClick(QObject* Sender);
  void miFontPresentationClick(QObject* Sender);
  void miFontSmallerClick(QObject* Sender);

  // The number of rows of the open result; leaves the first row current.
  int CountRecords();

  // True while btnSQLQueryClick runs a statement. The run has the query and
  // the connection to itself: the views are unbound from the query until it
  // ends, and the handlers bound from the description do nothing meanwhile
  // (the accessibility bus can still press a button).
  bool RunBusy() const { return FRun != nullptr; }
  // Stops a busy run as "Abbrechen" does; nothing when none is busy.
  void CancelRun() noexcept;
  // The program is to end: a busy run is stopped, its engine ended, and it
  // reports nothing.
  void RequestEnd() noexcept;
  // The program ends now, without its event loop: a busy run is stopped and
  // waited for, then the data end.
  void EndNow() noexcept;

  // How long a run is busy before its dialog shows (tests shorten it).
  int RunDialogDelayMs() const { return FRunDialogDelayMs; }
  void SetRunDialogDelayMs(int ms) { FRunDialogDelayMs = ms; }

  // The end of the program's data, before any control is taken down: a busy
  // run is stopped, the query closes unseen by the views, and the engine's
  // process rolls the transaction back and ends (or is ended, when it does
  // not within moments). Called again, it does nothing.
  void EndData() noexcept;

protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  struct Placed {
    QWidget* control;
    QRect stored;
    TAnchors anchors;
    bool dockedBottom;
  };
  void ReadDescription(const QJsonObject& description);
  void CreateComponents(const QJsonObject& description);
  void CreateControls(const QJsonObject& description);
  void CreateMenu(const QJsonObject& menu);
  void Bind(QAction* action, const QString& handler);
  void Bind(QPushButton* button, const QString& handler);
  void LayoutControls();

  void (TForm1::*FOnCreate)(QObject*) = nullptr;
  QSize FStoredClientSize;
  std::vector<Placed> FPlaced;
  void ReportRunFailure(const QString& message);
  void ReportMoveFailure(std::exception_ptr failure);
  static void OnMoveFailure(std::exception_ptr failure) noexcept;
  void ReportOutOfMemory(int rows) noexcept;

  RunProgress* FRun = nullptr;
  int FRunDialogDelayMs;
  bool FCloseAfterRun = false;
  bool FMoveFailurePending = false;
  // The memory message's room, taken while memory is plentiful: when the rows
  // did not fit, the text is written into it without allocating.
  QString FMemoryHead, FMemoryTail, FMemoryText;
  // Memory held from the start and let go at the end of the data, so that
  // what Qt's own teardown of the window allocates finds room even when the
  // program has run out.
  std::unique_ptr<char[]> FReserve;
};

// The one instance; set while it is being constructed, cleared if that fails.
extern TForm1* Form1;

// Entry step 4: constructs TForm1 into Form1 and returns it.
TForm1* CreateForm1();
