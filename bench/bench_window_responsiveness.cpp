// How the window holds up under load: the real main window (offscreen) with sixteen
// downloads at full speed from the demo site, a quarter of them converted to AVI by the
// converter front, while a 10 ms timer on the user-interface thread measures how late it
// fires. Prints the lateness at the median, the 99th percentile and the worst, and the
// repaints per second, and how busy that thread was. Goal: p99 under 16 ms, nothing over
// 50 ms.
//
//   bench_window_responsiveness [--seconds N] [--mib N]
//
// Needs vidmora-demo-site and zentrac beside it, and ffmpeg.
#include "AppHarness.h"
#include "CoreRuns.h"
#include "FolderEdit.h"
#include "download/ThreadPriority.h"
#include "support/DemoSite.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace vidmora;

// CPU time the calling thread has used so far, in milliseconds.
double thread_cpu_ms() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

constexpr int kRuns = 16;
constexpr int kConverted = 4; // every fourth run is saved as AVI
constexpr int kTickMs = 10;

// Counts what the window system asks the program to draw: window updates (one per
// repaint of the window) and widget paint events within them.
class PaintCounter : public QObject {
public:
    int windowUpdates = 0;
    int widgetPaints = 0;
    QWidget* window = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++widgetPaints;
        } else if (event->type() == QEvent::UpdateRequest && watched == window) {
            ++windowUpdates;
        }
        return false;
    }
};

double percentile(std::vector<double> values, double share) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1));
    return values[at];
}

// Puts entry k into the list, ready to start.
void add_entry(T_mainForm& main, int k, const std::string& url, std::int64_t size, int format,
               const QString& folder) {
    main.add_item(38, QStringLiteral("http://www.vidmora.com/view_video.php?viewkey=run%1").arg(k));
    TItem& item = main.items().back();
    item.title = "Run " + std::to_string(k);
    item.filename = item.title;
    item.url = url;
    item.size = size;
    item.format = format;
    item.saveto = folder.toStdString();
    item.status = kStatusReady;
    main.add_list_row(item);
}

} // namespace

int main(int argc, char** argv) {
    int seconds = 10;
    int mib = 256;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--seconds") {
            seconds = std::atoi(argv[i + 1]);
        } else if (option == "--mib") {
            mib = std::atoi(argv[i + 1]);
        }
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    // The site stands for servers elsewhere: its sixteen streams at full speed must not take
    // the processor from the window being measured.
    test::DemoSite site({.niceness = 19});
    test::AppHarness app(core_grab_function(), core_download_function());
    T_mainForm& main = *app.main;
    main.FormActivate();
    main.show();
    const QString folder = app.dir.filePath(QStringLiteral("videos"));
    QDir().mkpath(folder);
    app.child<FolderEdit>(QStringLiteral("SaveAdvDirectoryEdit"))->setText(folder);

    const std::int64_t bytes = static_cast<std::int64_t>(mib) * 1024 * 1024;
    const std::string big = site.httpBase() + "/big.bin?bytes=" + std::to_string(bytes);
    const std::string clip = site.httpBase() + "/media/json-basic/480.mp4";
    for (int k = 0; k < kRuns; ++k) {
        const bool converted = k % kConverted == 0;
        add_entry(main, k, converted ? clip : big, converted ? -1 : bytes, converted ? 1 : 0,
                  folder);
    }

    PaintCounter paints;
    paints.window = &main;
    application.installEventFilter(&paints);

    // Starts every row that is ready; a finished run starts again (its file removed), so
    // that sixteen runs go on for the whole measurement.
    int finishedRuns = 0;
    // Finished files go away on threads of their own: dropping 256 MiB from the page cache
    // takes long enough to show up as the window's lateness otherwise.
    std::vector<std::thread> removals;
    auto keep_running = [&] {
        for (int row = 0; row < kRuns; ++row) {
            TItem& item = main.items()[row];
            if (item.status == kStatusDone) {
                ++finishedRuns;
                removals.emplace_back(
                    [file = QDir(folder).filePath(QString::fromStdString(item.filename))] {
                        LowerCurrentThreadPriority(); // the harness's chore, not the program's
                        QFile::remove(file);
                    });
                item.status = kStatusReady;
                item.filename = item.title;
            }
            if (item.status == kStatusReady) {
                main.select_row(row);
                main.StartAdvToolButtonClick();
            }
        }
    };
    QTimer restarter;
    QObject::connect(&restarter, &QTimer::timeout, keep_running);
    restarter.start(200);
    keep_running();

    std::vector<double> lateMs;
    QElapsedTimer sinceTick;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        lateMs.push_back(
            std::max(0.0, static_cast<double>(sinceTick.nsecsElapsed()) / 1e6 - kTickMs));
        sinceTick.restart();
    });
    QElapsedTimer measured;
    double cpuAtStart = 0;
    QTimer::singleShot(1000, [&] { // the runs under way first
        paints.windowUpdates = paints.widgetPaints = 0;
        finishedRuns = 0;
        measured.start();
        cpuAtStart = thread_cpu_ms();
        sinceTick.start();
        tick.start(kTickMs);
        // exit(), not quit(): quit() asks the windows to close first, and the main window
        // answers a close with its own leaving sequence instead of closing at once.
        QTimer::singleShot(seconds * 1000, &application, [] { QCoreApplication::exit(0); });
    });
    QApplication::exec();
    const double uiCpuMs = thread_cpu_ms() - cpuAtStart;
    tick.stop();
    restarter.stop();
    const double elapsed = static_cast<double>(measured.elapsed()) / 1000.0;

    const auto running =
        std::count_if(main.items().begin(), main.items().end(),
                      [](const TItem& item) { return item.status == kStatusDownloading; });
    main.stop_all_runs();
    for (std::thread& removal : removals) {
        removal.join();
    }

    const double p50 = percentile(lateMs, 0.50);
    const double p99 = percentile(lateMs, 0.99);
    const double worst = lateMs.empty() ? 0 : *std::max_element(lateMs.begin(), lateMs.end());
    std::printf("window responsiveness: %d runs (%d converting to AVI), %.1f s, %zu ticks of "
                "%d ms\n",
                kRuns, kRuns / kConverted, elapsed, lateMs.size(), kTickMs);
    std::printf("  timer lateness: p50 %.2f ms, p99 %.2f ms, max %.2f ms  (goal: p99 < 16 ms, "
                "max < 50 ms: %s)\n",
                p50, p99, worst, p99 < 16 && worst < 50 ? "met" : "MISSED");
    // How much of the lateness is the window's own work: a busy user-interface thread, or
    // one that waits for a processor the machine gives to others.
    std::printf("  user-interface thread busy %.1f%% of the time\n", uiCpuMs / (elapsed * 10.0));
    std::printf("  repaints: %.1f window updates/s, %.1f widget paints/s\n",
                paints.windowUpdates / elapsed, paints.widgetPaints / elapsed);
    std::printf("  runs finished and restarted meanwhile: %d; rows downloading at the end: %td\n",
                finishedRuns, running);
    // The figures mean little on a machine busy with other work: say how busy it was.
    if (std::FILE* load = std::fopen("/proc/loadavg", "r")) {
        double oneMinute = 0;
        if (std::fscanf(load, "%lf", &oneMinute) == 1) {
            std::printf("  load average over the last minute: %.1f on %d processors\n", oneMinute,
                        QThread::idealThreadCount());
        }
        std::fclose(load);
    }
    for (const TItem& item : main.items()) {
        if (!item.error.empty()) {
            std::printf("  a run failed: %s\n", item.error.c_str());
            break;
        }
    }
    return 0;
}
