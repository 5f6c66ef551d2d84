/*
 * Drives a data set over an SQL result through opening, moving, fetching, failing and closing, and
 * checks its position, flags and fetched rows. Rows arrive in packets as moves need them, ten at a
 * time unless a test sets another size. A data source passes changes on to its links, and a
 * recording link keeps them as short texts that Take returns and clears. Tests therefore call Take
 * after the set-up, so that the next one holds only what the step under test caused. RecNo counts
 * from 1, with 0 for no row, while ValueAt counts rows from 0.
 */
#include "StatementDataSet.h"

#include "RowStore.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using Events = std::vector<std::string>;

// A data set over 1..n, bound through a data source to one recording link.
struct Bound {
  // The link is bound before anything is opened, so it hears the opening itself. A test may still
  // replace the SQL until it calls Open.
  explicit Bound(int rows, int bufferCount = 1) : link(bufferCount) {
    q.SetSQL(Numbers(rows));
    source.SetDataSet(&q);
    source.AddLink(&link);
  }
  // Row n of the default result holds n, so this must agree with RecNo. That catches a position
  // that moved without its data.
  std::int64_t Current() const { return q.Fields(0).Value().Int; }
  StatementDataSet q;
  TDataSource source;
  RecordingLink link;
};

// Opening fetches enough whole packets to fill the largest window among the links. With packets of
// 10, a buffer of 11 needs two, hence 20 rows.
TEST(DataSetOpen, FetchesWholePacketsForTheLargestWindow) {
  struct Case {
    int rows, packet, buffer, fetched;
    bool all;
  } cases[] = {
      {25, 10, 1, 10, false},   // one packet at least
      {25, 10, 10, 10, false},  // exactly one window
      {25, 10, 11, 20, false},  // rounded up to whole packets
      {25, 10, 100, 25, true},  // the result ends first
      {10, 10, 1, 10, false},   // the end is not seen before the next step
      {3, 10, 1, 3, true},
      {25, 0, 1, 25, true},     // no packet size: everything
      {25, 1, 3, 3, false},
  };
  for (const Case& c : cases) {
    Bound b(c.rows, c.buffer);
    // A second link with a window of 1, added last, must not reduce what the larger one asks for.
    RecordingLink small(1);
    b.source.AddLink(&small);
    b.q.SetPacketRecords(c.packet);
    b.q.Open();
    SCOPED_TRACE(testing::Message() << c.rows << " rows, packet " << c.packet << ", buffer " << c.buffer);
    EXPECT_EQ(b.q.RecordCount(), c.fetched);
    // Holding the last row is not enough to know the end: with 10 rows and a packet of 10, no step
    // has yet come back empty, so this stays false.
    EXPECT_EQ(b.q.AllFetched(), c.all);
    EXPECT_EQ(b.q.RecNo(), 1);
    EXPECT_EQ(b.Current(), 1);
    EXPECT_TRUE(b.q.Bof());
    EXPECT_FALSE(b.q.Eof());
    EXPECT_EQ(b.link.Take(), Events{"active"});
    EXPECT_EQ(small.Take(), Events{"active"});
  }
}

TEST(DataSetOpen, EmptyResultKeepsFieldsWithRecNoZero) {
  Bound b(0);
  // The condition is false for every row, so the statement has columns but no rows.
  b.q.SetSQL("SELECT 1 AS a, 'x' AS b WHERE 0");
  b.q.Open();
  EXPECT_TRUE(b.q.Active());
  EXPECT_EQ(b.q.FieldCount(), 2);
  EXPECT_EQ(b.q.RecNo(), 0);
  EXPECT_EQ(b.q.RecordCount(), 0);
  EXPECT_TRUE(b.q.IsEmpty());
  EXPECT_TRUE(b.q.AllFetched());
  EXPECT_TRUE(b.q.Bof());
  EXPECT_TRUE(b.q.Eof());
  // With no current row a field reads as null instead of failing.
  EXPECT_TRUE(b.q.Fields(0).IsNull());
  // Without rows both flags stay set whichever way the move goes, and the position stays 0.
  for (auto move : {&TDataSet::First, &TDataSet::Last, &TDataSet::Next, &TDataSet::Prior}) {
    (b.q.*move)();
    EXPECT_EQ(b.q.RecNo(), 0);
    EXPECT_TRUE(b.q.Bof() && b.q.Eof());
  }
  b.q.SetRecNo(3);
  EXPECT_EQ(b.q.MoveBy(5), 0);
  EXPECT_EQ(b.q.RecNo(), 0);
}

