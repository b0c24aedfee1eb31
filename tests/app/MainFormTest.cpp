// The main window driven offscreen: layout, settings, clipboard and link field.
#include "AppHarness.h"
#include "SchemeWidgets.h"

#include "FolderEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <QSettings>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace vidmora;
using vidmora::test::AppHarness;

namespace {

// Opens the harness's settings file as INI and copies every key out as a string, so checks see
// what actually reached the disk rather than what the form holds. A file that is not there gives
// an empty map.
QMap<QString, QString> stored(const AppHarness& app) {
    QSettings file(app.settingsFile(), QSettings::IniFormat);
    QMap<QString, QString> values;
    for (const QString& key : file.allKeys()) {
        values[key] = file.value(key).toString();
    }
    return values;
}

// Writes one key straight into the settings file without going through the form, so activation
// tests can seed values the form would never store itself, such as "abc" or "-5". QSettings writes
// the change out when it is destroyed at the end of the function.
void write_raw(const AppHarness& app, const QString& name, const QString& value) {
    QSettings file(app.settingsFile(), QSettings::IniFormat);
    file.setValue(name, value);
}

// Picks an item as the user does: the selection changes, then the list reports it.
void pick(QComboBox* combo, int index) {
    // setCurrentIndex does not emit activated, so the signal is emitted by hand. The index is set
    // first so that anything reacting to activated already finds the new choice in place.
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

} // namespace

class MainFormTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function. Emptying the clipboard keeps text left by one test from
    // being picked up when the next test's window becomes active.
    void init() { QGuiApplication::clipboard()->clear(); }

    void startUpLayout() {
        AppHarness app;
        T_mainForm& main = *app.main;
        QCOMPARE(main.windowTitle(), QStringLiteral("Vidmora Video Downloader  3.3.5.0"));
        // Size equals the minimum while the maximum is unbounded, so the window can grow but never
        // shrink below its designed size.
        QCOMPARE(main.size(), QSize(613, 557));
        QCOMPARE(main.minimumSize(), QSize(613, 557));
        QCOMPARE(main.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));

        auto* outer = app.child<QFrame>(QStringLiteral("AdvPanel1"));
        QVERIFY(outer != nullptr);
        // Each of the four inner panels must be a direct child of the outer frame, not merely
        // somewhere below it.
        for (const char* name :
             {"TopAdvPanel", "SecondAdvPanel", "BottomAdvPanel", "RightAdvPanel"}) {
            auto* panel = app.child<QFrame>(QString::fromLatin1(name));
            QVERIFY2(panel != nullptr && panel->parentWidget() == outer, name);
        }
        const QColor scheme(188, 196, 218);
        QCOMPARE(main.palette().color(QPalette::Window), scheme);
        // Every widget in kSchemeWidgets must carry the scheme colour in both the Window and
        // Button roles. The Add button is then expected to keep a different Button colour.
        for (const char* name : test::kSchemeWidgets) {
            auto* widget = app.child<QWidget>(QString::fromLatin1(name));
            QVERIFY2(widget != nullptr, name);
            QVERIFY2(widget->palette().color(QPalette::Window) == scheme, name);
            QVERIFY2(widget->palette().color(QPalette::Button) == scheme, name);
        }
        QVERIFY(app.child<QToolButton>(QStringLiteral("AddAdvToolButton"))
                    ->palette()
                    .color(QPalette::Button) != scheme);

