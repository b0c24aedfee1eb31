// The download list kept between runs: a window killed during a download comes back with
// its row and continues its part to the exact bytes; a damaged list never stops the
// program; Remove deletes the entry's own part and nothing else.
#include "AppHarness.h"

#include "CoreRuns.h"
#include "ListKeeper.h"
#include "net/HttpClient.h"
#include "support/DemoSite.h"
#include "support/Files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <string>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vidmora;
using vidmora::test::AppHarness;

namespace {

// The child program that runs the window, started as a process of its own (posix_spawn, which
// the thread sanitizer follows in a process of many threads), with this one's output; kill()
// ends it as a crash would.
class ChildWindow {
public:
    // Builds the argument list as the path of KeptListChild beside the test binary, followed by
    // the given arguments; the strings are held in `words` so that the pointers handed to
    // posix_spawn stay valid until the call returns.
    explicit ChildWindow(const QStringList& arguments) {
        std::vector<std::string> words{
            (QCoreApplication::applicationDirPath() + QStringLiteral("/KeptListChild"))
                .toStdString()};
        for (const QString& argument : arguments) {
            words.push_back(argument.toStdString());
        }
        // posix_spawn takes non-const char pointers, so pointers into each std::string buffer are
        // collected; `words` must not be resized after this or these pointers would dangle.
        std::vector<char*> argv;
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        // The argument array has to end with a null pointer.
        argv.push_back(nullptr);
        // The child inherits this process's environment; on a spawn failure pid_ goes back to -1,
        // so started() reports false and kill() does nothing.
        if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
    }
    // Ending the child in the destructor means a check that fails and returns early still leaves
    // no window process running.
    ~ChildWindow() { kill(); }
    // Copies are deleted because two objects would both signal and wait for the same pid.
    ChildWindow(const ChildWindow&) = delete;
    ChildWindow& operator=(const ChildWindow&) = delete;

    bool started() const { return pid_ > 0; }
    // SIGKILL cannot be caught, so the child gets no chance to save anything more. waitpid reaps
    // it, so the files it wrote no longer change while the test reads them. Resetting pid_ makes a
    // later call, such as the one from the destructor, do nothing.
    void kill() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

private:
    pid_t pid_ = -1;
};

// The kept list sits beside the settings file, so each test's temporary settings path gives it a
// list of its own: dir/settings.ini gives dir/download-list.json.
QString listFileOf(const QString& settingsFile) {
    return QFileInfo(settingsFile).absoluteDir().filePath(QStringLiteral("download-list.json"));
}

// On an open failure QVERIFY returns from this void helper, which skips the write but does not
// stop the calling test; Truncate replaces any earlier content.
void writeText(const QString& path, const QByteArray& text) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// A missing or unreadable file reads as empty, so polling before the child has written its list
// just leaves the condition false.
QByteArray readText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Only plain files, sorted by name, so comparisons with a QStringList do not depend on directory
// order.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

} // namespace

// Each test makes its own QTemporaryDir for settings, list and videos, so nothing carries over
// between tests; only the demo site is shared.
class KeptListTest : public QObject {
    Q_OBJECT
    std::unique_ptr<vidmora::test::DemoSite> site;

private slots:
    // The demo site is started once before the first test and stopped after the last.
    void initTestCase() { site = std::make_unique<vidmora::test::DemoSite>(); }
    void cleanupTestCase() { site.reset(); }

