#pragma once

#include "TButton.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include <exception>
#include <memory>

#include "FailureReports.h"
#include "MainFormEnd.h"
#include "RemoteObjects.h"
#include "RunCommand.h"
#include "TDBGrid.h"
#include "TDBNavigator.h"
#include "TDataSource.h"
#include "TStatusBar.h"
#include "TSynEdit.h"
#include "TSynSQLSyn.h"
#include "WindowDescription.h"
#include "WindowShutdown.h"

using TForm = QWidget;
using TMenuItem = QAction;
using TPopupMenu = QMenu;

// The main window. Every control and data object is a named member created
// from the window description "TFORM1" (a resource), and the window owns them
// all for the whole program run. Its concerns are parts of their own: the
// description read into it, the run command, the failure reports and the end.
class TForm1 : public TForm, public MainFormEnd {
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
  bool RunBusy() const { return FRunCommand.Busy(); }
  // Stops a busy run as "Abbrechen" does; nothing when none is busy.
  void CancelRun() noexcept;

  // How long a run is busy before its dialog shows (tests shorten it).
  int RunDialogDelayMs() const { return FRunCommand.DialogDelayMs(); }
  void SetRunDialogDelayMs(int ms) { FRunCommand.SetDialogDelayMs(ms); }

  // The end of the program (see MainFormEnd.h).
  void EndData() noexcept override;
  void EndNow() noexcept override;
  void RequestEnd() noexcept override;

protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  static void OnMoveFailure(std::exception_ptr failure) noexcept;

  // In this order: the memory message's room and the teardown reserve are
  // taken first, while memory is plentiful, before the window is built.
  FailureReports FReports;
  RunCommand FRunCommand;
  WindowShutdown FShutdown;
  WindowDescription FDescription;
};

// The one instance; set while it is being constructed, cleared if that fails.
extern TForm1* Form1;

// Entry step 4: constructs TForm1 into Form1 and returns it.
TForm1* CreateForm1();
