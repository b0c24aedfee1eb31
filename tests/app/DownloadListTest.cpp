// The download list driven offscreen: the command rule, Remove while a run reports,
// failed and restarted runs, the event hand-over, a stale selection, Add with the real
// grabber.
#include "AppHarness.h"

#include "CoreRuns.h"
#include "FolderEdit.h"
#include "QueuedDownloadSink.h"
#include "T_limitsForm.h"
#include "download/TDownloadThread.h"
#include "support/DemoSite.h"
#include "support/FakeConverter.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

using namespace vidmora;
using vidmora::test::AppHarness;

namespace {

// A download run that waits until the test lets it go, then reports as a worker does.
struct GatedRun {
    // Guards go, which release() sets and the gated runs read.
    std::mutex mutex;
    // Has to be the _any variant, because only condition_variable_any has the wait overload that
    // also returns on a stop_token.
    std::condition_variable_any released;
    bool go = false;
    // Atomic because each run increments it on its own worker thread while the test thread polls
    // it with QTRY.
    std::atomic<int> started{0};
    // Read by a run only after its gate opens. A test sets or clears it before the Start click
    // that launches the run.
    std::string failure; // when set, the run fails with it

    // Sets go under the mutex so a waiting run cannot miss it. go stays true, so runs that start
    // after a release pass their gate at once.
    void release() {
        std::lock_guard lock(mutex);
        go = true;
        released.notify_all();
    }

    // The lambda captures this, so the GatedRun must outlive every run. Each test declares it
    // before the AppHarness, so the harness and its workers are destroyed first.
    DownloadFunction function() {
        return [this](TItem item, const HttpClientSettings&, DownloadSink& sink,
                      std::stop_token stop) {
            // Counted on entry, before the first event. Tests poll it to know that a run has
            // reached or is heading to its gate.
            ++started;
            DownloadEvent begin;
            begin.key = item.thread_id;
            begin.status = kStatusDownloading;
            // Downloading is posted before the gate, so the entry shows the run as running, and
            // offers Stop, while it waits.
            sink.post(begin);
            {
                std::unique_lock lock(mutex);
                // Returns on release or on a stop request. With the stop_token overload a stop
                // ends the wait even while go is false.
                released.wait(lock, stop, [this] { return go; });
            }
            // A stop wins even if a release came too. The run reports Ready, "0%" and finished,
            // which is what stopAndStartAgainUsesANewKey expects after Stop.
            if (stop.stop_requested()) {
                DownloadEvent stopped;
                stopped.key = item.thread_id;
                stopped.status = kStatusReady;
                stopped.progressText = "0%";
                stopped.finished = true;
                sink.post(stopped);
                return;
            }
            // A burst of 99 progress events between the start and the end, so the sink has many
            // events of one key to pass on or merge.
            for (int percent = 1; percent <= 99; ++percent) {
                DownloadEvent progress;
                progress.key = item.thread_id;
                progress.progressText = std::to_string(percent) + "%";
                sink.post(progress);
            }
            DownloadEvent end;
            end.key = item.thread_id;
            end.finished = true;
            // With no failure the end is Done, "100%" and the filename plus ".flv". Otherwise only
            // error and finished are set, and the form decides what the entry becomes.
            if (failure.empty()) {
                end.status = kStatusDone;
                end.progressText = "100%";
                end.filename = item.filename + ".flv";
            } else {
                end.error = failure;
            }
            sink.post(end);
        };
    }
};

// The core's download run, whose end (its thread's return, after its last event) waits
// while the gate is closed: a run that is slow to end, made so without timing.
struct HeldEnd {
    // Guards open for setOpen and for the wait at the end of each run.
    std::mutex mutex;
    std::condition_variable gate;
    // Open by default, so runs end at once until a test closes the gate just before Stop.
    bool open = true;
    std::atomic<int> started{0};
    // running and mostAtOnce together show whether a restarted run ever overlapped the stopped
    // one: mostAtOnce 1 means never.
    std::atomic<int> running{0};
    std::atomic<int> mostAtOnce{0};
    std::atomic<std::int64_t> lastRunReceived{0}; // bytes the latest run fetched
    // Set before a Start click. When empty, the worker keeps its own converter.
    std::filesystem::path converter;              // empty: the one beside the program

    // Changed under the mutex and broadcast, so a run already at the gate sees the reopening.
    void setOpen(bool value) {
        std::lock_guard lock(mutex);
        open = value;
        gate.notify_all();
    }

    DownloadFunction function() {
        return [this](TItem item, const HttpClientSettings& client, DownloadSink& sink,
                      std::stop_token stop) {
            ++started;
            const int now = ++running;
            // Records the highest count of runs seen at once, from the value this run just raised.
            mostAtOnce = std::max(mostAtOnce.load(), now);
            // Reset at every run start, so after a restart it holds only the new run's steps.
            lastRunReceived = 0;
            {
                // The real worker lives in this inner scope. Execute returns after its last event
                // and the worker is destroyed before the gate, so only the thread's return is held
                // back.
                TDownloadThread worker(std::move(item), sink, client);
                if (!converter.empty()) {
                    worker.setConverter(converter);
                }
                // Counts calls made while not done, one per step of a transfer. The two sizes
                // passed are ignored, so the value matters only as zero or above zero.
                worker.setTransferObserver([this](std::int64_t, std::int64_t, bool done) {
                    if (!done) {
                        ++lastRunReceived; // a step of a transfer: bytes came
                    }
                });
                worker.Execute(std::move(stop));
            }
            std::unique_lock lock(mutex);
            // Held while the gate is closed. running drops only after this, so a second run
            // started meanwhile would push mostAtOnce to 2.
            gate.wait(lock, [this] { return open; });
            --running;
        };
    }
};

// "37%" gives 37. Any text without a trailing '%', such as "Queued", "Stopping" or an empty cell,
// gives -1, which is below every threshold the tests wait for.
int percent_of(const QString& text) {
    return text.endsWith('%') ? text.chopped(1).toInt() : -1;
}

// Adds an entry as if a grab had filled it, with no network. The fields are set before
// add_list_row, so the row shows the title and size. The status is Ready, so Start is offered.
// Tests that need real files replace saveto afterwards.
void add_ready(T_mainForm& main, const std::string& title, std::int64_t size = 1000) {
    main.add_item(38,
                  QString::fromStdString("http://www.vidmora.com/view_video.php?viewkey=" + title));
    TItem& item = main.items().back();
    item.title = title;
    item.filename = title;
    item.size = size;
    item.saveto = "/tmp/videos";
    item.status = kStatusReady;
    main.add_list_row(item);
}

// Looked up by object name, so a renamed widget makes this null and the next call on it fails the
// test.
QTableWidget* list(const AppHarness& app) {
    return app.child<QTableWidget>(QStringLiteral("MainListView"));
}

// An empty QString for an empty cell, so comparisons with an expected text fail cleanly instead of
// crashing.
QString cell(const AppHarness& app, int row, int column) {
    QTableWidgetItem* item = list(app)->item(row, column);
    return item != nullptr ? item->text() : QString();
}

// Names the enabled command buttons in a fixed order, without the shared suffix, joined by spaces,
// e.g. "Start Remove". trimmed() drops the final space, so no enabled command gives an empty
// string.
QString enabled_commands(const AppHarness& app) {
    QString result;
    for (const char* name : {"StartAdvToolButton", "StopAdvToolButton", "RemoveAdvToolButton",
                             "PlayAdvToolButton", "OpenAdvToolButton"}) {
        if (app.child<QToolButton>(QString::fromLatin1(name))->isEnabled()) {
            result += QString::fromLatin1(name).remove(QStringLiteral("AdvToolButton")) + ' ';
        }
    }
    return result.trimmed();
}

} // namespace

// Every slot builds its own AppHarness, so no entries, workers or windows carry over between
// tests. Only the demo site is shared.
class DownloadListTest : public QObject {
    Q_OBJECT
    // One demo site for the tests that grab from it, on the thread that runs them.
    std::unique_ptr<vidmora::test::DemoSite> site;

private slots:
    // The shared demo site starts once before the first test and stops after the last. Tests that
    // need a delayed answer or a big stream start their own site.
    void initTestCase() { site = std::make_unique<vidmora::test::DemoSite>(); }
    void cleanupTestCase() { site.reset(); }