    void aKilledWindowContinuesItsDownloadAfterARestart() {
        QTemporaryDir dir;
        const QString settingsFile = dir.filePath(QStringLiteral("settings.ini"));
        const QString folder = dir.filePath(QStringLiteral("videos"));
        QVERIFY(QDir().mkpath(folder));
        // The size appears twice, as kSize for the checks and as bytes=3000000 in the link; the
        // two must agree.
        constexpr std::size_t kSize = 3'000'000;
        const std::string file = site->httpBase() + "/fault/Kept.mp4?bytes=3000000";

        // The child receives the settings file, the save folder and the link; only the child's
        // link carries the rate parameter.
        ChildWindow child({settingsFile, folder, QString::fromStdString(file + "&rate=400000")});
        QVERIFY(child.started());
        // Killed once the list has been written with the part and what the server said of it.
        const QString part = QDir(folder).filePath(QStringLiteral("Kept.part"));
        // Both conditions must hold together: the part has passed 800000 bytes and the list on
        // disk already records a total of 3000000. The kill then lands mid-transfer with something
        // to resume from. The text match relies on the list being written with a space after the
        // colon.
        QTRY_VERIFY_WITH_TIMEOUT(
            QFileInfo(part).size() > 800'000 &&
                readText(listFileOf(settingsFile)).contains("\"partialTotal\": 3000000"),
            30000);
        child.kill();

        // A fresh in-process window on the same settings file reads the list the killed child left
        // behind.
        AppHarness app(core_grab_function(), core_download_function(), settingsFile);
        QCOMPARE(app.main->items().size(), std::size_t(1));
        const TItem& item = app.main->items()[0];
        // The interrupted entry comes back as ready, not downloading, and keeps its part file
        // name.
        QCOMPARE(item.status, int(kStatusReady));
        QCOMPARE(item.filenamet, std::string("Kept.part"));
        // Nothing starts by itself.
        QCOMPARE(app.main->running_workers(), std::size_t(0));

        // Start acts on the selected row, so the row is selected first; the run continues from the
        // kept part.
        app.main->select_row(0);
        app.child<QToolButton>(QStringLiteral("StartAdvToolButton"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(app.main->items()[0].status, int(kStatusDone), 30000);
        QTRY_COMPARE(app.main->running_workers(), std::size_t(0));
        // Byte i of the expected file is i % 251, so byte 251 is 0 and byte 252 is 1. Comparing
        // every byte catches a resume that writes at the wrong offset.
        std::string expected(kSize, '\0');
        for (std::size_t i = 0; i < kSize; ++i) {
            expected[i] = static_cast<char>(i % 251);
        }
        // Only the finished file is left: the part is gone and nothing else was written.
        QCOMPARE(filesIn(folder), QStringList{QStringLiteral("Kept.flv")});
        const std::string got =
            vidmora::test::ReadFile(QDir(folder).filePath("Kept.flv").toStdString());
        QCOMPARE(got.size(), kSize);
        QVERIFY(got == expected);
        HttpClient client;
        // The ledger covers both runs for this name; the number after "sent " is the byte count
        // the site served.
        const std::string ledger = client.get(site->httpBase() + "/fault-ledger/Kept.mp4");
        const std::size_t sent = std::stoull(ledger.substr(ledger.find("sent ") + 5));
        qInfo("sent %.3fx the file", static_cast<double>(sent) / kSize);
        // A limit of 115 percent keeps the restart from refetching much; for 3000000 bytes it
        // allows at most 3450000 in total.
        QVERIFY2(sent <= kSize * 115 / 100, ledger.c_str());
        QVERIFY2(app.presenter.messages.isEmpty(), qPrintable(app.presenter.messages.join('|')));
    }

    // Over several connections the file has holes while it runs: the map of missing ranges,
    // kept as the transfer goes, lets the next run fill exactly those.
    void aKilledWindowContinuesATransferOverSeveralConnections() {
        QTemporaryDir dir;
        const QString settingsFile = dir.filePath(QStringLiteral("settings.ini"));
        const QString folder = dir.filePath(QStringLiteral("videos"));
        QVERIFY(QDir().mkpath(folder));
        constexpr std::size_t kSize = 12'000'000;
        const std::string file = site->httpBase() + "/fault/Holes.mp4?bytes=12000000";

        ChildWindow child({settingsFile, folder, QString::fromStdString(file + "&rate=400000")});
        QVERIFY(child.started());
        // Counts the ranges in the first entry's partialMissing array. While the child has not yet
        // written a list, or if it is unreadable, the parsed document is empty and the count is 0.
        const auto rangesKept = [&] {
            const QJsonArray entries = QJsonDocument::fromJson(readText(listFileOf(settingsFile)))
                                           .object()
                                           .value(QStringLiteral("entries"))
                                           .toArray();
            return entries.isEmpty() ? 0
                                     : entries[0]
                                           .toObject()
                                           .value(QStringLiteral("partialMissing"))
                                           .toArray()
                                           .size();
        };
        // Two or more missing ranges means the kept map really records holes before the kill.
        QTRY_VERIFY_WITH_TIMEOUT(rangesKept() >= 2, 30000);
        child.kill();

        AppHarness app(core_grab_function(), core_download_function(), settingsFile);
        QCOMPARE(app.main->items().size(), std::size_t(1));
        app.main->select_row(0);
        app.child<QToolButton>(QStringLiteral("StartAdvToolButton"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(app.main->items()[0].status, int(kStatusDone), 60000);
        QTRY_COMPARE(app.main->running_workers(), std::size_t(0));
        QCOMPARE(filesIn(folder), QStringList{QStringLiteral("Holes.flv")});
        const std::string got =
            vidmora::test::ReadFile(QDir(folder).filePath("Holes.flv").toStdString());
        QCOMPARE(got.size(), kSize);
        // Mismatches are counted rather than comparing strings, so a failure shows how many bytes
        // are wrong. The cast to unsigned char makes values from 128 to 250 compare correctly with
        // i % 251.
        std::size_t wrong = 0;
        for (std::size_t i = 0; i < kSize; ++i) {
            wrong += static_cast<unsigned char>(got[i]) != i % 251 ? 1 : 0;
        }
        QCOMPARE(wrong, std::size_t(0));
        HttpClient client;
        const std::string ledger = client.get(site->httpBase() + "/fault-ledger/Holes.mp4");
        const std::size_t sent = std::stoull(ledger.substr(ledger.find("sent ") + 5));
        qInfo("sent %.3fx the file", static_cast<double>(sent) / kSize);
        // What arrived between the last map kept and the kill is fetched again, no more.
        QVERIFY2(sent < kSize * 3 / 2, ledger.c_str());
    }

    void aDamagedListIsKeptAsideAndSaidOnce() {
        QTemporaryDir dir;
        const QString settingsFile = dir.filePath(QStringLiteral("settings.ini"));
        const QString list = listFileOf(settingsFile);
        // The list is cut off mid-string, so it cannot be parsed.
        writeText(list, QByteArray("{\"entries\": [ {\"title\": \"cut off"));
        // Empty grab and download functions are enough, since nothing runs in this test.
        AppHarness app({}, {}, settingsFile);
        QCOMPARE(app.main->items().size(), std::size_t(0));
        // Exactly one message tells the user about the damaged list.
        QCOMPARE(app.presenter.messages.size(), 1);
        QVERIFY(app.presenter.messages[0].contains(QStringLiteral("could not be read")));
        // The unreadable text is kept unchanged in a .damaged file next to the list.
        QCOMPARE(readText(list + QStringLiteral(".damaged")),
                 QByteArray("{\"entries\": [ {\"title\": \"cut off"));
        // Saving writes a readable empty list; a second start over it leaves the count at one, so
        // the damage is reported only once.
        app.main->list_keeper().saveNow();
        app.recreateMainForm();
        QCOMPARE(app.presenter.messages.size(), 1);
    }

    void removeDeletesTheEntrysOwnPartAndNothingElse() {
        QTemporaryDir dir;
        const QString settingsFile = dir.filePath(QStringLiteral("settings.ini"));
        const QString folder = dir.filePath(QStringLiteral("videos"));
        QVERIFY(QDir().mkpath(folder));
        // Four files: the first entry's part, its finished name, a part that no entry names, and a
        // file the second entry names as its part.
        for (const char* name : {"Clip.mp4.part", "Clip.mp4", "Clip.mp4.2.part", "notes.txt"}) {
            writeText(QDir(folder).filePath(QString::fromLatin1(name)), "data");
        }
        // The second entry's list line names another file as its part.
        const QString entries = QStringLiteral(R"({"entries": [
              {"title": "Clip", "filename": "Clip.mp4", "saveto": "%1", "status": 1,
               "filenamet": "Clip.mp4.part", "partialTotal": 100, "progress": "4%"},
              {"title": "Other", "filename": "Other.mp4", "saveto": "%1", "status": 1,
               "filenamet": "notes.txt"}]})")
                                    .arg(folder);
        writeText(listFileOf(settingsFile), entries.toUtf8());
        AppHarness app({}, {}, settingsFile);
        QCOMPARE(app.main->items().size(), std::size_t(2));
        // A part of no entry is offered for deletion; the answer No keeps it.
        QCOMPARE(app.presenter.questions.size(), 1);
        QVERIFY(app.presenter.questions[0].contains(QStringLiteral("Clip.mp4.2.part")));
        auto* list = app.child<QTableWidget>(QStringLiteral("MainListView"));
        // Column 2 shows the progress text read back from the list.
        QCOMPARE(list->item(0, 2)->text(), QStringLiteral("4%"));
        // Removing row 0 twice takes both entries, because the second one moves up into row 0.
        for (int k = 0; k < 2; ++k) {
            app.main->select_row(0);
            app.child<QToolButton>(QStringLiteral("RemoveAdvToolButton"))->click();
        }
        QCOMPARE(app.main->items().size(), std::size_t(0));
        // Only Clip.mp4.part is deleted: the finished Clip.mp4 stays, the unclaimed part stays
        // because the answer was No, and notes.txt stays even though the second entry names it as
        // its part.
        QCOMPARE(filesIn(folder),
                 (QStringList{QStringLiteral("Clip.mp4"), QStringLiteral("Clip.mp4.2.part"),
                              QStringLiteral("notes.txt")}));
        // The saved list is read again by a new window, and no entry returns.
        app.main->list_keeper().saveNow();
        app.recreateMainForm();
        QCOMPARE(app.main->items().size(), std::size_t(0));

        // Asked again at the next start with the entry back, Yes deletes the leftover part.
        app.main.reset(); // the window writes its list as it goes
        writeText(listFileOf(settingsFile), entries.toUtf8());
        // This time the presenter answers Yes to the leftover-part question.
        app.presenter.answer = true;
        app.recreateMainForm();
        // The count includes the question from the first start, so this one is the second.
        QCOMPARE(app.presenter.questions.size(), 2);
        QCOMPARE(filesIn(folder),
                 (QStringList{QStringLiteral("Clip.mp4"), QStringLiteral("notes.txt")}));
    }
};

QTEST_MAIN(KeptListTest)
#include "KeptListTest.moc"