// Bof and Eof tell of an attempt to pass an end, not merely of standing on the end row. Going back
// from row 2 to row 1 leaves Bof false; one more Prior sets it and reports "scrolled 0".
TEST(DataSetMoves, WalkWithFlagsAndNotifications) {
  Bound b(25);
  b.q.Open();
  // Drops the "active" of the opening, which would otherwise show up in the first step.
  b.link.Take();
  struct Step {
    const char* what;
    int recNo;
    bool bof, eof;
    Events events;
  };
  const auto run = [&](const char* what) {
    const std::string w = what;
    if (w == "next") b.q.Next();
    if (w == "prior") b.q.Prior();
    if (w == "first") b.q.First();
    if (w == "last") b.q.Last();
    if (w == "by 7") b.q.MoveBy(7);
    if (w == "by -3") b.q.MoveBy(-3);
    if (w == "by -100") b.q.MoveBy(-100);
    if (w == "by max") b.q.MoveBy(INT_MAX);
    if (w == "by min") b.q.MoveBy(INT_MIN);
    if (w == "recno 12") b.q.SetRecNo(12);
    if (w == "recno 24") b.q.SetRecNo(24);
    if (w == "recno 99") b.q.SetRecNo(99);
    if (w == "recno -5") b.q.SetRecNo(-5);
  };
  // The steps form one walk, each starting where the one before it ended, so they cannot be
  // reordered alone. The reported distance is the one really moved: "by -100" from row 25 gives
  // -24. "by max" starts at row 1, where a plain int addition would overflow. First and Last
  // report "changed" instead of a distance.
  const Step steps[] = {
      {"prior", 1, true, false, {}},  // already at the start: nothing changes
      {"next", 2, false, false, {"scrolled 1"}},
      {"prior", 1, false, false, {"scrolled -1"}},
      {"prior", 1, true, false, {"scrolled 0"}},  // only the flag changed
      {"by 7", 8, false, false, {"scrolled 7"}},
      {"by -3", 5, false, false, {"scrolled -3"}},
      {"recno 12", 12, false, false, {"scrolled 7"}},  // fetches the second packet
      {"recno 24", 24, false, false, {"scrolled 12"}},
      {"next", 25, false, false, {"scrolled 1"}},
      {"next", 25, false, true, {"scrolled 0"}},  // past the end: Eof, no move
      {"next", 25, false, true, {}},
      {"prior", 24, false, false, {"scrolled -1"}},
      {"first", 1, true, false, {"changed"}},
      {"last", 25, false, true, {"changed"}},
      {"by -100", 1, true, false, {"scrolled -24"}},
      {"by max", 25, false, true, {"scrolled 24"}},
      {"by min", 1, true, false, {"scrolled -24"}},
      {"recno 99", 25, false, true, {"scrolled 24"}},
      {"recno -5", 1, false, false, {"scrolled -24"}},
  };
  for (const Step& s : steps) {
    run(s.what);
    SCOPED_TRACE(s.what);
    EXPECT_EQ(b.q.RecNo(), s.recNo);
    EXPECT_EQ(b.Current(), s.recNo);
    EXPECT_EQ(b.q.Bof(), s.bof);
    EXPECT_EQ(b.q.Eof(), s.eof);
    EXPECT_EQ(b.link.Take(), s.events);
  }
}

