#include "AppTestSupport.h"
#include "ScreenPlacement.h"

#include <QtTest>

#include <cmath>

// Where the stored window goes on screens of every size and scale.
class ScreenPlacementTest : public QObject {
  Q_OBJECT
private slots:
  void placed_data();
  void placed();
};

namespace {

// Device pixels as the window system gets them from Qt: positions from the
// screen's origin and sizes, each rounded on its own.
int Device(int v, double ratio, int origin = 0) { return origin + static_cast<int>(std::floor((v - origin) * ratio + 0.5)); }

// A screen of `width` x `height` device pixels at 0,0 as Qt reports it in
// device-independent pixels at `ratio`.
QRect Logical(int width, int height, double ratio) {
  return QRect(0, 0, Device(width, 1 / ratio), Device(height, 1 / ratio));
}

}  // namespace

void ScreenPlacementTest::placed_data() {
  QTest::addColumn<QRect>("client");
  QTest::addColumn<QMargins>("frame");
  QTest::addColumn<QRect>("available");
  QTest::addColumn<double>("ratio");
  QTest::addColumn<QRect>("device");  // the available area in device pixels
  QTest::addColumn<QRect>("placed");
  const QRect stored(518, 177, 663, 513);
  const QMargins none, frame(4, 30, 4, 4);
  const auto row = [&](const char* name, const QRect& client, const QMargins& margins, const QRect& available,
                       const QRect& placed) {
    QTest::newRow(name) << client << margins << available << 1.0 << available << placed;
  };
  row("full HD: as stored", stored, none, QRect(0, 0, 1920, 1080), stored);
  row("full HD with a frame and a panel: as stored", stored, frame, QRect(0, 32, 1920, 1016), stored);
  row("frame exactly on the edges: as stored", QRect(4, 30, 663, 513), frame, QRect(0, 0, 671, 547), QRect(4, 30, 663, 513));
  row("projector 1024x768: moved left, size kept", stored, none, QRect(0, 0, 1024, 768), QRect(361, 177, 663, 513));
  row("projector with a frame: the frame's right edge on the screen's", stored, frame, QRect(0, 0, 1024, 768),
      QRect(357, 177, 663, 513));
  row("panel at the top: moved down below it", QRect(518, 10, 663, 513), frame, QRect(0, 28, 1920, 1052),
      QRect(518, 58, 663, 513));
  row("off the bottom: moved up", stored, none, QRect(0, 0, 1280, 600), QRect(518, 87, 663, 513));
  row("off the left: moved right", QRect(-200, 177, 663, 513), none, QRect(0, 0, 1920, 1080), QRect(0, 177, 663, 513));
  row("second screen to the right: moved onto it", QRect(1800, 177, 663, 513), none, QRect(1920, 0, 1280, 1024),
      QRect(1920, 177, 663, 513));
  row("800x600: shrunk in height only, moved left", stored, none, QRect(0, 0, 800, 480), QRect(137, 0, 663, 480));
  row("a narrow portrait screen: shrunk in width, height kept", stored, frame, QRect(0, 0, 600, 1080),
      QRect(4, 177, 592, 513));
  row("narrower than the frame: no negative size", stored, frame, QRect(0, 0, 6, 20), QRect(4, 30, 0, 0));

  // Scaled screens: the window system gets device pixels, each position and
  // size rounded on its own, and the area Qt reports was rounded from them.
  const auto scaled = [&](const char* name, const QRect& client, const QMargins& margins, int width, int height,
                          double ratio, const QRect& placed) {
    QTest::newRow(name) << client << margins << Logical(width, height, ratio) << ratio << QRect(0, 0, width, height) << placed;
  };
  scaled("125 % on full HD (1536x864): as stored", stored, frame, 1920, 1080, 1.25, stored);
  scaled("125 % on 1024x768 (819x614): moved left and up", stored, none, 1024, 768, 1.25, QRect(156, 101, 663, 513));
  scaled("125 % on 1280x1024 with a frame: moved left", stored, frame, 1280, 1024, 1.25, QRect(357, 177, 663, 513));
  // 663 x 1.5 = 994.5 and 513 x 1.5 = 769.5 round up: one position less
  // than the reported area would allow.
  scaled("150 % on 1024x768 (683x512): moved left, shrunk in height", stored, none, 1024, 768, 1.5, QRect(19, 0, 663, 512));
  scaled("150 % on 1280x1024 (853x683): moved left and up", stored, none, 1280, 1024, 1.5, QRect(189, 169, 663, 513));
  scaled("150 % on 1280x1024 with a frame", stored, frame, 1280, 1024, 1.5, QRect(185, 165, 663, 513));
  scaled("150 % on full HD (1280x720): as stored", stored, none, 1920, 1080, 1.5, stored);
  // 683 could be 1365 device pixels as well as 1366, and 384 could be 767:
  // the window keeps off the last one.
  scaled("200 % on 1366x768 (683x384): moved left, shrunk in height", stored, frame, 1366, 768, 2.0,
         QRect(15, 30, 663, 349));
  scaled("200 % on 3840x2160: as stored", stored, frame, 3840, 2160, 2.0, stored);
}

void ScreenPlacementTest::placed() {
  QFETCH(QRect, client);
  QFETCH(QMargins, frame);
  QFETCH(QRect, available);
  QFETCH(double, ratio);
  QFETCH(QRect, device);
  QFETCH(QRect, placed);
  const QRect got = PlacedOnScreen(client, frame, available, ratio, device.topLeft());
  QCOMPARE(got, placed);
  if (got.isEmpty()) return;
  // The frame, in the device pixels the window system receives, lies inside
  // the screen's device pixels.
  const int left = Device(got.x(), ratio) - Device(frame.left(), ratio);
  const int top = Device(got.y(), ratio) - Device(frame.top(), ratio);
  const int right = Device(got.x(), ratio) + Device(got.width(), ratio) + Device(frame.right(), ratio);
  const int bottom = Device(got.y(), ratio) + Device(got.height(), ratio) + Device(frame.bottom(), ratio);
  QVERIFY2(left >= device.left() && top >= device.top() && right <= device.x() + device.width() &&
               bottom <= device.y() + device.height(),
           qPrintable(QStringLiteral("device frame %1,%2 to %3,%4").arg(left).arg(top).arg(right).arg(bottom)));
}

static RegisterAppTest<ScreenPlacementTest> registerScreenPlacementTest;
#include "ScreenPlacementTest.moc"
