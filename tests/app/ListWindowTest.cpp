// The main window as a list the user manages: it grows and fits the screen, commands act
// on every selected row, each row's state shows on its Progress bar, the keyboard moves
// out of the list, and a stopped grab says nothing more.
#include "AppHarness.h"

#include "FolderEdit.h"
#include "ProgressCellDelegate.h"
#include "RowState.h"
#include "download/RunKey.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <atomic>
#include <chrono>
#include <thread>

using namespace vidmora;
using vidmora::test::AppHarness;

namespace {

// The main list is found by object name, as are the buttons and actions below.
QTableWidget* list(const AppHarness& app) {
    return app.child<QTableWidget>(QStringLiteral("MainListView"));
}

QToolButton* button(const AppHarness& app, const char* name) {
    return app.child<QToolButton>(QString::fromLatin1(name));
}

// Actions are looked up under the popup menu only, so an action that is not a child of that menu
// would not be found.
QAction* action(const AppHarness& app, const char* name) {
    return app.child<QMenu>(QStringLiteral("PopupMenu"))
        ->findChild<QAction*>(QString::fromLatin1(name));
}

// Adds an entry without any grab: add_item with a link built from the title, then the fields a
// ready row needs. The row is added after the fields are set, so it shows them.
void add_ready(T_mainForm& main, const std::string& title, std::int32_t format = 0) {
    main.add_item(38,
                  QString::fromStdString("http://www.vidmora.com/view_video.php?viewkey=" + title));
    TItem& item = main.items().back();
    item.title = title;
    item.filename = title;
    item.size = 1000;
    item.format = format;
    item.saveto = QDir::tempPath().toStdString();
    item.status = kStatusReady;
    main.add_list_row(item);
}

// A run that reports it began and then waits for its stop, as a long download does.
DownloadFunction waiting_run() {
    // The run posts a downloading event, checks its stop token every 5 ms, then posts a finished
    // ready event with the buttons enabled. Until it is stopped it counts as a running worker.
    // Every event carries item.thread_id so the window can match it to its row.
    return [](TItem item, const HttpClientSettings&, DownloadSink& sink, std::stop_token stop) {
        DownloadEvent begin;
        begin.key = item.thread_id;
        begin.status = kStatusDownloading;
        begin.progressText = "0%";
        sink.post(begin);
        while (!stop.stop_requested()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        DownloadEvent stopped;
        stopped.key = item.thread_id;
        stopped.status = kStatusReady;
        stopped.progressText = "0%";
        stopped.enableButtons = true;
        stopped.finished = true;
        sink.post(stopped);
    };
}

// Brings row `row` to the state its run's events leave, as if a run of its own (none is
// started) had sent them.
void run_events(AppHarness& app, int row, std::vector<DownloadEvent> events) {
    // The row gets a fresh run key and downloading status, and each event is stamped with that key
    // before it is applied, so apply_download_event treats the events as the row's current run.
    TItem& item = app.main->items()[row];
    item.thread_id = next_run_key();
    item.status = kStatusDownloading;
    for (DownloadEvent& event : events) {
        event.key = item.thread_id;
        app.main->apply_download_event(event);
    }
}

// An event that carries only progress text and sets no status.
DownloadEvent progress(const char* text) {
    DownloadEvent event;
    event.progressText = text;
    return event;
}

// Setting finished marks the end of the run; the error text is set only when one is given.
DownloadEvent ending(std::int32_t status, const char* text, const char* error = nullptr) {
    DownloadEvent event = progress(text);
    event.status = status;
    if (error != nullptr) {
        event.error = error;
    }
    event.finished = true;
    return event;
}

// A progress event flagged as conversion.
DownloadEvent converting(const char* text) {
    DownloadEvent event = progress(text);
    event.converting = true;
    return event;
}

// The colour drawn at the start of a row's Progress bar.
QColor bar_start_colour(QTableWidget* table, int row) {
    // The viewport is grabbed as an image and sampled 6 pixels in from the Progress cell's left
    // edge, at its vertical middle; the window has to be shown for the grab to hold the drawn bar.
    const QImage image = table->viewport()->grab().toImage();
    const QRect cell = table->visualItemRect(table->item(row, kProgressColumn));
    return image.pixelColor(cell.left() + 6, cell.center().y());
}

} // namespace

class ListWindowTest : public QObject {
    Q_OBJECT
private slots:
    // The window place is kept under this settings scope, which is cleared before every test.
    void init() {
        // Each test starts without a window place kept from an earlier one.
        QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quorvane"),
                  QStringLiteral("Vidmora Video Downloader window"))
            .clear();
    }

