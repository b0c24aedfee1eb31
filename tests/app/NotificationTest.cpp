// A desktop notification when a download ends while the window is not active, sent to a
// notification service that the test registers on its private session bus (the test
// runs under dbus-run-session).
#include "AppHarness.h"

#include <QApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QTest>
#include <QVariantMap>

using namespace vidmora;
using vidmora::test::AppHarness;

namespace {

// The freedesktop notification service, reduced to recording what it is sent.
class NotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Note {
        QString app;
        QString icon;
        QString summary;
        QString body;
        QVariantMap hints;
    };
    QList<Note> received;

public slots:
    uint Notify(const QString& app, uint, const QString& icon, const QString& summary,
                const QString& body, const QStringList&, const QVariantMap& hints, int) {
        received.append({app, icon, summary, body, hints});
        return static_cast<uint>(received.size());
    }
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }
};

// Puts a downloading entry titled `title` into the list and delivers its run's last
// event, as a worker would send it.
void end_run(T_mainForm& main, const std::string& title, int status, const std::string& error) {
    static std::uint32_t key = 1000;
    main.add_item(38,
                  QString::fromStdString("http://www.vidmora.com/view_video.php?viewkey=" + title));
    TItem& item = main.items().back();
    item.title = title;
    item.filename = title;
    item.size = 1000;
    item.status = kStatusReady;
    main.add_list_row(item);
    main.items().back().status = kStatusDownloading;
    main.items().back().thread_id = ++key;

    DownloadEvent end;
    end.key = key;
    end.status = status;
    end.progressText = status == kStatusDone ? "100%" : "0%";
    if (!error.empty()) {
        end.error = error;
        end.progressText = "Failed";
    }
    end.enableButtons = true;
    end.finished = true;
    main.apply_download_event(end);
}

} // namespace

class NotificationTest : public QObject {
    Q_OBJECT
    NotificationService service;
    QDBusConnection serviceBus{QString()};

private slots:
    void initTestCase() {
        // A connection of its own, so that the program's call crosses the bus.
        serviceBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                   QStringLiteral("notification-service"));
        QVERIFY2(serviceBus.isConnected(), "run under dbus-run-session");
        QVERIFY(serviceBus.registerObject(QStringLiteral("/org/freedesktop/Notifications"),
                                          &service, QDBusConnection::ExportAllSlots));
        QVERIFY(serviceBus.registerService(QStringLiteral("org.freedesktop.Notifications")));
        QApplication::setApplicationName(QStringLiteral("Vidmora Video Downloader"));
    }

    void endsAreToldOnlyWhileTheWindowIsNotActive() {
        AppHarness app;
        QWidget elsewhere; // stands for the program the user switched to
        app.main->show();
        elsewhere.show();
        QVERIFY(QTest::qWaitForWindowExposed(&elsewhere));

        // The user looks at the window: its own rows say enough.
        app.main->activateWindow();
        QTRY_VERIFY(app.main->isActiveWindow());
        end_run(*app.main, "Watched", kStatusDone, "");

        // The user works elsewhere: done and failed are told, a stop is not.
        elsewhere.activateWindow();
        QTRY_VERIFY(!app.main->isActiveWindow());
        end_run(*app.main, "Stopped", kStatusReady, "");
        end_run(*app.main, "Sunset Drive", kStatusDone, "");
        end_run(*app.main, "Harbour Lights", kStatusReady, "HTTP/1.1 404 Not Found");

        QTRY_COMPARE(service.received.size(), 2);
        QTest::qWait(200); // nothing more is on its way
        QCOMPARE(service.received.size(), 2);
        const NotificationService::Note& done = service.received[0];
        QCOMPARE(done.summary, QStringLiteral("Download complete"));
        QCOMPARE(done.body, QStringLiteral("Sunset Drive"));
        QCOMPARE(done.app, QStringLiteral("Vidmora Video Downloader"));
        QCOMPARE(done.icon, QStringLiteral("com.quorvane.vidmora"));
        QCOMPARE(done.hints.value(QStringLiteral("desktop-entry")).toString(),
                 QStringLiteral("com.quorvane.vidmora"));
        const NotificationService::Note& failed = service.received[1];
        QCOMPARE(failed.summary, QStringLiteral("Download failed"));
        QCOMPARE(failed.body, QStringLiteral("Harbour Lights\nHTTP/1.1 404 Not Found"));
    }

    void aMissingServiceCostsNothing() {
        QVERIFY(serviceBus.unregisterService(QStringLiteral("org.freedesktop.Notifications")));
        AppHarness app;
        QWidget elsewhere;
        app.main->show();
        elsewhere.show();
        elsewhere.activateWindow();
        QTRY_VERIFY(!app.main->isActiveWindow());
        QElapsedTimer timer;
        timer.start();
        end_run(*app.main, "Unheard", kStatusDone, "");
        QVERIFY2(timer.elapsed() < 100, "the window never waits for the bus");
        QCOMPARE(app.main->items().back().status, int(kStatusDone));
    }
};

QTEST_MAIN(NotificationTest)
#include "NotificationTest.moc"