TEST(DataSetMoves, MovesForwardFetchLastFetchesAllFirstFetchesNothing) {
  Bound b(35);
  b.q.Open();
  EXPECT_EQ(b.q.RecordCount(), 10);
  b.q.MoveBy(9);
  EXPECT_EQ(b.q.RecordCount(), 10);  // row 10 is already there
  // Row 11 is the first one not yet held, so this single step brings in the whole second packet.
  b.q.Next();
  EXPECT_EQ(b.q.RecordCount(), 20);
  // Counts the steps of the statement; First must not add to them, because its row is already
  // held.
  const int steps = b.q.Steps;
  b.q.First();
  EXPECT_EQ(b.q.Steps, steps);
  b.q.Last();
  EXPECT_EQ(b.q.RecordCount(), 35);
  EXPECT_TRUE(b.q.AllFetched());
  EXPECT_EQ(b.q.RecNo(), 35);
  EXPECT_FALSE(b.q.FetchMore());
  // Every row must be there once and in order after arriving in several packets. Index 0 holds the
  // value 1.
  for (int row = 0; row < 35; ++row) ASSERT_EQ(b.q.ValueAt(row, 0).Int, row + 1);
}

TEST(DataSetMoves, SingleRowResult) {
  Bound b(1);
  b.q.Open();
  EXPECT_TRUE(b.q.Bof());
  EXPECT_FALSE(b.q.Eof());
  b.q.Next();
  EXPECT_EQ(b.q.RecNo(), 1);
  EXPECT_TRUE(b.q.Eof());
  b.q.Last();
  // The only row is also the first, yet Last clears Bof: the flags follow the kind of move.
  EXPECT_FALSE(b.q.Bof());
  EXPECT_TRUE(b.q.Eof());
}

// Calls on a closed set do nothing and give empty answers; the last check proves that none of them
// opened it on the quiet.
TEST(DataSetMoves, ClosedDataSetIgnoresMovesAndReadsNull) {
  StatementDataSet q;
  q.Next();
  q.Last();
  q.SetRecNo(4);
  EXPECT_EQ(q.MoveBy(3), 0);
  EXPECT_FALSE(q.FetchMore());
  EXPECT_EQ(q.RecNo(), 0);
  EXPECT_EQ(q.FieldCount(), 0);
  EXPECT_TRUE(q.ValueAt(0, 0).IsNull);
  EXPECT_EQ(q.InternalOpens, 0);
}

TEST(DataSetClose, DropsEverythingAndAlwaysReleasesTheStatement) {
  Bound b(15);
  b.q.Open();
  b.link.Take();
  b.q.Close();
  EXPECT_FALSE(b.q.Active());
  EXPECT_EQ(b.q.FieldCount(), 0);
  EXPECT_EQ(b.q.RecordCount(), 0);
  EXPECT_EQ(b.q.RecNo(), 0);
  EXPECT_FALSE(b.q.StatementHeld());
  EXPECT_EQ(b.link.Take(), Events{"active"});
  b.q.Close();  // closed already: the hook still runs, the links hear nothing
  // Counts both calls of Close, although the second found the set closed.
  EXPECT_EQ(b.q.InternalCloses, 2);
  EXPECT_TRUE(b.link.Take().empty());
  b.q.Open();  // and it opens again from the start
  EXPECT_EQ(b.Current(), 1);
  EXPECT_EQ(b.q.RecordCount(), 10);
}

TEST(DataSetOpen, FailureBeforeTheFieldsLeavesItClosed) {
  // Three ways to fail before any field exists: a table that is missing, a statement that returns
  // no columns, and a syntax error.
  for (const char* sql : {"SELECT * FROM missing", "CREATE TABLE t(a)", "SELEC 1"}) {
    Bound b(1);
    b.q.SetSQL(sql);
    EXPECT_THROW(b.q.Open(), EDatabaseError) << sql;
    EXPECT_FALSE(b.q.Active());
    EXPECT_EQ(b.q.FieldCount(), 0);
    // The set never became active, so the link has nothing to hear.
    EXPECT_TRUE(b.link.Take().empty());
    b.q.Close();  // releases what the failed opening left behind
    EXPECT_FALSE(b.q.StatementHeld());
  }
}