        // The hint is a placeholder, never part of the field's text.
        auto* link = app.child<QLineEdit>(QStringLiteral("LinkAdvLUEdit"));
        QCOMPARE(link->text(), QString());
        QCOMPARE(link->placeholderText(), QStringLiteral("  Copy web page address (URL) here"));
        QCOMPARE(link->palette().color(QPalette::PlaceholderText), QColor(Qt::gray));
        // The captions read as they always did; the "&" marks each one's access key, every
        // key used once.
        const std::pair<const char*, const char*> shown[] = {
            {"AutoCheckBox", "Enable autostart downloads"},
            {"HQCheckBox", "Download in high ( or HD ) quality  "},
            {"AddAdvToolButton", "Add"},
            {"StartAdvToolButton", "Start"},
            {"StopAdvToolButton", "Stop"},
            {"RemoveAdvToolButton", "Remove"},
            {"PlayAdvToolButton", "Play"},
            {"OpenAdvToolButton", "Browse"},
            {"HomepageAdvToolButton", "Home"},
            {"UpdateAdvToolButton", "Update"},
            {"SupportAdvToolButton", "Support"},
            {"HelpAdvToolButton", "Help"},
            {"ExitAdvToolButton", "Exit"},
            {"SaveToHTMLabel", "Save To:"},
            {"DownloadHTMLabel", "Download From:"},
            {"SaveAsHTMLabel", "Save As:"},
        };
        // Collects the lower-cased access characters. Each caption must contain an '&', removing
        // every '&' must leave the listed caption, and the character after the first '&' must not
        // repeat, ignoring case, across all sixteen captions.
        QSet<QChar> keys;
        for (const auto& [name, caption] : shown) {
            auto* widget = app.child<QWidget>(QString::fromLatin1(name));
            const QString text = widget->property("text").toString();
            QCOMPARE(QString(text).remove(QLatin1Char('&')), QString::fromLatin1(caption));
            const qsizetype mark = text.indexOf(QLatin1Char('&'));
            QVERIFY2(mark >= 0, name);
            QVERIFY2(!keys.contains(text.at(mark + 1).toLower()), name);
            keys.insert(text.at(mark + 1).toLower());
        }

        auto* formats = app.child<QComboBox>(QStringLiteral("AviAdvComboBox"));
        // Eleven formats, so valid indices run from 0 to 10. Only the two ends are checked by
        // text, and 11 serves as the out-of-range value in the activation rows.
        QCOMPARE(formats->count(), 11);
        QCOMPARE(formats->currentIndex(), 0);
        QCOMPARE(formats->itemText(0), QStringLiteral("FLV for WEB (not converted)"));
        QCOMPARE(formats->itemText(10), QStringLiteral("WAV (audio only)"));
        // The one item whose file differs from its label says so.
        QCOMPARE(formats->itemText(7), QStringLiteral("3GP for Mobile (H263 + AMR_NB)"));
        // Item 7 has a tooltip mentioning AAC. Item 4 stands for an item with no tooltip data at
        // all, which makes the role value invalid rather than empty.
        QVERIFY(formats->itemData(7, Qt::ToolTipRole).toString().contains(QStringLiteral("AAC")));
        QVERIFY(!formats->itemData(4, Qt::ToolTipRole).isValid());

        auto* sites = app.child<QComboBox>(QStringLiteral("DownloadAdvComboBox"));
        // Forty-one sites, with "Auto" at index 0. Index 40 is the last valid choice and 41 is out
        // of range, the two bounds the later tests use.
        QCOMPARE(sites->count(), 41);
        QCOMPARE(sites->currentIndex(), 0);
        QCOMPARE(sites->itemText(0), QStringLiteral("Auto"));

