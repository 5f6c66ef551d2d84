/*
 * Checks PlacedOnScreen against a table of client rects, frame margins and available screen areas.
 * Qt Test calls placed_data() first, then placed() once per row, which compares the result with
 * the expected rect and also tests that the framed window stays inside the available area. A
 * static object at the end registers the class, so there is no main here.
 */
#include "AppTestSupport.h"
#include "ScreenPlacement.h"

#include <QtTest>

// Where the stored window goes on screens of every size.
class ScreenPlacementTest : public QObject {
  Q_OBJECT
private slots:
  void placed_data();
  void placed();
};

void ScreenPlacementTest::placed_data() {
  QTest::addColumn<QRect>("client");
  QTest::addColumn<QMargins>("frame");
  QTest::addColumn<QRect>("available");
  QTest::addColumn<QRect>("placed");
  const QRect stored(518, 177, 663, 513);
  // Margins go left, top, right, bottom: this frame adds 8 to a client's width and 34 to its
  // height.
  const QMargins none, frame(4, 30, 4, 4);
  QTest::newRow("full HD: as stored") << stored << none << QRect(0, 0, 1920, 1080) << stored;
  QTest::newRow("full HD with a frame and a panel: as stored")
      << stored << frame << QRect(0, 32, 1920, 1016) << stored;
  QTest::newRow("frame exactly on the edges: as stored")
      << QRect(4, 30, 663, 513) << frame << QRect(0, 0, 671, 547) << QRect(4, 30, 663, 513);
  QTest::newRow("projector 1024x768: moved left, size kept")
      << stored << none << QRect(0, 0, 1024, 768) << QRect(361, 177, 663, 513);
  QTest::newRow("projector with a frame: the frame's right edge on the screen's")
      << stored << frame << QRect(0, 0, 1024, 768) << QRect(357, 177, 663, 513);
  // The frame's top edge meets the panel, so the client starts at 28 + 30 = 58.
  QTest::newRow("panel at the top: moved down below it")
      << QRect(518, 10, 663, 513) << frame << QRect(0, 28, 1920, 1052) << QRect(518, 58, 663, 513);
  QTest::newRow("off the bottom: moved up") << stored << none << QRect(0, 0, 1280, 600) << QRect(518, 87, 663, 513);
  QTest::newRow("off the left: moved right") << QRect(-200, 177, 663, 513) << none << QRect(0, 0, 1920, 1080)
                                             << QRect(0, 177, 663, 513);
  QTest::newRow("second screen to the right: moved onto it")
      << QRect(1800, 177, 663, 513) << none << QRect(1920, 0, 1280, 1024) << QRect(1920, 177, 663, 513);
  QTest::newRow("800x600: shrunk in height only, moved left")
      << stored << none << QRect(0, 0, 800, 480) << QRect(137, 0, 663, 480);
  // x = 683 - 4 - 663 = 16; the height left is 384 - 30 - 4 = 350.
  QTest::newRow("200 % on 1366x768 (683x384): moved left, shrunk in height")
      << stored << frame << QRect(0, 0, 683, 384) << QRect(16, 30, 663, 350);
  QTest::newRow("a narrow portrait screen: shrunk in width, height kept")
      << stored << frame << QRect(0, 0, 600, 1080) << QRect(4, 177, 592, 513);
  // 6 - 8 and 20 - 34 are negative, so both sizes must stop at 0.
  QTest::newRow("narrower than the frame: no negative size")
      << stored << frame << QRect(0, 0, 6, 20) << QRect(4, 30, 0, 0);
}

void ScreenPlacementTest::placed() {
  // Names and types must match the columns added in placed_data().
  QFETCH(QRect, client);
  QFETCH(QMargins, frame);
  QFETCH(QRect, available);
  QFETCH(QRect, placed);
  const QRect got = PlacedOnScreen(client, frame, available);
  QCOMPARE(got, placed);
  // An empty client still has an 8x34 frame, which cannot fit into 6x20; isEmpty() lets that row
  // pass.
  QVERIFY(available.contains(got.marginsAdded(frame)) || got.isEmpty());
}

static RegisterAppTest<ScreenPlacementTest> registerScreenPlacementTest;
#include "ScreenPlacementTest.moc"