// Row `row` of the result makes the engine fail ("integer overflow").
std::string FailingAt(int row, int rows = 30) {
  // The smallest 64-bit integer has no positive counterpart, so abs fails on it, but only when
  // that row is reached. The other rows give x as usual.
  return Numbers(rows, "CASE WHEN x = " + std::to_string(row) + " THEN abs(-9223372036854775807 - 1) ELSE x END");
}

TEST(DataSetFetch, EngineErrorKeepsEarlierRowsAndIsRaisedAgainLater) {
  Bound b(0);
  b.q.SetSQL(FailingAt(15));
  b.q.Open();
  EXPECT_EQ(b.q.RecordCount(), 10);
  // Moves to row 9, inside the first packet, so the failing row has not been touched yet.
  b.q.MoveBy(8);
  b.link.Take();
  const int stepsBefore = b.q.Steps;
  // The first try meets the error; later ones get it again without stepping
  // the reset statement, which would start the result over.
  for (int attempt = 0; attempt < 3; ++attempt) {
    try {
      // Three different ways to ask for more rows. The cast makes the last branch void like the
      // other two, as the conditional operator requires.
      attempt == 0 ? b.q.SetRecNo(20) : attempt == 1 ? b.q.Last() : (void)b.q.FetchMore();
      ADD_FAILURE() << "no error on attempt " << attempt;
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(e.Message(), "integer overflow");
    }
    // Rows 11 to 14 take four steps and the failing row the fifth. The count must stay there on
    // the later attempts.
    EXPECT_EQ(b.q.Steps, stepsBefore + 5);
    EXPECT_TRUE(b.q.Active());
    // Nothing more can be fetched, but the end of the result was never seen, so it must not be
    // reported as complete.
    EXPECT_FALSE(b.q.AllFetched());
    EXPECT_EQ(b.q.RecordCount(), 14);
    EXPECT_EQ(b.q.RecNo(), 9);  // a failed move moves nothing
    EXPECT_TRUE(b.link.Take().empty());
  }
  // Rows already fetched are still there to move through.
  b.q.MoveBy(5);
  // 9 + 5 is 14, the last row held, so the move needs no fetch and does not raise the kept error.
  EXPECT_EQ(b.q.RecNo(), 14);
  EXPECT_EQ(b.q.Fields(0).Value().Int, 14);
  b.q.First();
  EXPECT_EQ(b.q.RecNo(), 1);
  b.q.Close();
  EXPECT_FALSE(b.q.StatementHeld());
  b.q.SetSQL(Numbers(3));  // and the next opening starts clean
  b.q.Open();
  b.q.Last();
  EXPECT_EQ(b.q.RecNo(), 3);
}

// The window of 10 makes Open fetch on past the first row and meet the error there. By then the
// fields exist, so the set stays open with the rows before the failing one.
TEST(DataSetFetch, ErrorWhileOpeningLeavesItOpenAndTold) {
  for (int failing : {2, 9}) {  // row 1 would fail the opening step itself
    Bound b(0, 10);
    b.q.SetSQL(FailingAt(failing));
    // Open throws although the set ends up active, so a caller cannot take the exception to mean
    // that it is closed.
    EXPECT_THROW(b.q.Open(), EDatabaseError);
    EXPECT_TRUE(b.q.Active());
    EXPECT_EQ(b.q.FieldCount(), 1);
    EXPECT_EQ(b.q.RecordCount(), failing - 1);
    EXPECT_EQ(b.q.RecNo(), 1);
    EXPECT_TRUE(b.q.Bof());
    // The link must hear of the opening despite the exception, or it would go on treating an open
    // set as closed.
    EXPECT_EQ(b.link.Take(), Events{"active"});
  }
}