    void theListTakesTheRoomTheWindowGains() {
        AppHarness app;
        T_mainForm& main = *app.main;
        main.show();
        QTableWidget* table = list(app);
        const QRect listBefore = table->geometry();
        const int titleBefore = table->columnWidth(kVideoColumn);
        const int sizeBefore = table->columnWidth(kSizeColumn);
        QToolButton* add = button(app, "AddAdvToolButton");
        QToolButton* exit = button(app, "ExitAdvToolButton");
        QToolButton* start = button(app, "StartAdvToolButton");
        const QPoint startBefore = start->mapTo(&main, QPoint());

        // From the start-up size of 613 x 557, this adds 400 by 300. The list takes all of it, and
        // only the Video column widens.
        main.resize(1013, 857);
        QTRY_COMPARE(table->geometry().size(), listBefore.size() + QSize(400, 300));
        QCOMPARE(table->columnWidth(kVideoColumn), titleBefore + 400);
        QCOMPARE(table->columnWidth(kSizeColumn), sizeBefore);
        // Controls keep their distance to the edge they belong to.
        QCOMPARE(main.width() - add->mapTo(&main, QPoint(add->width(), 0)).x(), 8);
        QCOMPARE(main.width() - exit->mapTo(&main, QPoint(exit->width(), 0)).x(), 8);
        // Start stays where it was, anchored to the left.
        QCOMPARE(start->mapTo(&main, QPoint()), startBefore);
        // The link line widens by the full 400 from its 500.
        QCOMPARE(app.child<QLineEdit>(QStringLiteral("LinkAdvLUEdit"))->width(), 500 + 400);

        main.showMaximized();
        QTRY_VERIFY(main.isMaximized());
        QVERIFY(table->width() >= listBefore.width());
        QCOMPARE(main.minimumSize(), QSize(613, 557)); // never below the start-up size
    }

    void theWindowFitsASmallScreenAndComesBackWhereItWas() {
        // A 1280 x 1024 screen scaled twice over leaves 640 x 512 with a panel taking 32.
        const QRect small(0, 0, 640, 480);
        QPoint place;
        {
            AppHarness app;
            // Placing before show lets the frame be checked against the small screen as soon as it
            // appears.
            app.main->place_on_screen(small);
            app.main->show();
            QVERIFY(small.contains(app.main->frameGeometry()));
            QVERIFY(app.main->minimumHeight() <= small.height());
            const QRect large(0, 0, 1920, 1080);
            app.main->place_on_screen(large);
            // On a large screen the window returns to the start-up size and is centred to within
            // 40 pixels.
            QCOMPARE(app.main->size(), QSize(613, 557));
            QVERIFY(large.contains(app.main->frameGeometry()));
            QVERIFY((app.main->frameGeometry().center() - large.center()).manhattanLength() < 40);

            app.main->setGeometry(200, 150, 900, 700);
            place = app.main->pos();
            app.main->set_shutdown_delays(0, 0);
            // Exit saves the window place; zero shutdown delays make it close without waiting, and
            // the harness is destroyed when the block ends.
            app.main->ExitAdvToolButtonClick();
        }
        AppHarness next;
        next.main->place_on_screen(QRect(0, 0, 1920, 1080));
        // The next start restores the position and size saved by the exit.
        QCOMPARE(next.main->pos(), place);
        QCOMPARE(next.main->size(), QSize(900, 700));
        // Remembered on a larger screen, it still fits the small one.
        next.main->place_on_screen(small);
        next.main->show();
        QVERIFY(small.contains(next.main->frameGeometry()));
    }

