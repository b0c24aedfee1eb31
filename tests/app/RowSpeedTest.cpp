// Speed and time left of each running row, beside its title, with the core worker
// downloading from a server that sends its body at a steady pace; the Video, Size and
// Progress texts stay as they were, and Video Info shows the same speed.
#include "AppHarness.h"
#include "CoreRuns.h"
#include "ListColumn.h"
#include "support/PacedBody.h"
#include "support/RawHttpServer.h"

#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <atomic>
#include <chrono>

using namespace vidmora;
using vidmora::test::AppHarness;

namespace {
constexpr std::int64_t kBytes = 100LL * 1000 * 1000;
} // namespace

class RowSpeedTest : public QObject {
    Q_OBJECT

private slots:
    void aRunningRowShowsItsSpeedBesideTheTitle() {
        // About 3 MB/s: far from done when the test stops it.
        vidmora::test::RawHttpServer server([](int socket, const std::atomic<bool>& closing) {
            vidmora::test::SendPacedBody(socket, closing, kBytes, kBytes,
                                         std::chrono::milliseconds(20));
        });
        AppHarness app({}, core_download_function());
        app.main->FormActivate();
        app.main->show();
        T_mainForm& main = *app.main;
        main.add_item(38, QStringLiteral("http://www.vidmora.com/view_video.php?viewkey=big"));
        TItem& item = main.items().back();
        item.title = "Big Stream";
        item.filename = "Big Stream";
        item.url = server.url("/big.mp4");
        item.size = kBytes;
        item.saveto = app.dir.path().toStdString();
        item.status = kStatusReady;
        main.add_list_row(item);
        auto* list = app.child<QTableWidget>(QStringLiteral("MainListView"));
        const QString sizeText = list->item(0, kSizeColumn)->text();

        app.child<QToolButton>(QStringLiteral("StartAdvToolButton"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(!main.row_speed(0).isEmpty(), 20000);
        const QString speed = main.row_speed(0);
        // Bytes a second, never bits: "MB/s", or "KB/s" on a slow line.
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d+[.,]\\d+ [MK]B/s  .* left$"))
                     .match(speed)
                     .hasMatch(),
                 qPrintable(speed));
        QCOMPARE(list->item(0, kVideoColumn)->text(), QStringLiteral("Big Stream"));
        QCOMPARE(list->item(0, kSizeColumn)->text(), sizeText);
        QVERIFY(list->item(0, kProgressColumn)->text().endsWith(QLatin1Char('%')));
        QCOMPARE(main.size(), QSize(613, 557));

        // Drawn in the cell: the right end of the Video cell shows text it did not show
        // before the run.
        const QRect cell = list->visualItemRect(list->item(0, kVideoColumn));
        const QRect speedArea(cell.right() - cell.width() / 3, cell.top(), cell.width() / 3,
                              cell.height());
        const QImage running = list->viewport()->grab(speedArea).toImage();

        // Video Info shows the row's speed and follows it.
        main.VideoInfoClick();
        QVERIFY(app.info->isVisible());
        QVERIFY(!app.info->value(QStringLiteral("Speed")).isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(app.info->value(QStringLiteral("Speed")), main.row_speed(0),
                                  5000);

        // Stopped, the row and the information window show no speed any more.
        app.info->hide();
        main.select_row(0);
        app.child<QToolButton>(QStringLiteral("StopAdvToolButton"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(main.running_workers(), std::size_t(0), 20000);
        QCOMPARE(main.row_speed(0), QString());
        const QImage stopped = list->viewport()->grab(speedArea).toImage();
        QVERIFY2(running != stopped, "the speed was drawn in the Video cell");
        main.VideoInfoClick();
        QCOMPARE(app.info->value(QStringLiteral("Speed")), QString());
    }
};

QTEST_MAIN(RowSpeedTest)
#include "RowSpeedTest.moc"