TEST(DataSetFetch, ConversionErrorFailsItsRowOnly) {
  Bound b(0);
  b.q.Exec("CREATE TABLE t(id INTEGER, d DATE)");
  b.q.Exec("INSERT INTO t VALUES (1, '2015-03-07'), (2, '2016-02-29'), (3, '2015-02-30'), (4, '2015-01-01')");
  // The order puts the impossible date third, and packets of two let Open succeed before Last
  // reaches it.
  b.q.SetSQL("SELECT id, d FROM t ORDER BY id");
  b.q.SetPacketRecords(2);
  b.q.Open();
  try {
    b.q.Last();
    FAIL() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "2015-2-30 is not a valid date specification");
  }
  EXPECT_EQ(b.q.RecordCount(), 2);
  // The bad row is neither skipped nor read past.
  EXPECT_THROW(b.q.Last(), EConvertError);
  // Had the bad row been skipped, row 4 would now be held and the count would have grown.
  EXPECT_EQ(b.q.RecordCount(), 2);
  EXPECT_EQ(b.q.RecNo(), 1);
}

// Suspensions nest by a count, and only the resume that brings it to zero notifies. The moves made
// meanwhile are reported as one "changed", without distances.
TEST(DataSetControls, SuspensionNotifiesOnceAtTheOutermostResume) {
  Bound b(35);
  b.q.Open();
  b.link.Take();
  // The count a run makes: suspend, last, read, first, resume.
  b.q.DisableControls();
  b.q.Last();
  EXPECT_EQ(b.q.RecNo(), 35);
  b.q.First();
  b.q.EnableControls();
  EXPECT_EQ(b.link.Take(), Events{"changed"});

  b.q.DisableControls();
  b.q.DisableControls();
  b.q.Next();
  b.q.EnableControls();
  EXPECT_TRUE(b.q.ControlsDisabled());
  EXPECT_TRUE(b.link.Take().empty());
  b.q.EnableControls();
  EXPECT_FALSE(b.q.ControlsDisabled());
  EXPECT_EQ(b.link.Take(), Events{"changed"});
  b.q.EnableControls();  // not below zero: the next suspension still suspends
  b.q.DisableControls();
  b.q.Next();
  EXPECT_TRUE(b.link.Take().empty());
  b.q.EnableControls();
  EXPECT_EQ(b.link.Take(), Events{"changed"});
}