    void theScreenItStartsOnHoldsIt() {
        // Run a second time with the desktop scaled twice over (QT_SCALE_FACTOR=2).
        AppHarness app;
        // availableGeometry leaves out the panels, so the frame must fit inside what is left.
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        app.main->place_on_screen(available);
        app.main->show();
        QVERIFY2(available.contains(app.main->frameGeometry()),
                 qPrintable(QStringLiteral("%1x%2 on %3x%4")
                                .arg(app.main->frameGeometry().width())
                                .arg(app.main->frameGeometry().height())
                                .arg(available.width())
                                .arg(available.height())));
    }

    void commandsActOnEverySelectedRow() {
        AppHarness app({}, waiting_run());
        T_mainForm& main = *app.main;
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        for (const char* title : {"waiting", "running", "done", "failed", "stopped", "other"}) {
            add_ready(main, title);
        }
        // Row 1 starts a real waiting run. Rows 2 and 3 only receive ending events, and row 4 is
        // started then stopped, so only row 1 remains a running worker.
        main.start_entry(1);
        run_events(app, 2, {ending(kStatusDone, "100%")});
        run_events(app, 3, {ending(kStatusReady, "Failed", "HTTP error 404")});
        main.start_entry(4);
        main.stop_entry(4);
        QTRY_COMPARE(main.running_workers(), std::size_t(1));
        QCOMPARE(main.row_state_at(4), RowState::Stopped);

        // Ctrl+A, then F5 starts the rows that can start; the others stay as they were.
        main.runs().setLimit(0); // no queue: every row that can start runs
        QTableWidget* table = list(app);
        table->setFocus();
        QTest::keyClick(table, Qt::Key_A, Qt::ControlModifier);
        // Ctrl+A selects all six rows, and every command button becomes enabled.
        QCOMPARE(main.selected_entries(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
        for (const char* name :
             {"StartAdvToolButton", "StopAdvToolButton", "RemoveAdvToolButton"}) {
            QVERIFY2(button(app, name)->isEnabled(), name);
        }
        QTest::keyClick(table, Qt::Key_F5);
        // F5 starts every row except the done one; the failed and the stopped rows start again, so
        // five workers run.
        const std::int32_t expected[] = {kStatusDownloading, kStatusDownloading,
                                         kStatusDone,        kStatusDownloading,
                                         kStatusDownloading, kStatusDownloading};
        for (int row = 0; row < 6; ++row) {
            QCOMPARE(main.items()[row].status, expected[row]);
        }
        QTRY_COMPARE(main.running_workers(), std::size_t(5));

        // Escape in the list stops them all; Remove then takes every selected row.
        QTest::keyClick(table, Qt::Key_Escape);
        QTRY_COMPARE(main.running_workers(), std::size_t(0));
        // With nothing running, Stop is disabled.
        QVERIFY(!button(app, "StopAdvToolButton")->isEnabled());
        button(app, "RemoveAdvToolButton")->click();
        QCOMPARE(table->rowCount(), 0);
        QVERIFY(main.items().empty());
    }

    void theListCommandsAndTheRowThatTakesARemovedPlace() {
        AppHarness app({}, waiting_run());
        T_mainForm& main = *app.main;
        for (const char* title : {"a-done", "b-failed", "c-waiting", "d-done", "e-failed"}) {
            add_ready(main, title);
        }
        for (int row : {0, 3}) {
            // run_events starts no worker, so these rows end without any thread.
            run_events(app, row, {ending(kStatusDone, "100%")});
        }
        for (int row : {1, 4}) {
            run_events(app, row, {ending(kStatusReady, "Failed", "timed out")});
        }
        QTRY_COMPARE(main.running_workers(), std::size_t(0));
        QVERIFY(!action(app, "StopAllAction")->isEnabled());
        // Removing the finished rows takes a-done and d-done and leaves b-failed, c-waiting and
        // e-failed, in order.
        action(app, "RemoveFinishedAction")->trigger();
        QCOMPARE(main.items().size(), std::size_t(3));
        QCOMPARE(main.items()[0].title, std::string("b-failed"));

        // Retry restarts only the failed rows 0 and 2.
        action(app, "RetryFailedAction")->trigger();
        QCOMPARE(main.items()[0].status, int(kStatusDownloading));
        QCOMPARE(main.items()[1].status, int(kStatusReady)); // waiting, not failed
        QCOMPARE(main.items()[2].status, int(kStatusDownloading));
        // Start all then also starts the waiting row.
        action(app, "StartAllAction")->trigger();
        QCOMPARE(main.items()[1].status, int(kStatusDownloading));
        QVERIFY(action(app, "StopAllAction")->isEnabled());
        action(app, "StopAllAction")->trigger();
        QTRY_COMPARE(main.running_workers(), std::size_t(0));

        // Removing the middle row selects the one that moved up; removing the last row
        // selects the new last one.
        main.select_row(1);
        button(app, "RemoveAdvToolButton")->click();
        QCOMPARE(main.selected_index(), 1);
        QCOMPARE(main.items()[1].title, std::string("e-failed"));
        button(app, "RemoveAdvToolButton")->click();
        QCOMPARE(main.selected_index(), 0);
        QVERIFY(button(app, "RemoveAdvToolButton")->isEnabled());
    }

    void everyRowStateHasItsOwnLook() {
        AppHarness app({}, waiting_run());
        T_mainForm& main = *app.main;
        // A running row that receives no event for 300 ms shows as stalled.
        main.set_stall_after(std::chrono::milliseconds(300));
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        struct Row {
            const char* title;
            std::int32_t format;
            std::vector<DownloadEvent> events;
            bool start;
            RowState state;
        };
        // Each row lists its format, the events its run sends, whether it runs, and the state it
        // should end in; the converting and done rows use format 1.
        const Row rows[] = {
            {"waiting", 0, {}, false, RowState::Waiting},
            {"downloading", 0, {progress("40%")}, true, RowState::Downloading},
            {"retrying", 0, {progress("Retrying")}, true, RowState::Retrying},
            {"stalled", 0, {progress("25%")}, true, RowState::Stalled},
            {"converting", 1, {progress("100%"), converting("20%")}, true, RowState::Converting},
            {"stopped", 0, {ending(kStatusReady, "44%")}, true, RowState::Stopped},
            {"failed",
             0,
             {ending(kStatusReady, "Failed", "HTTP error 500")},
             true,
             RowState::Failed},
            {"done", 1, {ending(kStatusDone, "100%")}, true, RowState::Done},
            {"not converted",
             1,
             {ending(kStatusDone, "100%", "ffmpeg was not found.")},
             true,
             RowState::DoneNotConverted},
        };
        for (const Row& row : rows) {
            add_ready(main, row.title, row.format);
            if (row.start) {
                // The row just added is the last one.
                run_events(app, list(app)->rowCount() - 1, row.events);
            }
        }
        QTableWidget* table = list(app);
        // Every running row but the stalled one keeps talking; the stalled one falls silent.
        const int stalledRow = 3;
        // Eight rounds of 60 ms pass the 300 ms stall time while rows 1, 2 and 4 keep getting
        // events; row 3 gets none after its first.
        for (int round = 0; round < 8; ++round) {
            QTest::qWait(60);
            for (int row : {1, 2, 4}) {
                // Row 2 repeats Retrying, row 4 repeats 20%, and row 1 repeats 40%.
                DownloadEvent again = row == 2 ? progress("Retrying") : progress("40%");
                if (row == 4) {
                    again = progress("20%");
                }
                again.key = main.items()[row].thread_id;
                main.apply_download_event(again);
            }
        }
        QTRY_COMPARE(main.row_state_at(stalledRow), RowState::Stalled);

        QList<QRgb> colours;
        for (int row = 0; row < int(std::size(rows)); ++row) {
            const RowState state = main.row_state_at(row);
            QCOMPARE(int(state), int(rows[row].state));
            const QColor drawn = bar_start_colour(table, row);
            // The waiting row's bar colour is not checked.
            if (state != RowState::Waiting) {
                QCOMPARE(drawn, row_state_colour(state));
            }
            // The stalled row is left out; with it gone, the set is as large as the list only if
            // every remaining colour is distinct.
            if (state != RowState::Stalled) {
                colours << row_state_colour(state).rgb();
            }
        }
        // Retrying and stalled share their colour; every other state has one of its own.
        QCOMPARE(QSet<QRgb>(colours.begin(), colours.end()).size(), colours.size());
        // The converting row's tooltip names the conversion, the stalled row's tooltip says how
        // long no data came, and the failed row shows its error.
        QCOMPARE(table->item(4, kProgressColumn)->toolTip(), QStringLiteral("Converting to AVI"));
        QVERIFY(table->item(stalledRow, kProgressColumn)
                    ->toolTip()
                    .startsWith(QStringLiteral("No data for")));
        QCOMPARE(table->item(6, kProgressColumn)->toolTip(), QStringLiteral("HTTP error 500"));
    }

    void tabLeavesTheList() {
        AppHarness app;
        T_mainForm& main = *app.main;
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        add_ready(main, "one");
        add_ready(main, "two");
        QTableWidget* table = list(app);
        table->setFocus();
        QTRY_VERIFY(table->hasFocus());
        // Up selects row 0.
        QTest::keyClick(table, Qt::Key_Up);
        QCOMPARE(main.selected_index(), 0);
        // Tab moves the focus out of the list instead of moving between cells.
        QTest::keyClick(table, Qt::Key_Tab);
        QVERIFY(!table->hasFocus());
        QVERIFY(QApplication::focusWidget() != nullptr);
        // The folder line takes no focus: Tab reaches its browse button instead.
        auto* folder = app.child<FolderEdit>(QStringLiteral("SaveAdvDirectoryEdit"));
        QCOMPARE(folder->line()->focusPolicy(), Qt::NoFocus);
        QVERIFY(folder->line()->isReadOnly());
    }

    void escapeInTheWaitWindowStopsAndSilencesTheGrab_data() {
        // Each row sets whether Escape is pressed, and whether it is pressed in the list or in the
        // wait window.
        QTest::addColumn<bool>("stop");
        QTest::addColumn<bool>("inTheList");
        QTest::newRow("left alone") << false << false;
        QTest::newRow("Escape in the wait window") << true << false;
        QTest::newRow("Escape in the list") << true << true;
    }

    void escapeInTheWaitWindowStopsAndSilencesTheGrab() {
        QFETCH(bool, stop);
        QFETCH(bool, inTheList);
        std::atomic<bool> answer{false};
        // The grab blocks until the test sets answer, then reports a server message and returns an
        // empty item. That message should reach the presenter only if the grab was not stopped.
        GrabFunction grab = [&answer](TItem, const HttpClientSettings&, std::stop_token,
                                      const GrabMessage& message) {
            while (!answer) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            message("Server Error", "Too many video views from your IP");
            return TItem{};
        };
        AppHarness app(grab);
        app.main->show();
        app.child<QLineEdit>(QStringLiteral("LinkAdvLUEdit"))
            ->setText(QStringLiteral("http://www.vidmora.com/view_video.php?viewkey=abc"));
        // Add starts the grab on the link and shows the wait window.
        app.main->AddAdvToolButtonClick();
        QVERIFY(app.main->grabbing());
        QTRY_VERIFY(app.wait->isVisible());
        if (stop) {
            if (inTheList) {
                list(app)->setFocus();
                QTest::keyClick(list(app), Qt::Key_Escape);
            } else {
                QTest::keyClick(app.wait.get(), Qt::Key_Escape);
            }
            // Once stopping, the wait window disables its stop button and changes its text.
            QVERIFY(app.wait->stopping());
            QVERIFY(!app.wait->stopButton()->isEnabled());
            QCOMPARE(app.wait->waitText()->text(), QStringLiteral("Stopping ..."));
        }
        // Releasing the grab lets it send its message and end.
        answer = true;
        QTRY_VERIFY(!app.main->grabbing());
        QTest::qWait(50); // boxes open after the delivery that ended the grab
        if (stop) {
            QVERIFY2(app.presenter.messages.isEmpty(),
                     qPrintable(app.presenter.messages.join('\n')));
        } else {
            QCOMPARE(app.presenter.messages,
                     QStringList{"Server Error: Too many video views from your IP"});
        }
    }
};

QTEST_MAIN(ListWindowTest)
#include "ListWindowTest.moc"
