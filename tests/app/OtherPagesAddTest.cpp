// Add with links that no known service claims: direct files and ordinary pages grabbed by
// the program's own runs, downloaded by Start, and refused with a reason.
#include "AppHarness.h"

#include "CoreRuns.h"
#include "FolderEdit.h"
#include "net/HttpClient.h"
#include "support/DemoSite.h"
#include "support/Files.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <string>

using namespace vidmora;
using vidmora::test::AppHarness;

// One local demo site is started in initTestCase and stopped in cleanupTestCase, so all test
// functions share it.
class OtherPagesAddTest : public QObject {
    Q_OBJECT
    std::unique_ptr<vidmora::test::DemoSite> site;

    // Puts the link in the field and calls the Add handler, which reads it from there. It then
    // waits up to 20 seconds until grabbing() reports false, so the next add or check sees the
    // finished grab.
    static void add(AppHarness& app, const std::string& link) {
        app.child<QLineEdit>(QStringLiteral("LinkAdvLUEdit"))
            ->setText(QString::fromStdString(link));
        app.main->AddAdvToolButtonClick();
        QTRY_VERIFY_WITH_TIMEOUT(!app.main->grabbing(), 20000);
    }

private slots:
    void initTestCase() { site = std::make_unique<vidmora::test::DemoSite>(); }
    void cleanupTestCase() { site.reset(); }

    void pagesAndFilesAreAddedAndDownloaded() {
        // The harness gets the core grab and download functions, so the program's own runs fetch
        // from the local site.
        AppHarness app(core_grab_function(), core_download_function());
        app.main->FormActivate();
        const QString folder = app.dir.filePath(QStringLiteral("videos"));
        // The folder is created first because the folder field refuses a folder that does not
        // exist.
        QVERIFY(QDir().mkpath(folder));
        app.child<FolderEdit>(QStringLiteral("SaveAdvDirectoryEdit"))->setText(folder);

        // An ordinary page and a direct playlist file. The page gives its own title, the playlist
        // is named after its file, and its size is kSizePlaylist.
        add(app, site->httpBase() + "/other/og.html");
        add(app, site->httpBase() + "/other/hls/master.m3u8");
        QVERIFY2(app.presenter.messages.isEmpty(), qPrintable(app.presenter.messages.join('|')));
        QCOMPARE(app.main->items().size(), std::size_t(2));
        QCOMPARE(app.main->items()[0].title, std::string("Lighthouse & Waves"));
        QCOMPARE(app.main->items()[1].title, std::string("master"));
        QCOMPARE(app.main->items()[1].size, kSizePlaylist);

        // Video Info names the host where a service's name would stand.
        app.main->select_row(0);
        app.main->VideoInfoClick();
        QCOMPARE(app.info->value(QStringLiteral("Server")), QStringLiteral("127.0.0.1"));
        app.info->hide();

        // Start acts on the selected row, so each row is selected and started in turn.
        for (int row : {0, 1}) {
            app.main->select_row(row);
            app.child<QToolButton>(QStringLiteral("StartAdvToolButton"))->click();
        }
        QTRY_COMPARE_WITH_TIMEOUT(app.main->items()[0].status, int(kStatusDone), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(app.main->items()[1].status, int(kStatusDone), 30000);
        QTRY_COMPARE(app.main->running_workers(), std::size_t(0));
        HttpClient client;
        // The page's saved video must match, byte for byte, the clip fetched directly from the
        // site.
        const std::string clip = client.get(site->httpBase() + "/other/clip.mp4");
        QVERIFY(
            vidmora::test::ReadFile(
                QDir(folder).filePath(QStringLiteral("Lighthouse & Waves.mp4")).toStdString()) ==
            clip);
        // The playlist entry is saved as master.ts; only a size above 1000 bytes is checked.
        QVERIFY(QFileInfo(QDir(folder).filePath(QStringLiteral("master.ts"))).size() > 1000);
        QVERIFY(app.presenter.messages.isEmpty());
    }

    // A direct file stopped part way continues where it stopped, as any entry does.
    void aStoppedDownloadContinues() {
        AppHarness app(core_grab_function(), core_download_function());
        app.main->FormActivate();
        const QString folder = app.dir.filePath(QStringLiteral("videos"));
        QVERIFY(QDir().mkpath(folder));
        app.child<FolderEdit>(QStringLiteral("SaveAdvDirectoryEdit"))->setText(folder);
        constexpr std::size_t kSize = 1'000'000;
        // The site's rate parameter slows the transfer down, so Stop can land before the end of
        // the file.
        add(app, site->httpBase() + "/fault/Resumed.mp4?bytes=1000000&rate=250000");
        QCOMPARE(app.main->items().size(), std::size_t(1));
        QCOMPARE(app.main->items()[0].title, std::string("Resumed"));
        QCOMPARE(app.main->items()[0].size, std::int64_t(kSize));

        // Adds up the sizes of every file in the folder, so the check works whatever name the
        // partial file has.
        const auto held = [&] {
            qint64 bytes = 0;
            for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files)) {
                bytes += file.size();
            }
            return bytes;
        };
        app.main->select_row(0);
        app.child<QToolButton>(QStringLiteral("StartAdvToolButton"))->click();
        // Waits until more than 200,000 bytes are on disk, then stops. The entry goes back to
        // Ready, so Start can continue it.
        QTRY_VERIFY_WITH_TIMEOUT(held() > 200'000, 20000);
        app.child<QToolButton>(QStringLiteral("StopAdvToolButton"))->click();
        QTRY_COMPARE(app.main->running_workers(), std::size_t(0));
        QCOMPARE(app.main->items()[0].status, int(kStatusReady));

        app.child<QToolButton>(QStringLiteral("StartAdvToolButton"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(app.main->items()[0].status, int(kStatusDone), 30000);
        QTRY_COMPARE(app.main->running_workers(), std::size_t(0));
        // Byte i of the expected file is i % 251. The whole resumed file is compared against this
        // pattern.
        std::string expected(kSize, '\0');
        for (std::size_t i = 0; i < kSize; ++i) {
            expected[i] = static_cast<char>(i % 251);
        }
        const QString file =
            QDir(folder).filePath(QString::fromStdString(app.main->items()[0].filename));
        QVERIFY(vidmora::test::ReadFile(file.toStdString()) == expected);
        HttpClient client;
        const std::string ledger = client.get(site->httpBase() + "/fault-ledger/Resumed.mp4");
        // Reads the number after "sent " in the site's ledger. Starting over would have sent the
        // 200,000 or more bytes already held plus 1,000,000 again, while a continued run stays
        // under 1,500,000.
        const std::size_t sent = std::stoull(ledger.substr(ledger.find("sent ") + 5));
        QVERIFY2(sent < kSize + kSize / 2, ledger.c_str()); // the second run did not start over
    }

    void refusalsSayWhy() {
        // Only a grab function is given. Each refused page brings up one message, a shared prefix
        // and a CR LF followed by the reason, and adds no entry to the list.
        AppHarness app(core_grab_function());
        add(app, site->httpBase() + "/other/nothing.html");
        add(app, site->httpBase() + "/other/scripted.html");
        QCOMPARE(app.presenter.messages,
                 QStringList({QStringLiteral("Error: No video to download or link already in "
                                             "list\r\nno video found on this page"),
                              QStringLiteral("Error: No video to download or link already in "
                                             "list\r\nthis page needs its scripts to show its "
                                             "video")}));
        QVERIFY(app.main->items().empty());
    }
};

QTEST_MAIN(OtherPagesAddTest)
#include "OtherPagesAddTest.moc"