// What the link hears depends on comparing the state before and after, not on the single calls.
// Closing and opening again gives "layout", since the fields may differ, while opening and closing
// again leaves nothing to report.
TEST(DataSetControls, ResumeReportsStateAndLayoutChanges) {
  struct Case {
    const char* name;
    bool openBefore;
    const char* during;  // c = close, o = open
    Events events;
  } cases[] = {
      {"open, untouched", true, "", {"changed"}},
      {"open, closed", true, "c", {"active"}},
      {"open, reopened", true, "co", {"layout"}},
      {"closed, opened", false, "o", {"active"}},
      {"closed, untouched", false, "", {}},
      {"closed, opened and closed", false, "oc", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bound b(5);
    if (c.openBefore) b.q.Open();
    b.link.Take();
    b.q.DisableControls();
    // Performs one call for each letter, in order; an empty string does nothing.
    for (const char* op = c.during; *op != '\0'; ++op) *op == 'c' ? b.q.Close() : b.q.Open();
    EXPECT_TRUE(b.link.Take().empty());
    b.q.EnableControls();
    EXPECT_EQ(b.link.Take(), c.events);
  }
}

TEST(DataSource, BindsUnbindsAndSurvivesEitherSideGoingFirst) {
  RecordingLink link;
  // Held by pointer so that the test can destroy the set while a source is still bound to it.
  auto q = std::make_unique<StatementDataSet>();
  q->SetSQL(Numbers(3));
  // Opened before it is bound, so the binding itself has to tell the link about the active set.
  q->Open();
  {
    TDataSource source;
    source.AddLink(&link);
    source.AddLink(&link);  // once only
    source.SetDataSet(q.get());
    EXPECT_EQ(link.Take(), Events{"active"});  // now bound to an open set
    q->Next();
    // The link was added twice; a second entry would have recorded this move twice.
    EXPECT_EQ(link.Take(), Events{"scrolled 1"});
    source.RemoveLink(&link);
    q->Next();
    EXPECT_TRUE(link.Take().empty());
    source.AddLink(&link);
  }  // the source dies first: the set must forget it
  // Closing an open set notifies its sources, so a set that still knew the dead source would call
  // into a destroyed object.
  q->Close();
  EXPECT_TRUE(link.Take().empty());

  TDataSource source;
  source.AddLink(&link);
  source.SetDataSet(q.get());
  q.reset();  // the set dies first
  // The dying set must clear the pointer the source holds, which would otherwise dangle.
  EXPECT_EQ(source.DataSet(), nullptr);
  EXPECT_TRUE(link.Take().empty());
}

TEST(DataSource, LinkMayRemoveAnotherDuringANotification) {
  TDataSource source;
  RecordingLink second;
  // Records the call like its base and then removes the victim, which changes the list of links
  // while it is being notified.
  struct Remover : RecordingLink {
    TDataSource* source;
    TDataLink* victim;
    void ActiveChanged() override {
      RecordingLink::ActiveChanged();
      source->RemoveLink(victim);
    }
  } first;
  first.source = &source;
  first.victim = &second;
  // The order matters: the remover is told first, while the victim is still waiting for its turn.
  source.AddLink(&first);
  source.AddLink(&second);
  source.NotifyActiveChanged();
  EXPECT_EQ(first.Take(), Events{"active"});
  // A link removed in the middle of the round must not be called any more, since its owner may
  // already have destroyed it.
  EXPECT_TRUE(second.Take().empty());
  EXPECT_EQ(source.BufferCount(), 1);
}

TEST(DataSource, ControlMayUnbindAnotherSourceDuringANotification) {
  StatementDataSet q;
  q.SetSQL(Numbers(3));
  TDataSource first, second;
  // Unbinds another source from inside the notification, so the list of sources shrinks while the
  // set goes through it.
  struct Unbinder : RecordingLink {
    TDataSource* victim = nullptr;
    void ActiveChanged() override {
      RecordingLink::ActiveChanged();
      victim->SetDataSet(nullptr);
    }
  } unbinder;
  unbinder.victim = &second;
  RecordingLink follower;
  first.AddLink(&unbinder);
  second.AddLink(&follower);
  // This source is bound first, so its control can act before the opening reaches the second one.
  // The set is still closed, so neither binding is reported.
  first.SetDataSet(&q);
  second.SetDataSet(&q);
  q.Open();
  EXPECT_EQ(unbinder.Take(), Events{"active"});
  // Told once, by its own unbinding; the opening no longer reaches it.
  EXPECT_EQ(follower.Take(), Events{"active"});
  EXPECT_EQ(second.DataSet(), nullptr);
  q.Next();
  EXPECT_EQ(unbinder.Take(), Events{"scrolled 1"});
  EXPECT_TRUE(follower.Take().empty());
}

TEST(DataSetFields, FindFieldIgnoresCaseAndFieldsReadTheCurrentRow) {
  StatementDataSet q;
  // Two column names differ only in case. As lookups ignore case, the second is renamed to num_1
  // so that both can be found.
  q.SetSQL(Numbers(12, "x AS Num, x * 2 AS num, 'r' || x AS Label"));
  q.Open();
  ASSERT_EQ(q.FieldCount(), 3);
  EXPECT_EQ(q.FindField("NUM"), &q.Fields(0));
  EXPECT_EQ(q.FindField("num_1"), &q.Fields(1));
  EXPECT_EQ(q.FindField("nope"), nullptr);
  EXPECT_EQ(&q.Fields(2).DataSet(), &q);
  EXPECT_EQ(q.Fields(2).Index(), 2);
  // Moves to row 11, beyond the first packet, so num_1 is 22 and Label is "r11".
  q.MoveBy(10);
  EXPECT_EQ(q.Fields(1).Value().Int, 22);
  EXPECT_EQ(q.Fields(2).Value().Bytes, "r11");
  EXPECT_EQ(q.Fields(2).ValueAt(0).Bytes, "r1");
  EXPECT_TRUE(q.Fields(2).ValueAt(12).IsNull);  // not fetched
  EXPECT_TRUE(q.Fields(2).ValueAt(-1).IsNull);
  // An unknown field index throws, whereas a row outside the fetched ones reads as null.
  EXPECT_THROW(q.Fields(3), std::out_of_range);
}

}  // namespace