    // Each row gives a raw status number to store on the entry, whether the title is kept, and the
    // commands expected to be enabled.
    void commandRule_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("titled");
        QTest::addColumn<QString>("commands");
        QTest::newRow("ready") << 1 << true << "Start Remove";
        QTest::newRow("downloading") << 2 << true << "Stop";
        QTest::newRow("done") << 4 << true << "Remove Play Open";
        QTest::newRow("no title") << 1 << false << "";
    }

    // The entry is changed after its row exists, so enable_buttons has to recompute the command
    // buttons from it.
    void commandRule() {
        QFETCH(int, status);
        QFETCH(bool, titled);
        QFETCH(QString, commands);
        AppHarness app;
        add_ready(*app.main, "clip");
        app.main->items()[0].status = status;
        // Clearing the title takes every command away, even from a Ready entry, as the "no title"
        // row expects.
        if (!titled) {
            app.main->items()[0].title.clear();
        }
        app.main->enable_buttons();
        QCOMPARE(enabled_commands(app), commands);
        // With no row selected every command is off, whatever the state of the entry.
        app.main->select_row(-1);
        QCOMPARE(enabled_commands(app), QString());
    }

    // Row texts for the two special sizes, and the selection that follows an add.
    void rowTexts() {
        AppHarness app;
        add_ready(*app.main, "chunked", kSizeUnknown);
        add_ready(*app.main, "playlist", kSizePlaylist);
        // Column 1 shows "chunked" for kSizeUnknown and "stream" for kSizePlaylist in place of a
        // size.
        QCOMPARE(cell(app, 0, 1), QStringLiteral("chunked"));
        QCOMPARE(cell(app, 1, 1), QStringLiteral("stream"));
        QCOMPARE(cell(app, 1, 2), QStringLiteral("0%"));
        QCOMPARE(list(app)->item(1, 2)->textAlignment(), int(Qt::AlignCenter));
        // Each added row becomes the selected one, so after two adds row 1 is selected.
        QCOMPARE(app.main->selected_index(), 1);
    }

    // Removing a row above a running entry while its run reports. Events are routed by key, so
    // they must follow the entry to its new row.
    void removeWhileALaterRunReports() {
        GatedRun run;
        AppHarness app({}, run.function());
        for (const char* title : {"first", "second", "third"}) {
            add_ready(*app.main, title);
        }
        // The third entry is started, so removing the second moves the running entry up from row 2
        // to row 1.
        app.main->select_row(2);
        app.child<QToolButton>(QStringLiteral("StartAdvToolButton"))->click();
        // Start gives the entry a non-zero thread_id, and events are matched to entries by this
        // key.
        const std::uint32_t key = app.main->items()[2].thread_id;
        QVERIFY(key != 0);
        // The run is at its gate now, so it is still reporting when Remove happens.
        QTRY_COMPARE(run.started.load(), 1);
        QCOMPARE(enabled_commands(app), QStringLiteral("Stop"));

        app.main->select_row(1);
        app.child<QToolButton>(QStringLiteral("RemoveAdvToolButton"))->click();
        QCOMPARE(list(app)->rowCount(), 2);
        QCOMPARE(cell(app, 0, 0), QStringLiteral("first"));
        QCOMPARE(cell(app, 1, 0), QStringLiteral("third"));
        // After a removal the ids are renumbered to match the rows: 0 and 1.
        for (int k = 0; k < 2; ++k) {
            QCOMPARE(app.main->items()[k].id, k);
        }
        // The row that moved up into the removed one's place is selected.
        QCOMPARE(app.main->selected_index(), 1);
        QCOMPARE(enabled_commands(app), QStringLiteral("Stop"));

        // An event of a run that has no entry is dropped.
        std::thread([sink = app.main->download_sink()] {
            DownloadEvent stray;
            // No entry has this key, so neither its Done status nor its "13%" may reach any row.
            stray.key = 999999;
            stray.progressText = "13%";
            stray.status = kStatusDone;
            sink->post(stray);
        }).join();

        // The released run posts 99 progress events and a Done end under the old key. All of them
        // must land on row 1, where the entry now is.
        run.release();
        QTRY_COMPARE(app.main->running_workers(), std::size_t(0));
        QCOMPARE(cell(app, 1, 2), QStringLiteral("100%"));
        QCOMPARE(app.main->items()[1].status, int(kStatusDone));
        QCOMPARE(app.main->items()[1].filename, std::string("third.flv"));
        // Row 0 never started, so its unchanged "0%" and Ready status show the stray event was
        // dropped.
        QCOMPARE(cell(app, 0, 2), QStringLiteral("0%"));
        QCOMPARE(app.main->items()[0].status, int(kStatusReady));
        app.main->select_row(1);
        QCOMPARE(enabled_commands(app), QStringLiteral("Remove Play Open"));

        // Removing row 0 twice: the second select_row(0) picks the entry that moved up, and the
        // list ends empty with no command on.
        app.main->select_row(0);
        app.child<QToolButton>(QStringLiteral("RemoveAdvToolButton"))->click();
        app.main->select_row(0);
        app.child<QToolButton>(QStringLiteral("RemoveAdvToolButton"))->click();
        QVERIFY(app.main->items().empty());
        QCOMPARE(enabled_commands(app), QString());
    }

    // A failed run leaves the entry startable and shows its error in three places.
    void failedRunOffersStartAgain() {
        GatedRun run;
        run.failure = "HTTP error 404 Not Found";
        // Released before the app exists, so the run passes its gate at once and ends with the
        // failure.
        run.release();
        AppHarness app({}, run.function());
        add_ready(*app.main, "broken");
        app.child<QToolButton>(QStringLiteral("StartAdvToolButton"))->click();
        QTRY_COMPARE(app.main->running_workers(), std::size_t(0));
        // A failed end shows "Failed" in the progress column and the error as the title cell's
        // tool tip, and leaves the entry Ready so Start is offered again.
        QCOMPARE(cell(app, 0, 2), QStringLiteral("Failed"));
        QCOMPARE(list(app)->item(0, 0)->toolTip(), QStringLiteral("HTTP error 404 Not Found"));
        QCOMPARE(app.main->items()[0].status, int(kStatusReady));
        QCOMPARE(enabled_commands(app), QStringLiteral("Start Remove"));

        // Video Info shows the stored error beside the entry's filename, server and format.
        app.main->VideoInfoClick();
        QCOMPARE(app.info->value(QStringLiteral("Error")),
                 QStringLiteral("HTTP error 404 Not Found"));
        QCOMPARE(app.info->value(QStringLiteral("Filename")), QStringLiteral("broken"));
        QCOMPARE(app.info->value(QStringLiteral("Server")), QStringLiteral("Vidmora"));
        QCOMPARE(app.info->value(QStringLiteral("Format")),
                 QStringLiteral("FLV for WEB (not converted)"));
        app.info->hide();

        // Starting again clears the failure.
        run.failure.clear();
        // The run reads failure only after its gate, and go is still true, so this run ends at
        // once with Done. The empty tool tip then shows that a new start clears the old error.
        app.child<QToolButton>(QStringLiteral("StartAdvToolButton"))->click();
        QTRY_COMPARE(app.main->running_workers(), std::size_t(0));
        QCOMPARE(cell(app, 0, 2), QStringLiteral("100%"));
        QCOMPARE(list(app)->item(0, 0)->toolTip(), QString());
    }

    // A conversion that failed ends the entry done with the download it kept: Play and
    // Browse open that file, and the reason shows as message, tool tip and in Video Info.
    void failedConversionEndsDoneWithTheDownload() {
        const std::string reason = "zentrac ended with exit code 1: Unknown encoder 'x'. "
                                   "Conversion aborted.";
        // The run posts what a failed conversion produces: first an event with filename, error and
        // message but no status, then a normal Done end.
        AppHarness app({}, [reason](TItem item, const HttpClientSettings&, DownloadSink& sink,
                                    std::stop_token) {
            DownloadEvent failed; // as the finishing stage reports it
            failed.key = item.thread_id;
            failed.filename = item.filename + ".flv";
            failed.error = reason;
            failed.message = reason;
            sink.post(failed);
            DownloadEvent end; // as the worker ends a run that was not stopped
            end.key = item.thread_id;
            end.status = kStatusDone;
            end.progressText = "100%";
            end.finished = true;
            sink.post(end);
        });
        add_ready(*app.main, "clip");
        // saveto is the temporary folder with a trailing slash, and the kept .flv is created
        // there, so Play has a real file to open.
        app.main->items()[0].saveto = (app.dir.path() + "/").toStdString();
        const QString kept = app.dir.filePath(QStringLiteral("clip.flv"));
        QVERIFY(QFile(kept).open(QIODevice::WriteOnly));
        app.child<QToolButton>(QStringLiteral("StartAdvToolButton"))->click();
        QTRY_COMPARE(app.main->running_workers(), std::size_t(0));
        const QString text = QString::fromStdString(reason);
        QCOMPARE(cell(app, 0, 2), QStringLiteral("100%"));
        QCOMPARE(app.main->items()[0].status, int(kStatusDone));
        QCOMPARE(list(app)->item(0, 0)->toolTip(), text);
        // QTRY because the presenter receives the message only when the sink's events are
        // delivered on the event loop. The message carries the "Error: " prefix.
        QTRY_COMPARE(app.presenter.messages, QStringList{QStringLiteral("Error: ") + text});
        QCOMPARE(enabled_commands(app), QStringLiteral("Remove Play Open"));
        app.main->PlayAdvToolButtonClick();
        // Play opens the file named by the failure event, the kept .flv, passed as a file URL.
        QCOMPARE(app.opener.opened, QStringList{QUrl::fromLocalFile(kept).toString()});
        app.main->VideoInfoClick();
        QCOMPARE(app.info->value(QStringLiteral("Error")), text);
        QCOMPARE(app.info->value(QStringLiteral("Filename")), QStringLiteral("clip.flv"));
        app.info->hide();
    }

    // A restart gets a new key, so events of the stopped run cannot reach the new one.
    void stopAndStartAgainUsesANewKey() {
        GatedRun run;
        AppHarness app({}, run.function());
        add_ready(*app.main, "clip");
        auto* start = app.child<QToolButton>(QStringLiteral("StartAdvToolButton"));
        start->click();
        const std::uint32_t firstKey = app.main->items()[0].thread_id;
        QTRY_COMPARE(run.started.load(), 1);
        // Stop sets nothing final by itself. The gated run still has to post its finished event.
        app.child<QToolButton>(QStringLiteral("StopAdvToolButton"))->click();
        // The entry is the run's until the run has ended.
        QCOMPARE(app.main->items()[0].status, int(kStatusDownloading));
        QCOMPARE(cell(app, 0, 2), QStringLiteral("Stopping"));
        // The run sees the stop, posts Ready, "0%" and finished, and the worker count drops to
        // zero.
        QTRY_COMPARE(app.main->running_workers(), std::size_t(0));
        QCOMPARE(app.main->items()[0].status, int(kStatusReady));
        QCOMPARE(cell(app, 0, 2), QStringLiteral("0%"));

        // go is still false, so the new run waits at its gate while the late event is tested.
        start->click();
        const std::uint32_t secondKey = app.main->items()[0].thread_id;
        QVERIFY(secondKey != firstKey);
        // A late event of the first run reaches nothing.
        DownloadEvent late;
        // A progress event with the first key is posted and flushed. It must not show on the row
        // the new key now owns.
        late.key = firstKey;
        late.progressText = "77%";
        app.main->download_sink()->post(late);
        app.main->download_sink()->flush();
        QVERIFY(cell(app, 0, 2) != QStringLiteral("77%"));
        // Only after the late event is checked is the new run let go, so its own "100%" cannot
        // hide a wrongly applied "77%".
        run.release();
        QTRY_COMPARE(app.main->running_workers(), std::size_t(0));
        QCOMPARE(app.main->items()[0].status, int(kStatusDone));
    }

    // Stop and Start in one breath while the stopped run is slow to end: the new run waits
    // for that end and starts from what the old one kept, and never runs beside it.
    void startWaitsForTheStoppedRunToEnd() {
        std::mutex mutex;
        std::condition_variable_any endGate;
        bool mayEnd = false;
        std::atomic<int> running{0};
        std::atomic<int> mostAtOnce{0};
        // Guarded by mutex, because each run pushes its copy from its own thread.
        std::vector<TItem> copies; // what each run was given
        std::atomic<int> started{0};
        // Ranges the stopped run posts as missing. The second run must receive them as
        // partialMissing.
        const std::vector<ByteRange> kept{{100, 200}, {300, 400}};
        DownloadFunction download = [&](TItem item, const HttpClientSettings&, DownloadSink& sink,
                                        std::stop_token stop) {
            // The incremented value goes into max, so a second run overlapping the first would
            // record 2.
            mostAtOnce = std::max(mostAtOnce.load(), ++running);
            {
                std::unique_lock lock(mutex);
                copies.push_back(item);
            }
            ++started;
            DownloadEvent begin;
            begin.key = item.thread_id;
            begin.status = kStatusDownloading;
            sink.post(begin);
            {
                std::unique_lock lock(mutex);
                // The predicate is always false, so this first wait ends only on a stop.
                endGate.wait(lock, stop, [&] { return false; });
                // Held back after the stop until the test opens the gate.
                endGate.wait(lock, [&] { return mayEnd; });
            }
            DownloadEvent last;
            last.key = item.thread_id;
            last.missing = kept;
            // partial carries a total of 500 with a text. The second run must get 500 as
            // partialTotal.
            last.partial = std::make_pair(std::int64_t{500}, std::string("\"v1\""));
            last.status = kStatusReady;
            last.progressText = "40%";
            last.finished = true;
            sink.post(last);
            --running;
        };
        AppHarness app({}, download);
        add_ready(*app.main, "clip");
        // Set before the first Start and checked on the second run's copy, so the restart keeps
        // filenamet.
        app.main->items()[0].filenamet = "part.flv";
        auto* start = app.child<QToolButton>(QStringLiteral("StartAdvToolButton"));
        auto* stop = app.child<QToolButton>(QStringLiteral("StopAdvToolButton"));
        start->click();
        QTRY_COMPARE(running.load(), 1);
        stop->click();
        // Start is offered again right after Stop, even though the old run has not ended.
        QVERIFY(start->isEnabled());
        // Start while the old run lives turns Start off at once. The new run must wait for the old
        // run's end.
        start->click(); // waits for the end
        QVERIFY(!start->isEnabled());
        // A fixed wait gives a wrongly started second run time to appear. running and
        // running_workers must both still be 1.
        QTest::qWait(100);
        QCOMPARE(running.load(), 1);
        QCOMPARE(app.main->running_workers(), std::size_t(1));
        {
            std::lock_guard lock(mutex);
            // Opening the gate lets the stopped run post its last event with the kept ranges. The
            // form then starts the second run from them.
            mayEnd = true;
            endGate.notify_all();
        }
        // The count goes back to 1 for the second run, not to 0.
        QTRY_COMPARE(app.main->running_workers(), std::size_t(1));
        QTRY_COMPARE(started.load(), 2);
        // mostAtOnce 1 shows that the two runs never overlapped.
        QCOMPARE(mostAtOnce.load(), 1);
        {
            std::lock_guard lock(mutex);
            QCOMPARE(copies[1].partialMissing, kept);
            QCOMPARE(copies[1].partialTotal, std::int64_t{500});
            QCOMPARE(copies[1].filenamet, std::string("part.flv"));
            // The second run has its own key, so late events of the first cannot reach it.
            QVERIFY(copies[1].thread_id != copies[0].thread_id);
        }
        QCOMPARE(app.main->items()[0].status, int(kStatusDownloading));
        // Stop on the new run; the entry ends stopped with what it kept.
        stop->click();
        QTRY_COMPARE(app.main->running_workers(), std::size_t(0));
        QCOMPARE(app.main->items()[0].status, int(kStatusReady));
        QCOMPARE(cell(app, 0, 2), QStringLiteral("40%"));
    }

    // Stop and Start in one breath over several connections, the stopped run slow to end: the
    // new run waits for it, continues from the ranges it kept, and the file is exact.
    void stopAndStartInOneBreathOverSeveralConnections() {
        // 16 MiB served over several connections. The written file is checked byte by byte at the
        // end.
        constexpr std::int64_t kBytes = 16 * 1024 * 1024;
        HeldEnd held;
        AppHarness app({}, held.function());
        const QString folder = app.dir.filePath(QStringLiteral("videos"));
        add_ready(*app.main, "pipe", kBytes);
        TItem& item = app.main->items()[0];
        // The demo site's fault path serves kBytes bytes, and the rate parameter is passed with
        // it. The test stops only after 25% has shown.
        item.url = site->httpBase() + "/fault/one-breath?bytes=" + std::to_string(kBytes) +
                   "&rate=2097152";
        item.saveto = folder.toStdString();
        auto* start = app.child<QToolButton>(QStringLiteral("StartAdvToolButton"));
        auto* stop = app.child<QToolButton>(QStringLiteral("StopAdvToolButton"));
        start->click();
        // percent_of gives -1 for texts without '%', so only a real progress of 25% or more
        // passes.
        QTRY_VERIFY_WITH_TIMEOUT(percent_of(cell(app, 0, 2)) >= 25, 30000);
        // The gate closes before Stop, so the stopped run's thread cannot return, and the Start
        // just after must wait for it.
        held.setOpen(false);
        stop->click();
        start->click();
        // For 300 ms no second run may start, and exactly one worker is still counted.
        QTest::qWait(300);
        QCOMPARE(held.started.load(), 1);
        QCOMPARE(app.main->running_workers(), std::size_t(1));
        // Reopening lets the first run return, after which the second starts from the ranges it
        // kept.
        held.setOpen(true);
        QTRY_COMPARE_WITH_TIMEOUT(app.main->items()[0].status, int(kStatusDone), 60000);
        QTRY_COMPARE(app.main->running_workers(), std::size_t(0));
        QCOMPARE(held.started.load(), 2);
        QCOMPARE(held.mostAtOnce.load(), 1);
        // The folder holds exactly one file, pipe.flv, with nothing else left beside it.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("pipe.flv")});
        QFile file(QDir(folder).filePath(QStringLiteral("pipe.flv")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QCOMPARE(bytes.size(), qsizetype(kBytes));
        // The test expects byte i to equal i % 251. A gap, or a range written at the wrong offset,
        // shows as the first wrong position.
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            if (static_cast<unsigned char>(bytes[i]) != i % 251) {
                QFAIL(qPrintable(QStringLiteral("wrong byte at %1").arg(i)));
            }
        }
    }

    // Stop during the conversion, Start at once while the stopped run is slow to end: the
    // new run converts the kept download without fetching it again; one download, one
    // conversion, nothing else in the folder.
    void stopAndStartInOneBreathDuringAConversion() {
        TItem page;
        page.link = site->pageUrl("json-basic");
        // One direct grab through the core grabber finds the stream url and size without the form.
        const TItem grabbed = core_grab_function()(page, HttpClientSettings{}, std::stop_token{},
                                                   [](const std::string&, const std::string&) {});
        QVERIFY(!grabbed.url.empty());
        HeldEnd held;
        AppHarness app({}, held.function());
        const QString folder = app.dir.filePath(QStringLiteral("videos"));
        const QString hang = app.dir.filePath(QStringLiteral("hang"));
        QFile(hang).open(QIODevice::WriteOnly);
        // Hangs half way while the flag file is there, converts for real once it is gone.
        held.converter = app.dir.filePath(QStringLiteral("zentrac")).toStdString();
        // With the flag file there, the script writes "partial" to its output, prints a duration
        // of two seconds and a time of one second on stderr, and sleeps. The test waits for "50%".
        // Without the flag, the script execs the converter from the build's bin directory with the
        // same arguments.
        test::WriteFakeConverter(held.converter, "if [ -e '" + hang.toStdString() +
                                                     "' ]; then\n"
                                                     "  echo partial > \"$out\"\n"
                                                     "  printf 'Duration: 00:00:02.00, ' >&2\n"
                                                     "  printf 'time=00:00:01.00 ' >&2\n"
                                                     "  exec /bin/sleep 60\n"
                                                     "fi\n"
                                                     "exec '" VIDMORA_BIN_DIR "/zentrac' \"$@\"");
        add_ready(*app.main, "clip", grabbed.size);
        TItem& item = app.main->items()[0];
        item.url = grabbed.url;
        // With format 1 the run ends with clip.avi beside clip.flv, as checked below.
        item.format = 1;
        item.saveto = folder.toStdString();
        auto* start = app.child<QToolButton>(QStringLiteral("StartAdvToolButton"));
        auto* stop = app.child<QToolButton>(QStringLiteral("StopAdvToolButton"));
        start->click();
        QTRY_COMPARE_WITH_TIMEOUT(cell(app, 0, 2), QStringLiteral("50%"), 30000);
        // The first run reported transfer steps before its conversion started.
        QVERIFY(held.lastRunReceived.load() > 0);
        // The gate closes before Stop, so the stopped run's thread, still with its converter,
        // cannot return before Start is clicked again.
        held.setOpen(false);
        stop->click();
        start->click();
        QTest::qWait(300);
        QCOMPARE(held.started.load(), 1);
        // The flag goes before the gate opens, so the second run's converter execs the real one
        // instead of hanging.
        QFile::remove(hang);
        held.setOpen(true);
        QTRY_COMPARE_WITH_TIMEOUT(app.main->items()[0].status, int(kStatusDone), 60000);
        QTRY_COMPARE(app.main->running_workers(), std::size_t(0));
        QCOMPARE(held.started.load(), 2);
        QCOMPARE(held.mostAtOnce.load(), 1);
        // Zero means the restarted run reported no transfer step: it converted the kept .flv
        // without fetching it again.
        QCOMPARE(held.lastRunReceived.load(), std::int64_t{0});
        QCOMPARE(app.main->items()[0].error, std::string());
        QCOMPARE(app.main->items()[0].filename, std::string("clip.avi"));
        QStringList files = QDir(folder).entryList(QDir::Files);
        files.sort();
        // Sorted so the order of entryList does not matter. Exactly the kept download and its
        // conversion remain.
        QCOMPARE(files, (QStringList{QStringLiteral("clip.avi"), QStringLiteral("clip.flv")}));
        // The kept .flv has the grabbed size, so the first run's download was complete before
        // Stop.
        QCOMPARE(QFileInfo(QDir(folder).filePath(QStringLiteral("clip.flv"))).size(),
                 qint64(grabbed.size));
        QVERIFY(app.presenter.messages.isEmpty());
    }

    // At most N downloads at once: the others wait as "Queued" and start in list order as
    // runs end; Stop takes a waiting one out; a raised limit starts waiting ones at once.
    void theQueueKeepsItsLimit() {
        std::atomic<int> running{0};
        std::atomic<int> mostAtOnce{0};
        DownloadFunction download = [&](TItem item, const HttpClientSettings&, DownloadSink& sink,
                                        std::stop_token stop) {
            const int now = ++running;
            mostAtOnce = std::max(mostAtOnce.load(), now);
            DownloadEvent begin;
            begin.key = item.thread_id;
            begin.status = kStatusDownloading;
            sink.post(begin);
            std::mutex mutex;
            std::condition_variable_any never;
            std::unique_lock lock(mutex);
            // Each run waits only for its stop, so runs stay until stopped. running drops before
            // the finished event is posted.
            never.wait(lock, stop, [] { return false; });
            --running;
            DownloadEvent last;
            last.key = item.thread_id;
            last.status = kStatusReady;
            last.progressText = "0%";
            last.finished = true;
            sink.post(last);
        };
        AppHarness app({}, download);
        T_limitsForm& limits = app.main->limits_form();
        // Picks the entry whose data is 2. The setting is written at once under "queue", as
        // checked next.
        limits.atOnceBox()->setCurrentIndex(limits.atOnceBox()->findData(2));
        QCOMPARE(app.settings.read_integer(QStringLiteral("queue"), 0), 2);
        for (const char* title : {"a", "b", "c", "d", "e"}) {
            add_ready(*app.main, title);
        }
        // All five rows are selected, so one Start click starts each: two run and three wait as
        // Queued.
        list(app)->selectAll();
        app.child<QToolButton>(QStringLiteral("StartAdvToolButton"))->click();
        QTRY_COMPARE(running.load(), 2);
        const QString queued = QStringLiteral("Queued");
        QCOMPARE(cell(app, 2, 2), queued);
        QCOMPARE(cell(app, 3, 2), queued);
        QCOMPARE(cell(app, 4, 2), queued);
        // The queued row's tool tip names the limit. On failure the message adds the row state
        // from row_state_at.
        QVERIFY2(list(app)->item(2, 2)->toolTip().contains(QStringLiteral("at most")),
                 qPrintable(list(app)->item(2, 2)->toolTip() + "/" +
                            QString::number(int(app.main->row_state_at(2)))));

        // Stop on a waiting entry takes it out of the queue.
        app.main->select_row(3);
        // A queued entry leaves the queue at once: "0%" and Start offered, without any run having
        // existed.
        app.child<QToolButton>(QStringLiteral("StopAdvToolButton"))->click();
        QCOMPARE(cell(app, 3, 2), QStringLiteral("0%"));
        QVERIFY(app.child<QToolButton>(QStringLiteral("StartAdvToolButton"))->isEnabled());

        // A run that ends lets the first waiting entry in list order go.
        app.main->select_row(0);
        // Stopping row 0 ends its run. The first Queued entry in list order, row 2, starts, since
        // row 3 was taken out, and row 4 still waits.
        app.child<QToolButton>(QStringLiteral("StopAdvToolButton"))->click();
        QTRY_COMPARE(app.main->items()[2].status, int(kStatusDownloading));
        QCOMPARE(cell(app, 4, 2), queued);
        QCOMPARE(app.main->running_workers(), std::size_t(2));

        // No limit: the last waiting entry starts at once.
        limits.atOnceBox()->setCurrentIndex(limits.atOnceBox()->findData(0));
        // Data 0 lifts the limit, so row 4 starts at once, giving three runs on rows 1, 2 and 4.
        // Row 3 stays Ready, because Stop took it out of the queue.
        QTRY_COMPARE(app.main->items()[4].status, int(kStatusDownloading));
        QTRY_COMPARE(running.load(), 3);
        QCOMPARE(mostAtOnce.load(), 3);
        QCOMPARE(app.main->items()[3].status, int(kStatusReady));
        // Stops every run at once. Each gated run wakes on its token and posts its finished event.
        app.main->request_stop_all();
        QTRY_COMPARE(app.main->running_workers(), std::size_t(0));
    }

    // Several links pasted at once: each page is read in turn behind one wait window that
    // counts them; the refused and the failing ones are named in one box at the end, and
    // repeated links are skipped and counted.
    void severalLinksAtOnce() {
        AppHarness app(core_grab_function());
        app.main->show();
        QVERIFY(QTest::qWaitForWindowActive(app.main.get()));
        const std::string missing = site->httpBase() + "/vidmora.com/view_video.php?viewkey=none";
        // The lines hold json-basic twice, a link to another service after leading blanks, a
        // missing page and hls-ts joined by a tab, and a line that is no link.
        const QString text = QString::fromStdString(
            site->pageUrl("json-basic") + "\n  https://www.youtube.com/watch?v=abcdefghijk\n" +
            missing + "\t" + site->pageUrl("hls-ts") + "\n" + site->pageUrl("json-basic") +
            "\nnot a link\n");
        QStringList progress;
        QTimer watch;
        // Samples the wait text every millisecond while the window is visible, and keeps each
        // change once, so a counter that moves fast is still caught.
        connect(&watch, &QTimer::timeout, [&] {
            const QString shown = app.wait->waitText()->text();
            if (app.wait->isVisible() && (progress.isEmpty() || progress.back() != shown)) {
                progress << shown;
            }
        });
        watch.start(1);
        QGuiApplication::clipboard()->setText(text);
        list(app)->setFocus();
        QTest::keyClick(list(app), Qt::Key_V, Qt::ControlModifier);
        // Waits both for the grab to end and for the single summary box. On failure the messages
        // and the entry count are printed.
        QTRY_VERIFY2_WITH_TIMEOUT(!app.main->grabbing() && app.presenter.messages.size() == 1,
                                  qPrintable(app.presenter.messages.join(QLatin1Char('|')) +
                                             QString::number(app.main->items().size())),
                                  30000);
        // A short extra wait lets a second box appear, which the size check below would then
        // catch.
        QTest::qWait(100);
        QCOMPARE(app.main->items().size(), std::size_t(2));
        QCOMPARE(cell(app, 0, 0), QStringLiteral("Sunset Drive"));
        QCOMPARE(cell(app, 1, 0), QStringLiteral("Canal Walk"));
        QCOMPARE(app.presenter.messages.size(), 1);
        const QString box = app.presenter.messages.front();
        QVERIFY2(box.contains(QStringLiteral("2 of the links could not be added")),
                 qPrintable(box));
        QVERIFY2(box.contains(QStringLiteral("youtube.com")), qPrintable(box));
        QVERIFY2(box.contains(QString::fromStdString(missing)), qPrintable(box));
        QVERIFY2(box.contains(QStringLiteral("1 link was already in the list or given twice")),
                 qPrintable(box));
        QVERIFY2(progress.join(QLatin1Char('|')).contains(QStringLiteral("of 4")),
                 qPrintable(progress.join(QLatin1Char('|'))));
    }

    // Exit with runs going asks first, and ends the program only after both runs have stopped.
    void exitAsksAndStopsRunningWorkersBehindTheWindow() {
        GatedRun run;
        AppHarness app({}, run.function());
        app.main->show();
        add_ready(*app.main, "one");
        add_ready(*app.main, "two");
        for (int row : {0, 1}) {
            app.main->select_row(row);
            app.child<QToolButton>(QStringLiteral("StartAdvToolButton"))->click();
        }
        QTRY_COMPARE(run.started.load(), 2);
        // The spy shows whether the form asked the program to end.
        QSignalSpy quit(app.main.get(), &T_mainForm::quitRequested);
        auto* exit = app.child<QToolButton>(QStringLiteral("ExitAdvToolButton"));

        // The question's default goes on downloading.
        exit->click();
        // The presenter answers no until answer is set, so the window stays and both runs
        // continue.
        QCOMPARE(app.presenter.questions,
                 QStringList{"Vidmora Video Downloader: Downloads are still running. Stop them "
                             "and exit?"});
        QVERIFY(app.main->isVisible());
        // No quit within 200 ms of the refused exit.
        QVERIFY(!quit.wait(200));
        QCOMPARE(app.main->running_workers(), std::size_t(2));

        // Yes: the window goes at once; the program ends once both runs have stopped.
        app.presenter.answer = true;
        exit->click();
        // Yes hides the window at once. quit comes only after both gated runs have woken on their
        // tokens and posted their finished events.
        QVERIFY(!app.main->isVisible());
        QVERIFY(quit.wait(2000));
        QCOMPARE(app.main->running_workers(), std::size_t(0));
        QCOMPARE(run.started.load(), 2);
    }

    // The sink's delivery order when a delivery runs a nested event loop, as a modal box does.
    void sinkKeepsOrderWhenADeliveryRunsALoop() {
        // A delivery that opens a modal box runs the event loop inside it; the deliveries
        // made in there must not be followed by the older rest of the first batch.
        QObject receiver;
        std::map<std::uint32_t, std::vector<std::string>> shown;
        // Declared before create, so the delivery lambda can post to it through the captured
        // reference.
        std::shared_ptr<QueuedDownloadSink> sink;
        auto progress = [](std::uint32_t key, const std::string& text) {
            DownloadEvent event;
            event.key = key;
            event.progressText = text;
            return event;
        };
        // Delivering key 1 at "2%" posts "3%" for both keys and runs a 50 ms nested loop. Key 2's
        // queued "2%" must not arrive after its "3%".
        sink = QueuedDownloadSink::create(&receiver, [&](const DownloadEvent& event) {
            shown[event.key].push_back(*event.progressText);
            if (event.key == 1 && *event.progressText == "2%") {
                sink->post(progress(1, "3%"));
                sink->post(progress(2, "3%"));
                QEventLoop box;
                QTimer::singleShot(50, &box, &QEventLoop::quit);
                box.exec();
            }
        });
        sink->post(progress(1, "2%"));
        sink->post(progress(2, "2%"));
        // Both keys end with exactly "2%" then "3%".
        QTRY_COMPARE(shown[2].size(), std::size_t(2));
        QCOMPARE(shown[1], (std::vector<std::string>{"2%", "3%"}));
        QCOMPARE(shown[2], (std::vector<std::string>{"2%", "3%"}));
    }

    // Many progress events from another thread shrink to a few deliveries, yet the last texts and
    // a status's place survive.
    void sinkMergesProgressButKeepsOrder() {
        QObject receiver;
        std::vector<DownloadEvent> applied;
        auto sink = QueuedDownloadSink::create(
            &receiver, [&](const DownloadEvent& event) { applied.push_back(event); });
        // 20000 events alternate keys 1 and 2, with a Done status for key 1 after event 10000.
        // join() makes every post finish before the receiver's loop runs.
        std::thread([sink] {
            for (int i = 0; i < 20000; ++i) {
                DownloadEvent progress;
                progress.key = 1 + i % 2;
                progress.progressText = std::to_string(i);
                sink->post(progress);
                if (i == 10000) {
                    DownloadEvent status;
                    status.key = 1;
                    status.status = kStatusDone;
                    sink->post(status);
                }
            }
        }).join();
        QTRY_VERIFY(!applied.empty());
        // Delivers whatever is still queued after the first delivery.
        QCoreApplication::processEvents();
        // At most six deliveries for 20001 posted events.
        QVERIFY2(applied.size() <= 6, qPrintable(QString::number(applied.size())));
        // Each run's last texts arrive; its status change stays between its progress.
        std::map<std::uint32_t, std::string> last;
        std::vector<std::string> firstRun;
        for (const DownloadEvent& event : applied) {
            if (event.progressText) {
                last[event.key] = *event.progressText;
            }
            if (event.key == 1) {
                firstRun.push_back(event.status ? "status" : event.progressText.value_or(""));
            }
        }
        // The last even index, 19998, belongs to key 1, and 19999 to key 2.
        QCOMPARE(last[1], std::string("19998"));
        QCOMPARE(last[2], std::string("19999"));
        // Event 10000 has key 1, since 10000 is even. Key 1 gets three deliveries: progress up to
        // "10000", the status, and its final progress.
        QCOMPARE(firstRun.size(), std::size_t(3));
        QCOMPARE(firstRun[0], std::string("10000"));
        QCOMPARE(firstRun[1], std::string("status"));
        // After detach, posts are dropped. The last applied event still carries a progress text,
        // not the empty event just posted.
        sink->detach();
        DownloadEvent dropped;
        dropped.key = 1;
        sink->post(dropped);
        QCoreApplication::processEvents();
        QVERIFY(applied.back().progressText.has_value());
    }

    // Merging drops no field: a speed text and a map of missing ranges between progress events
    // still arrive.
    void sinkMergesWithoutLosingAField() {
        QObject receiver;
        std::vector<DownloadEvent> applied;
        auto sink = QueuedDownloadSink::create(
            &receiver, [&](const DownloadEvent& event) { applied.push_back(event); });
        // Four events for one key, each setting one field: progress, speed, missing ranges, and
        // progress again.
        DownloadEvent event;
        event.key = 1;
        event.progressText = "5%";
        sink->post(event);
        event = DownloadEvent{};
        event.key = 1;
        event.speedText = "2.00 Mb/s";
        sink->post(event);
        event = DownloadEvent{};
        event.key = 1;
        event.missing = std::vector<ByteRange>{{100, 200}};
        sink->post(event);
        event = DownloadEvent{};
        event.key = 1;
        event.progressText = "6%";
        sink->post(event);
        QTRY_VERIFY(!applied.empty());
        std::optional<std::string> speed;
        std::optional<std::vector<ByteRange>> missing;
        // Keeps the latest speed and ranges across all deliveries, so the check holds whether
        // merging put them in one event or several.
        for (const DownloadEvent& e : applied) {
            speed = e.speedText ? e.speedText : speed;
            missing = e.missing ? e.missing : missing;
        }
        QCOMPARE(speed.value_or(""), std::string("2.00 Mb/s"));
        QVERIFY(missing && *missing == (std::vector<ByteRange>{{100, 200}}));
        QCOMPARE(applied.back().progressText.value_or(""), std::string("6%"));
        sink->detach();
    }

    // A selected row without an entry turns every command off, and calling the slots directly does
    // nothing.
    void commandsIgnoreAStaleSelection() {
        std::atomic<int> runs{0};
        AppHarness app(
            {}, [&](TItem, const HttpClientSettings&, DownloadSink&, std::stop_token) { ++runs; });
        add_ready(*app.main, "clip");
        // The row stays selected while the list no longer has its entry.
        app.main->items() = ItemList{};
        // The table still has its row, so selected_index stays 0 while selected_entry finds
        // nothing.
        QCOMPARE(app.main->selected_index(), 0);
        QVERIFY(!app.main->selected_entry());
        app.main->enable_buttons();
        QCOMPARE(enabled_commands(app), QString());
        // Each slot is called directly, past the disabled buttons. None may start, open, show,
        // remove or bring up Info.
        for (auto command :
             {&T_mainForm::StartAdvToolButtonClick, &T_mainForm::StopAdvToolButtonClick,
              &T_mainForm::RemoveAdvToolButtonClick, &T_mainForm::PlayAdvToolButtonClick,
              &T_mainForm::OpenAdvToolButtonClick, &T_mainForm::VideoInfoClick}) {
            (app.main.get()->*command)();
        }
        // The row is still there, so Remove did nothing either.
        QCOMPARE(list(app)->rowCount(), 1);
        QCOMPARE(runs.load(), 0);
        QCOMPARE(app.main->running_workers(), std::size_t(0));
        QVERIFY(app.opener.opened.isEmpty());
        QVERIFY(app.opener.shown.isEmpty());
        QVERIFY(!app.info->isVisible());
    }

    // Play, Browse and the open-folder link, then how each reports a desktop that refuses and a
    // file that is gone.
    void playBrowseAndOpenFolder() {
        AppHarness app;
        add_ready(*app.main, "clip");
        const QString file = app.dir.filePath(QStringLiteral("clip.flv"));
        QVERIFY(QFile(file).open(QIODevice::WriteOnly));
        app.main->items()[0].status = kStatusDone;
        app.main->items()[0].filename = "clip.flv";
        app.main->items()[0].saveto = (app.dir.path() + "/").toStdString();
        app.main->enable_buttons();
        auto* play = app.child<QToolButton>(QStringLiteral("PlayAdvToolButton"));
        auto* browse = app.child<QToolButton>(QStringLiteral("OpenAdvToolButton"));
        play->click();
        browse->click();
        // The open-folder link opens default_save_folder, the second url expected below.
        app.main->FormActivate();
        app.main->OpenLabelClick();
        QCOMPARE(app.opener.opened,
                 (QStringList{QUrl::fromLocalFile(file).toString(),
                              QUrl::fromLocalFile(app.main->default_save_folder()).toString()}));
        // Browse asks the opener to show the file, not to open it.
        QCOMPARE(app.opener.shown, QStringList{file});
        QVERIFY(app.presenter.messages.isEmpty());

        // A desktop that opens nothing, and a file that was moved away: each says so.
        app.opener.refuse = true;
        // With refuse set, Play and Browse each report that the desktop has no program. After the
        // file is removed, each reports the missing file instead.
        play->click();
        browse->click();
        QVERIFY(QFile::remove(file));
        play->click();
        browse->click();
        const QString missing = QStringLiteral("Error: The file \"%1\" is not there any more: it "
                                               "was moved or deleted.")
                                    .arg(file);
        QCOMPARE(app.presenter.messages,
                 (QStringList{
                     QStringLiteral("Error: The desktop has no program to open \"%1\".").arg(file),
                     QStringLiteral("Error: The desktop has no program to show the folder of "
                                    "\"%1\".")
                         .arg(file),
                     missing, missing}));
        // The refused Play is still recorded, making three. With the file gone, neither command
        // reaches the opener.
        QCOMPARE(app.opener.opened.size(), 3);
    }

    // Start creates a missing save folder, and when that fails it reports and starts nothing.
    void startMakesAMissingSaveFolder() {
        GatedRun run;
        AppHarness app({}, run.function());
        add_ready(*app.main, "fresh");
        add_ready(*app.main, "blocked");
        const QString fresh = app.dir.filePath(QStringLiteral("Documents/videos"));
        const QString blocker = app.dir.filePath(QStringLiteral("file"));
        // A plain file where a folder is needed, so creating blocker/videos has to fail.
        QVERIFY(QFile(blocker).open(QIODevice::WriteOnly));
        app.main->items()[0].saveto = fresh.toStdString();
        app.main->items()[1].saveto = (blocker + "/videos").toStdString();
        auto* start = app.child<QToolButton>(QStringLiteral("StartAdvToolButton"));
        app.main->select_row(0);
        // Start creates the nested folder before the run starts.
        start->click();
        QVERIFY(QFileInfo(fresh).isDir());
        QTRY_COMPARE(run.started.load(), 1);

        app.main->select_row(1);
        // The failure comes before any run: an error box, Ready status, "Failed" with the reason
        // as tool tip, and started still 1.
        start->click();
        const QString reason =
            QStringLiteral("Cannot create the save folder \"%1/videos\"").arg(blocker);
        QCOMPARE(app.presenter.messages, QStringList{"Error: " + reason});
        QCOMPARE(app.main->items()[1].status, int(kStatusReady));
        QCOMPARE(cell(app, 1, 2), QStringLiteral("Failed"));
        QCOMPARE(list(app)->item(1, 2)->toolTip(), reason);
        QCOMPARE(run.started.load(), 1);
        // The first run is still at its gate. Releasing it lets the worker count reach zero before
        // the harness goes.
        run.release();
        QTRY_COMPARE(app.main->running_workers(), std::size_t(0));
    }

    // Keys on the list: Return plays, Delete removes, Escape closes Info. A new row is also
    // scrolled into view.
    void keysOnTheList() {
        AppHarness app;
        app.main->show();
        QVERIFY(QTest::qWaitForWindowActive(app.main.get()));
        for (int i = 0; i < 30; ++i) {
            add_ready(*app.main, "clip" + std::to_string(i));
        }
        // The new row is scrolled into view.
        QTableWidget* rows = list(app);
        // With 30 rows the last one added has to be scrolled into the viewport.
        QVERIFY(rows->viewport()->rect().contains(rows->visualItemRect(rows->item(29, 0))));

        const QString file = app.dir.filePath(QStringLiteral("clip29.flv"));
        QVERIFY(QFile(file).open(QIODevice::WriteOnly));
        TItem& done = app.main->items()[29];
        done.status = kStatusDone;
        done.filename = "clip29.flv";
        // Here saveto has no trailing slash, yet the opened url must be the same file, so both
        // forms join correctly.
        done.saveto = app.dir.path().toStdString();
        app.main->enable_buttons();
        rows->setFocus();
        // Return plays the selected Done entry, row 29, the last added. Delete then removes that
        // entry.
        QTest::keyClick(rows, Qt::Key_Return);
        QCOMPARE(app.opener.opened, QStringList{QUrl::fromLocalFile(file).toString()});
        QTest::keyClick(rows, Qt::Key_Delete);
        QCOMPARE(app.main->items().size(), std::size_t(29));
        QCOMPARE(rows->rowCount(), 29);

        // Escape closes the Info window.
        app.main->select_row(0);
        app.main->VideoInfoClick();
        QVERIFY(QTest::qWaitForWindowActive(app.info.get()));
        // Escape on the Info window closes it.
        QTest::keyClick(app.info.get(), Qt::Key_Escape);
        QVERIFY(!app.info->isVisible());
    }

    // Links refused at Add, each given with the messages that must be shown in order.
    void refusalsGoThroughThePresenter_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QStringList>("messages");
        const QString refusal =
            QStringLiteral("Error: No video to download or link already in list");
        const QString invalid =
            QStringLiteral("Error: Invalid link. Example: "
                           "http://www.vidmora.com/view_video.php?viewkey=3f9a2c7e01b84d56e9a0");
        QTest::newRow("empty") << QString() << QStringList{refusal};
        QTest::newRow("hint") << T_mainForm::kLinkHint << QStringList{refusal};
        QTest::newRow("other service")
            << QStringLiteral("http://www.youtube.com/watch?v=abc") << QStringList{refusal};
        // A link of more than a million characters.
        QTest::newRow("huge") << QStringLiteral("http://") + QString(1024 * 1024, QLatin1Char('a'))
                              << QStringList{refusal};
        QString binary;
        // Every code from 1 to 0x24F as one text, control characters included.
        for (int code = 1; code < 0x250; ++code) {
            binary += QChar(code);
        }
        QTest::newRow("binary") << binary << QStringList{refusal};
        // Only a link to the primary site that is not a video page gets the "Invalid link" hint
        // before the general refusal.
        QTest::newRow("primary site, no video page")
            << QStringLiteral("http://www.vidmora.com/VIEW_VIDEO.php")
            << QStringList{invalid, refusal};
    }

    // Add with each refused link: only the expected messages, no entry and no wait window.
    void refusalsGoThroughThePresenter() {
        QFETCH(QString, link);
        QFETCH(QStringList, messages);
        AppHarness app;
        auto* field = app.child<QLineEdit>(QStringLiteral("LinkAdvLUEdit"));
        field->setText(link);
        app.main->AddAdvToolButtonClick();
        QCOMPARE(app.presenter.messages, messages);
        QVERIFY(app.main->items().empty());
        QVERIFY(!app.wait->isVisible());
    }

    void addGrabsFromTheDemoSite() {
        // The run records on its worker thread while the test reads here: one lock for both.
        std::mutex startedMutex;
        std::vector<TItem> startedRuns;
        DownloadFunction record = [&](TItem item, const HttpClientSettings&, DownloadSink&,
                                      std::stop_token) {
            std::lock_guard lock(startedMutex);
            startedRuns.push_back(item);
        };
        // Returns a copy taken under the lock, so the test never reads the vector while a run
        // appends to it.
        auto started = [&] {
            std::lock_guard lock(startedMutex);
            return startedRuns;
        };
        AppHarness app(core_grab_function(), record);
        app.main->FormActivate();
        auto* field = app.child<QLineEdit>(QStringLiteral("LinkAdvLUEdit"));
        auto* add = app.child<QToolButton>(QStringLiteral("AddAdvToolButton"));
        const QString link = QString::fromStdString(site->pageUrl("json-basic"));
        // Blanks and a line break around the link are stripped from the field before the grab.
        field->setText(QStringLiteral("  ") + link + QStringLiteral(" \n"));
        // Return in the field acts as Add.
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(field->text(), link);
        // During the grab the wait window shows, and Add and the field are off.
        QVERIFY(app.main->grabbing());
        QVERIFY(app.wait->isVisible());
        QVERIFY(!add->isEnabled());
        QVERIFY(!field->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!app.main->grabbing(), 20000);
        QVERIFY(app.presenter.messages.isEmpty());
        QVERIFY(!app.wait->isVisible());
        QVERIFY(add->isEnabled());
        QCOMPARE(app.main->items().size(), std::size_t(1));
        const TItem& item = app.main->items()[0];
        QCOMPARE(item.title, std::string("Sunset Drive"));
        QCOMPARE(item.status, int(kStatusReady));
        QCOMPARE(item.saveto, app.main->default_save_folder().toStdString());
        QCOMPARE(cell(app, 0, 0), QStringLiteral("Sunset Drive"));
        QCOMPARE(enabled_commands(app), QStringLiteral("Start Remove"));
        // Auto-start is off, so no run began.
        QVERIFY(started().empty());

        // The same link again is refused without a grab.
        app.main->AddAdvToolButtonClick();
        QCOMPARE(app.presenter.messages,
                 QStringList{"Error: No video to download or link already in list"});
        QVERIFY(!app.main->grabbing());

        // With auto-start on, the new row starts at once; with high quality ticked it
        // downloads the page's high-quality stream.
        app.child<QCheckBox>(QStringLiteral("AutoCheckBox"))->click();
        // Clicking after AutoCheckBox turns high quality on, so the auto-started run gets the
        // page's high-quality stream.
        app.child<QCheckBox>(QStringLiteral("HQCheckBox"))->click();
        field->setText(QString::fromStdString(site->pageUrl("json-reverse")));
        app.main->AddAdvToolButtonClick();
        QTRY_VERIFY_WITH_TIMEOUT(!app.main->grabbing(), 20000);
        QCOMPARE(app.main->items().size(), std::size_t(2));
        QCOMPARE(app.main->items()[1].status, int(kStatusDownloading));
        // The record function ran on a worker thread, so started() is polled until the run shows
        // up.
        QTRY_COMPARE(started().size(), std::size_t(1));
        const TItem run = started()[0];
        QCOMPARE(run.title, std::string("Harbour Lights"));
        QVERIFY(QString::fromStdString(run.url).endsWith(QStringLiteral("/720.mp4")));
        // The started run's url and size equal the high-quality ones.
        QCOMPARE(run.url, run.url_hq);
        QCOMPARE(run.size, run.size_hq);
    }

    // The first paste in the field grabs, and afterwards the focus is back in the field, after
    // success and after failure.
    void firstPasteGrabsAndTheFocusComesBack() {
        AppHarness app(core_grab_function());
        app.main->show();
        QVERIFY(QTest::qWaitForWindowActive(app.main.get()));
        auto* field = app.child<QLineEdit>(QStringLiteral("LinkAdvLUEdit"));
        // As a new user does: click into the field, paste, Enter.
        QTest::mouseClick(field, Qt::LeftButton);
        const QString link = QString::fromStdString(site->pageUrl("json-basic"));
        QGuiApplication::clipboard()->setText(link);
        // Ctrl+V pastes the clipboard set just before into the field.
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(field->text(), link);
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!app.main->grabbing(), 20000);
        QCOMPARE(app.main->items().size(), std::size_t(1));
        QVERIFY(app.presenter.messages.isEmpty());
        // After the grab the field has the focus again, with its text selected for the next paste.
        QTRY_VERIFY(field->hasFocus());
        QCOMPARE(field->selectedText(), link);

        // A failed grab also gives the focus back to the field (not to a check box).
        field->setText(QString::fromStdString(site->pageUrl("no-title")));
        // The no-title page fails the grab. One message shows, and the focus still returns to the
        // field.
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!app.main->grabbing(), 20000);
        QTRY_COMPARE(app.presenter.messages.size(), 1);
        QTRY_VERIFY(field->hasFocus());
    }

    // A failed grab's messages come one at a time, in order, after the wait window has closed.
    void failedGrabMessagesComeInOrderAfterTheWaitWindow() {
        AppHarness app(core_grab_function());
        app.main->show();
        // Each box runs a loop of its own while the user reads it, as a modal box does.
        int open = 0;
        int deepest = 0;
        QList<bool> waitShown;
        // Each box runs a 100 ms loop of its own. open tracks how deeply boxes nest, and waitShown
        // whether the wait window was up.
        app.presenter.whileOpen = [&] {
            deepest = std::max(deepest, ++open);
            waitShown << app.wait->isVisible();
            QEventLoop reading;
            QTimer::singleShot(100, &reading, &QEventLoop::quit);
            reading.exec();
            --open;
        };
        app.child<QLineEdit>(QStringLiteral("LinkAdvLUEdit"))
            ->setText(QString::fromStdString(site->httpBase()) +
                      "/vidmora.com/view_video.php?viewkey=missing-page");
        app.main->AddAdvToolButtonClick();
        QTRY_VERIFY_WITH_TIMEOUT(!app.main->grabbing(), 20000);
        // The cause first, the grabber's summary last, each read before the next opens.
        QTRY_COMPARE(app.presenter.messages.size(), 3);
        // Three messages in this order. deepest 1 means no box opened inside another's loop, and
        // all false means the wait window was gone first.
        QCOMPARE(app.presenter.messages,
                 (QStringList{"Error: HTTP/1.1 404 Not Found\r\nError22",
                              "Error: No address to request\r\nError3",
                              "Error: Server Error. Too many video views from your IP"}));
        QCOMPARE(deepest, 1);
        QCOMPARE(waitShown, (QList<bool>{false, false, false}));
        QVERIFY(app.main->items().empty());
    }

    // While a grab runs, only Add and Remove wait; the other commands still work.
    void duringAGrabOnlyAddAndRemoveWait() {
        // A site that answers every request after a long delay: the grab takes its time.
        vidmora::test::DemoSite slowSite({.delayMs = 5000});
        GatedRun run;
        AppHarness app(core_grab_function(), run.function());
        // The wait window's stop grace is set to 50 before the grab is given up below.
        app.wait->set_stop_grace(50);
        add_ready(*app.main, "ready");
        add_ready(*app.main, "done");
        const QString file = app.dir.filePath(QStringLiteral("done.flv"));
        QVERIFY(QFile(file).open(QIODevice::WriteOnly));
        app.main->items()[1].status = kStatusDone;
        app.main->items()[1].filename = "done.flv";
        app.main->items()[1].saveto = app.dir.path().toStdString();
        app.child<QLineEdit>(QStringLiteral("LinkAdvLUEdit"))
            ->setText(QString::fromStdString(slowSite.pageUrl("json-basic")));
        app.main->AddAdvToolButtonClick();
        QVERIFY(app.main->grabbing());
        QVERIFY(!app.child<QToolButton>(QStringLiteral("AddAdvToolButton"))->isEnabled());
        QVERIFY(!app.child<QLineEdit>(QStringLiteral("LinkAdvLUEdit"))->isEnabled());

        app.main->select_row(1);
        // While grabbing, a Done entry offers Play and Open but not Remove.
        QCOMPARE(enabled_commands(app), QStringLiteral("Play Open"));
        app.child<QToolButton>(QStringLiteral("PlayAdvToolButton"))->click();
        QCOMPARE(app.opener.opened, QStringList{QUrl::fromLocalFile(file).toString()});
        app.main->select_row(0);
        // A Ready entry offers only Start while the grab runs.
        QCOMPARE(enabled_commands(app), QStringLiteral("Start"));
        app.child<QToolButton>(QStringLiteral("StartAdvToolButton"))->click();
        QTRY_COMPARE(run.started.load(), 1);
        QCOMPARE(enabled_commands(app), QStringLiteral("Stop"));
        app.child<QToolButton>(QStringLiteral("StopAdvToolButton"))->click();
        QTRY_COMPARE(app.main->running_workers(), std::size_t(0));
        // Starting and stopping a run left the grab going.
        QVERIFY(app.main->grabbing());

        // Giving the grab up leaves the rows as they were; the next Add starts at once.
        app.wait->stopButton()->click();
        QTRY_VERIFY(!app.main->grabbing());
        // The abandoned grab added nothing.
        QCOMPARE(app.main->items().size(), std::size_t(2));
        app.child<QLineEdit>(QStringLiteral("LinkAdvLUEdit"))
            ->setText(QString::fromStdString(site->pageUrl("json-basic")));
        QElapsedTimer clock;
        clock.start();
        app.main->AddAdvToolButtonClick();
        QVERIFY(app.main->grabbing());
        QTRY_VERIFY_WITH_TIMEOUT(!app.main->grabbing(), 20000);
        // The next Add against the shared site ends in under 3 s, so it did not wait for the slow
        // site's delayed answer.
        QVERIFY(clock.elapsed() < 3000);
        QCOMPARE(app.main->items().size(), std::size_t(3));
    }

    // A link dropped on the window, or pasted with Ctrl+V on the list, is added as if typed.
    void aDroppedOrPastedLinkIsAdded() {
        AppHarness app(core_grab_function());
        app.main->show();
        QVERIFY(QTest::qWaitForWindowActive(app.main.get()));
        auto* field = app.child<QLineEdit>(QStringLiteral("LinkAdvLUEdit"));
        // A link dropped on the link field (the drop reaches the window).
        QMimeData data;
        data.setUrls({QUrl(QString::fromStdString(site->pageUrl("json-basic")))});
        const QPoint at = field->mapTo(app.main.get(), field->rect().center());
        // The drag enter must be accepted by the main window before the drop is sent.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(app.main.get(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(app.main.get(), &drop);
        // The drop fills the link field and starts the grab.
        QCOMPARE(field->text(), QString::fromStdString(site->pageUrl("json-basic")));
        QVERIFY(app.main->grabbing());
        QTRY_VERIFY_WITH_TIMEOUT(!app.main->grabbing(), 20000);
        QCOMPARE(app.main->items().size(), std::size_t(1));

        // Ctrl+V with the focus on the list.
        QGuiApplication::clipboard()->setText(
            QString::fromStdString(site->pageUrl("json-reverse")));
        list(app)->setFocus();
        QTRY_VERIFY(list(app)->hasFocus());
        // Ctrl+V with the list focused takes the clipboard link and grabs it.
        QTest::keyClick(list(app), Qt::Key_V, Qt::ControlModifier);
        QVERIFY(app.main->grabbing());
        QTRY_VERIFY_WITH_TIMEOUT(!app.main->grabbing(), 20000);
        QCOMPARE(app.main->items().size(), std::size_t(2));
        QCOMPARE(cell(app, 1, 0), QStringLiteral("Harbour Lights"));
        QVERIFY(app.presenter.messages.isEmpty());
    }

    // Eight real runs of a big stream, with failing grab boxes running nested loops meanwhile. No
    // run's percentage may go back.
    void percentagesNeverGoBackWithinARun() {
        vidmora::test::DemoSite bigSite({.extraArgs = {"--big-bytes", "48000000"}});
        TItem page;
        page.link = bigSite.pageUrl("stream-big");
        // One direct grab gives the stream url and size shared by all eight entries.
        const TItem grabbed = core_grab_function()(page, HttpClientSettings{}, std::stop_token{},
                                                   [](const std::string&, const std::string&) {});
        QVERIFY(!grabbed.url.empty());
        AppHarness app(core_grab_function(), core_download_function());
        app.main->show();
        // Meanwhile grabs keep failing, each box with a loop of its own as a modal box
        // has, in which the runs' reports go on arriving.
        app.presenter.whileOpen = [] {
            QEventLoop reading;
            QTimer::singleShot(30, &reading, &QEventLoop::quit);
            reading.exec();
        };
        QTimer grabs;
        int attempt = 0;
        // Every 20 ms a grab of a missing page starts and fails. Its box runs a 30 ms nested loop
        // in which the runs' reports keep arriving.
        connect(&grabs, &QTimer::timeout, [&] {
            app.child<QLineEdit>(QStringLiteral("LinkAdvLUEdit"))
                ->setText(QString::fromStdString(bigSite.httpBase()) +
                          "/vidmora.com/view_video.php?viewkey=missing" +
                          QString::number(attempt++));
            app.main->AddAdvToolButtonClick();
        });
        grabs.start(20);
        constexpr int kRuns = 8;
        for (int i = 0; i < kRuns; ++i) {
            add_ready(*app.main, "big" + std::to_string(i), grabbed.size);
            app.main->items()[i].url = grabbed.url;
            app.main->items()[i].saveto = app.dir.path().toStdString();
        }
        // Every Progress text each run shows, in the order shown.
        std::map<std::uint32_t, std::vector<int>> shown;
        std::map<std::uint32_t, QString> last;
        // Records each change of a progress cell ending in '%' under the entry's key. exchange
        // drops a text equal to the previous one for that key.
        connect(list(app), &QTableWidget::itemChanged, [&](QTableWidgetItem* item) {
            const QString text = item->text();
            // The key is read by row at the moment of the change. Rows of entries not yet started
            // have key 0 and are skipped.
            const std::uint32_t key = app.main->items()[item->row()].thread_id;
            if (item->column() == 2 && text.endsWith('%') && key != 0 &&
                std::exchange(last[key], text) != text) {
                shown[key].push_back(text.chopped(1).toInt());
            }
        });
        for (int i = 0; i < kRuns; ++i) {
            app.main->select_row(i);
            app.child<QToolButton>(QStringLiteral("StartAdvToolButton"))->click();
        }
        // All eight runs have to end within 120 s.
        QTRY_COMPARE_WITH_TIMEOUT(app.main->running_workers(), std::size_t(0), 120000);
        QCOMPARE(int(shown.size()), kRuns);
        // The transfer counts up to "100%"; a download kept as it came shows no step back
        // to "0%" for its finishing stage.
        for (const auto& [key, percentages] : shown) {
            // Each run's percentages never go down and end at 100.
            QVERIFY2(std::is_sorted(percentages.begin(), percentages.end()),
                     qPrintable(QStringLiteral("run %1 went back").arg(key)));
            QCOMPARE(percentages.back(), 100);
        }
    }

    // Add and Start with the real grabber and worker, end to end into a folder chosen in the form.
    void startDownloadsWithTheCoreWorker() {
        AppHarness app(core_grab_function(), core_download_function());
        app.main->FormActivate();
        const QString folder = app.dir.filePath(QStringLiteral("videos"));
        QVERIFY(QDir().mkpath(folder));
        // Setting the folder field makes the new entry save there, where its file is checked
        // below.
        app.child<FolderEdit>(QStringLiteral("SaveAdvDirectoryEdit"))->setText(folder);
        app.child<QLineEdit>(QStringLiteral("LinkAdvLUEdit"))
            ->setText(QString::fromStdString(site->pageUrl("json-basic")));
        app.main->AddAdvToolButtonClick();
        QTRY_VERIFY_WITH_TIMEOUT(!app.main->grabbing(), 20000);
        QCOMPARE(app.main->items().size(), std::size_t(1));
        app.child<QToolButton>(QStringLiteral("StartAdvToolButton"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(app.main->items()[0].status, int(kStatusDone), 30000);
        QTRY_COMPARE(app.main->running_workers(), std::size_t(0));
        QCOMPARE(cell(app, 0, 2), QStringLiteral("100%"));
        // The file is named by the entry's final filename, not by its title.
        QVERIFY(
            QFileInfo(QDir(folder).filePath(QString::fromStdString(app.main->items()[0].filename)))
                .size() > 0);
        QCOMPARE(enabled_commands(app), QStringLiteral("Remove Play Open"));
        QVERIFY(app.presenter.messages.isEmpty());
    }

    // Stop on the wait window gives up a grab that stalls. The button stays off and the window
    // stays up until the grab has ended.
    void stopOnTheWaitWindowGivesTheGrabUp() {
        AppHarness app(core_grab_function());
        app.wait->set_stop_grace(200);
        auto* field = app.child<QLineEdit>(QStringLiteral("LinkAdvLUEdit"));
        field->setText(QString::fromStdString(site->httpBase()) +
                       "/vidmora.com/view_video.php?viewkey=stall");
        app.main->AddAdvToolButtonClick();
        QVERIFY(app.main->grabbing());
        auto* stop = app.wait->stopButton();
        // Right after the click, the button is off and the window still shows.
        stop->click();
        QVERIFY(!stop->isEnabled());
        QVERIFY(app.wait->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!app.main->grabbing(), 5000);
        QVERIFY(!app.wait->isVisible());
        QVERIFY(stop->isEnabled());
        // The given-up grab left no entry and no row, and Add is on again.
        QVERIFY(app.main->items().empty());
        QCOMPARE(list(app)->rowCount(), 0);
        QVERIFY(app.child<QToolButton>(QStringLiteral("AddAdvToolButton"))->isEnabled());
    }
};

// Builds the QApplication that the widget and clipboard calls in these tests need.
QTEST_MAIN(DownloadListTest)
#include "DownloadListTest.moc"