        auto* list = app.child<QTableWidget>(QStringLiteral("MainListView"));
        QCOMPARE(list->rowCount(), 0);
        QCOMPARE(list->columnCount(), 3);
        const QString captions[] = {QStringLiteral("Video"), QStringLiteral("Size"),
                                    QStringLiteral("Progress")};
        for (int column = 0; column < 3; ++column) {
            QCOMPARE(list->horizontalHeaderItem(column)->text(), captions[column]);
        }
        // Headers cannot be clicked, rows are selected whole with extended multi-selection, and
        // cells cannot be edited.
        QVERIFY(!list->horizontalHeader()->sectionsClickable());
        QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
        QCOMPARE(list->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(list->showGrid());

        const std::pair<const char*, const char*> tips[] = {
            {"StartAdvToolButton", "Start Download"},
            {"StopAdvToolButton", "Stop Download"},
            {"RemoveAdvToolButton", "Remove Video"},
            {"PlayAdvToolButton", "Play Video"},
            {"OpenAdvToolButton", "Open Folder"}};
        for (const auto& [name, tip] : tips) {
            QCOMPARE(app.child<QToolButton>(QString::fromLatin1(name))->toolTip(),
                     QString::fromLatin1(tip));
        }
        // The designed state before the first activation: Start only.
        QVERIFY(app.child<QToolButton>(QStringLiteral("StartAdvToolButton"))->isEnabled());
        QVERIFY(!app.child<QToolButton>(QStringLiteral("RemoveAdvToolButton"))->isEnabled());

        auto* menu = app.child<QMenu>(QStringLiteral("PopupMenu"));
        QStringList items;
        // Separators are skipped, so the comparison sees only the thirteen action captions in menu
        // order.
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator()) {
                items << action->text();
            }
        }
        QCOMPARE(items,
                 (QStringList{"Start Download", "Stop Download", "Remove Entry", "Play Video",
                              "Open Video", "Video Info", "Start All", "Stop All", "Retry Failed",
                              "Remove Finished", "Keep List Between Runs", "Download limits...",
                              "Proxy settings..."}));
        // With CustomContextMenu, Qt shows no menu itself; the menu appears only through a handler
        // of customContextMenuRequested.
        QCOMPARE(list->contextMenuPolicy(), Qt::CustomContextMenu);

        // Shown, the titles take the room the others leave, and the longest size text fits.
        main.show();
        // Column widths are settled only once the window has been laid out and exposed, so the
        // width checks come after the wait.
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QCOMPARE(list->horizontalHeader()->sectionResizeMode(0), QHeaderView::Stretch);
        QVERIFY(list->columnWidth(0) >= 335);
        // The size column must fit the text "1073.74 Mb" at the list's own font, plus 8 pixels, so
        // the required width depends on the font in use.
        QVERIFY(list->columnWidth(1) >=
                list->fontMetrics().horizontalAdvance(QStringLiteral("1073.74 Mb")) + 8);
        QCOMPARE(list->columnWidth(2), 70);
        // The three widths must add up exactly to the viewport width: no gap after the last column
        // and no horizontal scrolling.
        QCOMPARE(list->columnWidth(0) + list->columnWidth(1) + list->columnWidth(2),
                 list->viewport()->width());
    }

    // With no stored settings and no rows, activating the shown window disables all five row
    // buttons, fills in the default folder and format 0, and creates neither the stored key nor
    // the file.
    void firstActivationWritesNothing() {
        AppHarness app;
        app.main->show();
        QVERIFY(QTest::qWaitForWindowActive(app.main.get()));
        app.main->FormActivate();
        for (const char* name : {"StartAdvToolButton", "StopAdvToolButton", "RemoveAdvToolButton",
                                 "PlayAdvToolButton", "OpenAdvToolButton"}) {
            QVERIFY2(!app.child<QToolButton>(QString::fromLatin1(name))->isEnabled(), name);
        }
        QCOMPARE(app.child<FolderEdit>(QStringLiteral("SaveAdvDirectoryEdit"))->text(),
                 app.main->default_save_folder());
        QCOMPARE(app.child<QComboBox>(QStringLiteral("AviAdvComboBox"))->currentIndex(), 0);
        // Both the key check and the file check must fail: filling in defaults on activation must
        // not write anything.
        QVERIFY(!app.settings.key_exists());
        QVERIFY(!QFile::exists(app.settingsFile()));
        QVERIFY(!app.child<QLineEdit>(QStringLiteral("ExampleMemo"))->text().isEmpty());
    }

    // Every change is written at once, because stored() reads the file straight after each pick or
    // click without any further step.
    void choicesAreStoredAndDeletedAtOnce() {
        AppHarness app;
        app.main->FormActivate();
        auto* formats = app.child<QComboBox>(QStringLiteral("AviAdvComboBox"));
        auto* sites = app.child<QComboBox>(QStringLiteral("DownloadAdvComboBox"));
        auto* autoStart = app.child<QCheckBox>(QStringLiteral("AutoCheckBox"));
        auto* folder = app.child<FolderEdit>(QStringLiteral("SaveAdvDirectoryEdit"));

        // The format is stored even at 0. The download, auto and path keys, by contrast, are
        // removed when they return to their default.
        pick(formats, 3);
        QCOMPARE(stored(app).value("format"), QStringLiteral("3"));
        pick(formats, 0);
        QCOMPARE(stored(app).value("format"), QStringLiteral("0"));

        pick(sites, 1);
        QCOMPARE(stored(app).value("download"), QStringLiteral("1"));
        pick(sites, 40);
        QCOMPARE(stored(app).value("download"), QStringLiteral("40"));
        // Going back to "Auto" at index 0 deletes the key instead of storing "0".
        pick(sites, 0);
        QVERIFY(!stored(app).contains("download"));

        // click() toggles the box: ticking it stores "1", and unticking it removes the key.
        autoStart->click();
        QCOMPARE(stored(app).value("auto"), QStringLiteral("1"));
        autoStart->click();
        QVERIFY(!stored(app).contains("auto"));

        const QString other = app.dir.filePath(QStringLiteral("videos"));
        QVERIFY(QDir().mkpath(other));
        folder->setText(other);
        QCOMPARE(stored(app).value("path"), other);
        // A folder that does not exist is refused: the field keeps the previous text and the
        // stored path is left unchanged.
        folder->setText(app.dir.filePath(QStringLiteral("missing")));
        QCOMPARE(folder->text(), other);
        QCOMPARE(stored(app).value("path"), other);
        // Returning to the default folder removes the path key.
        folder->setText(app.main->default_save_folder());
        QVERIFY(!stored(app).contains("path"));

        // Picking and re-activating keeps the user's last choice.
        pick(formats, 7);
        // Activating again after the pick leaves the format at index 7, the value just stored.
        app.main->FormActivate();
        QCOMPARE(formats->currentIndex(), 7);
    }

    // Each row seeds one raw key, then lists the expected format index, download index and tick.
    // Once a store exists, the format falls back to 1 for a missing, negative, non-numeric or
    // out-of-range value. The download falls back to 0 when out of range, and an auto value of "0"
    // leaves the box unticked.
    void activationReappliesStoredValues_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("formatIndex");
        QTest::addColumn<int>("downloadIndex");
        QTest::addColumn<bool>("autoTicked");
        QTest::newRow("format missing, key present") << "language"
                                                     << "10000" << 1 << 0 << false;
        QTest::newRow("format 4") << "format"
                                  << "4" << 4 << 0 << false;
        QTest::newRow("format -5") << "format"
                                   << "-5" << 1 << 0 << false;
        QTest::newRow("format abc") << "format"
                                    << "abc" << 1 << 0 << false;
        QTest::newRow("format outside the list") << "format"
                                                 << "11" << 1 << 0 << false;
        QTest::newRow("download 5") << "download"
                                    << "5" << 1 << 5 << false;
        QTest::newRow("download 40") << "download"
                                     << "40" << 1 << 40 << false;
        QTest::newRow("download outside the list") << "download"
                                                   << "41" << 1 << 0 << false;
        QTest::newRow("auto 1") << "auto"
                                << "1" << 1 << 0 << true;
        QTest::newRow("auto 0") << "auto"
                                << "0" << 1 << 0 << false;
    }

    void activationReappliesStoredValues() {
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(int, formatIndex);
        QFETCH(int, downloadIndex);
        QFETCH(bool, autoTicked);
        AppHarness app;
        write_raw(app, name, value);
        // Takes a snapshot of the file before activation, so the check below proves that values
        // are loaded without being written back.
        const auto before = stored(app);
        app.main->FormActivate();
        QCOMPARE(app.child<QComboBox>(QStringLiteral("AviAdvComboBox"))->currentIndex(),
                 formatIndex);
        QCOMPARE(app.child<QComboBox>(QStringLiteral("DownloadAdvComboBox"))->currentIndex(),
                 downloadIndex);
        QCOMPARE(app.child<QCheckBox>(QStringLiteral("AutoCheckBox"))->isChecked(), autoTicked);
        // Loading runs no handler: the store is as it was.
        QCOMPARE(stored(app), before);
    }

    // A stored folder is shown only while it exists. For one that is gone, the field shows the
    // default folder, but the stored value is kept as it was.
    void storedFolderAppliesOnlyWhenItExists() {
        AppHarness app;
        auto* folder = app.child<FolderEdit>(QStringLiteral("SaveAdvDirectoryEdit"));
        const QString existing = app.dir.filePath(QStringLiteral("keep"));
        QVERIFY(QDir().mkpath(existing));
        write_raw(app, QStringLiteral("path"), existing);
        app.main->FormActivate();
        QCOMPARE(folder->text(), existing);

        const QString gone = app.dir.filePath(QStringLiteral("gone"));
        write_raw(app, QStringLiteral("path"), gone);
        app.main->FormActivate();
        QCOMPARE(folder->text(), app.main->default_save_folder());
        QCOMPARE(stored(app).value("path"), gone);
    }

    void settingsSurviveARestart() {
        AppHarness app;
        app.main->FormActivate();
        pick(app.child<QComboBox>(QStringLiteral("AviAdvComboBox")), 2);
        pick(app.child<QComboBox>(QStringLiteral("DownloadAdvComboBox")), 3);
        app.child<QCheckBox>(QStringLiteral("AutoCheckBox"))->click();
        // A new form is built on the same store. FormActivate is not called here: showing the
        // window and making it active must be enough to load the three stored choices.
        app.recreateMainForm();
        app.main->show();
        QVERIFY(QTest::qWaitForWindowActive(app.main.get()));
        QCOMPARE(app.child<QComboBox>(QStringLiteral("AviAdvComboBox"))->currentIndex(), 2);
        QCOMPARE(app.child<QComboBox>(QStringLiteral("DownloadAdvComboBox"))->currentIndex(), 3);
        QVERIFY(app.child<QCheckBox>(QStringLiteral("AutoCheckBox"))->isChecked());
    }

    void clipboardPickUp_data() {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<bool>("taken");
        const QString base = QStringLiteral("http://www.vidmora.com/view_video.php?viewkey=");
        QTest::newRow("plain http") << base + "0123" << true;
        // The padding makes the whole string exactly 254 characters long; the next row makes it
        // exactly 255.
        QTest::newRow("254 characters") << base + QString(254 - base.size(), 'a') << true;
        QTest::newRow("255 characters") << base + QString(255 - base.size(), 'a') << false;
        QTest::newRow("https") << QStringLiteral("https://www.vidmora.com/view_video.php") << false;
        QTest::newRow("upper-case scheme") << QStringLiteral("HTTP://www.vidmora.com/") << false;
        QTest::newRow("leading blank") << QStringLiteral(" http://www.vidmora.com/") << false;
        QTest::newRow("empty") << QString() << false;
    }

    void clipboardPickUp() {
        QFETCH(QString, clipboard);
        QFETCH(bool, taken);
        AppHarness app;
        auto* link = app.child<QLineEdit>(QStringLiteral("LinkAdvLUEdit"));
        // The field is preset to "before", so a refused clipboard text shows up as unchanged field
        // text.
        link->setText(QStringLiteral("before"));
        QGuiApplication::clipboard()->setText(clipboard);
        // Signals that the application has become active again, which is when the clipboard is
        // examined.
        emit qApp->applicationStateChanged(Qt::ApplicationActive);
        QCOMPARE(link->text(), taken ? clipboard : QStringLiteral("before"));
    }

    void typedLinkIsNeverErased() {
        AppHarness app;
        app.main->show();
        QVERIFY(QTest::qWaitForWindowActive(app.main.get()));
        auto* link = app.child<QLineEdit>(QStringLiteral("LinkAdvLUEdit"));
        auto* list = app.child<QTableWidget>(QStringLiteral("MainListView"));
        // The first click and typing go into an empty field: no hint in front.
        QTest::mouseClick(link, Qt::LeftButton);
        QTest::keyClicks(link, QStringLiteral("http://www.vidmora.com/x"));
        QCOMPARE(link->text(), QStringLiteral("http://www.vidmora.com/x"));
        // Leaving the field and coming back (by click or key) keeps what was typed.
        list->setFocus(Qt::TabFocusReason);
        // Focus changes are delivered through the event loop, so QTRY waits for them instead of
        // checking at once.
        QTRY_VERIFY(list->hasFocus());
        QTest::mouseClick(link, Qt::LeftButton);
        QTRY_VERIFY(link->hasFocus());
        link->setFocus(Qt::TabFocusReason);
        QCOMPARE(link->text(), QStringLiteral("http://www.vidmora.com/x"));
    }

    void unwritableSettingsShowABoxAndGoOn() {
        // A settings folder that cannot be made: a regular file stands where it should be.
        QTemporaryDir root;
        // A regular file named "config" sits where the settings folder would need to be created,
        // so every write to the store fails.
        const QString blocker = root.filePath(QStringLiteral("config"));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // The third harness argument is the settings path; the first two are left at their
        // defaults.
        AppHarness app({}, {}, blocker + QStringLiteral("/vidmora/settings.ini"));
        app.main->show();
        QVERIFY(QTest::qWaitForWindowActive(app.main.get()));
        app.child<QCheckBox>(QStringLiteral("AutoCheckBox"))->click();
        pick(app.child<QComboBox>(QStringLiteral("AviAdvComboBox")), 3);
        // Each failed write brings up exactly one message, in the order the writes were tried:
        // first "auto", then "format".
        QCOMPARE(app.presenter.messages.size(), 2);
        QVERIFY2(app.presenter.messages[0].startsWith(
                     QStringLiteral("Error: Cannot write the setting \"auto\"")),
                 qPrintable(app.presenter.messages[0]));
        QVERIFY(app.presenter.messages[1].contains(QStringLiteral("\"format\"")));
        // The program goes on: the window still answers.
        QVERIFY(app.main->isVisible());
        // After the errors, activation still works. A write from the proxy check box fails the
        // same way and adds a third message naming "proxy".
        app.main->FormActivate();
        app.proxy->proxyCheckBox()->click();
        QCOMPARE(app.presenter.messages.size(), 3);
        QVERIFY(app.presenter.messages[2].contains(QStringLiteral("\"proxy\"")));
    }

    void webLinksAndShutdown() {
        AppHarness app;
        // Each of the four buttons hands one address to the opener, in click order. The list is
        // then cleared so the next check sees only what closing the window opens.
        for (const char* name : {"HomepageAdvToolButton", "UpdateAdvToolButton",
                                 "SupportAdvToolButton", "HelpAdvToolButton"}) {
            app.child<QToolButton>(QString::fromLatin1(name))->click();
        }
        QCOMPARE(app.opener.opened, (QStringList{"https://www.quorvane.com/vidmora/",
                                                 "https://www.quorvane.com/vidmora/update.html",
                                                 "mailto:support@quorvane.com",
                                                 "https://www.quorvane.com/vidmora/faq.html"}));
        app.opener.opened.clear();

        // The spy is set up before the close. The close hides the window and then emits
        // quitRequested, which is waited for for up to two seconds.
        QSignalSpy quit(app.main.get(), &T_mainForm::quitRequested);
        app.main->show();
        app.main->close();
        QVERIFY(!app.main->isVisible());
        QVERIFY(quit.wait(2000));
        QCOMPARE(app.opener.opened, QStringList{"https://www.quorvane.com/vidmora/thanks.html"});

        // Exit also requests quit, but unlike closing the window it opens no page. With nothing
        // downloading, it asks no question either.
        AppHarness exiting;
        QSignalSpy exitQuit(exiting.main.get(), &T_mainForm::quitRequested);
        exiting.child<QToolButton>(QStringLiteral("ExitAdvToolButton"))->click();
        QVERIFY(exitQuit.wait(2000));
        QVERIFY(exiting.opener.opened.isEmpty());
        QVERIFY(exiting.presenter.questions.isEmpty()); // nothing was downloading

        // A desktop without a program for the web links says so.
        AppHarness refused;
        // With refuse set, the opener reports failure, and the form turns that into a single error
        // message naming the address it could not open.
        refused.opener.refuse = true;
        refused.child<QToolButton>(QStringLiteral("HelpAdvToolButton"))->click();
        QCOMPARE(refused.presenter.messages,
                 QStringList{"Error: The desktop has no program to open "
                             "\"https://www.quorvane.com/vidmora/faq.html\"."});
    }
};

QTEST_MAIN(MainFormTest)
#include "MainFormTest.moc"
