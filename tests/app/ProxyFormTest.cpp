// The proxy window: values stored at the switch, the runs given its proxy, the password
// kept out of the settings, in a real Secret Service when there is one and for the session
// only when there is none.
// The test program runs twice: VIDMORA_EXPECT_KEYRING=1 under a private session bus with
// an unlocked keyring, 0 with no session bus at all.
#include "AppHarness.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <mutex>
#include <vector>

using namespace vidmora;
using vidmora::test::AppHarness;

namespace {

// True only when the variable is exactly "1"; unset or any other value means the run without a
// keyring.
bool expect_keyring() {
    return qEnvironmentVariable("VIDMORA_EXPECT_KEYRING") == "1";
}

// Opens the INI file anew on each call, so it sees what the form has written by then; a missing
// file gives an empty list.
QStringList stored_keys(const QString& file) {
    return QSettings(file, QSettings::IniFormat).allKeys();
}

QString stored(const QString& file, const QString& name) {
    return QSettings(file, QSettings::IniFormat).value(name).toString();
}

// Looks the child up by object name; the result is null when no child has that name.
QLineEdit* field(T_proxyForm& form, const char* name) {
    return form.findChild<QLineEdit*>(QString::fromLatin1(name));
}

// A vault that has read the credential store.
std::unique_ptr<ProxyPasswordVault> loaded_vault() {
    // Built with true, unlike the harness's vault, which is built with false.
    auto vault = std::make_unique<ProxyPasswordVault>(true);
    // The spy is attached before load(), so a loaded signal emitted inside load() itself is still
    // caught.
    QSignalSpy loaded(vault.get(), &ProxyPasswordVault::loaded);
    vault->load();
    // Waits only when the signal has not come yet, for at most 10 s; the vault is returned either
    // way, so a timeout shows up in the caller's checks of state or password.
    if (loaded.isEmpty()) {
        loaded.wait(10000);
    }
    return vault;
}

void wait_saved(ProxyPasswordVault& vault) {
    // Keeps the event loop running until the vault is no longer busy, so a save has ended before
    // the file or keyring is checked.
    QTRY_VERIFY_WITH_TIMEOUT(!vault.busy(), 10000);
}

} // namespace

class ProxyFormTest : public QObject {
    Q_OBJECT
private slots:
    void switchStoresAndDeletesTheValues() {
        AppHarness app;
        T_proxyForm& form = *app.proxy;
        QCOMPARE(form.windowTitle(), QStringLiteral("_proxyForm"));
        QCOMPARE(field(form, "PasswordAdvLUEdit")->echoMode(), QLineEdit::Password);
        field(form, "ServerAdvLUEdit")->setText(QStringLiteral("proxy.local"));
        field(form, "PortAdvLUEdit")->setText(QStringLiteral("3128"));
        field(form, "PasswordAdvLUEdit")->setText(QStringLiteral("pw"));
        QVERIFY(stored_keys(app.settingsFile()).isEmpty()); // typing stores nothing
        // Turning the switch on writes every field at once, username included even when empty, but
        // never the password.
        form.proxyCheckBox()->click();
        QCOMPARE(stored(app.settingsFile(), "proxy"), QStringLiteral("1"));
        QCOMPARE(stored(app.settingsFile(), "server"), QStringLiteral("proxy.local"));
        QCOMPARE(stored(app.settingsFile(), "port"), QStringLiteral("3128"));
        QVERIFY(stored_keys(app.settingsFile()).contains("username")); // empty, still stored
        QVERIFY(!stored_keys(app.settingsFile()).contains("password"));
        // The settings the form hands out still carry the password, which lives outside the file.
        const ProxySettings proxy = form.proxy_settings();
        QVERIFY(proxy.enabled);
        QCOMPARE(proxy.server, std::string("proxy.local"));
        QCOMPARE(proxy.password, std::string("pw"));

        // Turning the switch off removes every key and disables the fields.
        form.proxyCheckBox()->click();
        QVERIFY(stored_keys(app.settingsFile()).isEmpty());
        QVERIFY(!field(form, "ServerAdvLUEdit")->isEnabled());
        QVERIFY(!form.proxy_settings().enabled);
    }

    void activationFillsTheFieldsAndMovesAClearTextPasswordOut() {
        AppHarness app;
        {
            // The QSettings lives in its own block, so it is destroyed and flushed to disk before
            // FormActivate reads the file.
            QSettings file(app.settingsFile(), QSettings::IniFormat);
            file.setValue("proxy", "1");
            file.setValue("server", "10.0.0.1");
            file.setValue("port", "8080");
            file.setValue("username", "ann");
            file.setValue("password", "old-secret");
        }
        // Activation loads the file into the form and takes the clear-text password out of it into
        // the harness's vault.
        app.main->FormActivate();
        T_proxyForm& form = *app.proxy;
        QVERIFY(form.proxyCheckBox()->isChecked());
        QCOMPARE(field(form, "ServerAdvLUEdit")->text(), QStringLiteral("10.0.0.1"));
        QCOMPARE(field(form, "PortAdvLUEdit")->text(), QStringLiteral("8080"));
        QCOMPARE(field(form, "UsernameAdvLUEdit")->text(), QStringLiteral("ann"));
        QCOMPARE(field(form, "PasswordAdvLUEdit")->text(), QStringLiteral("old-secret"));
        // The exact list shows that password is gone and that nothing else was added or lost.
        QCOMPARE(stored_keys(app.settingsFile()),
                 (QStringList{"port", "proxy", "server", "username"}));
        QCOMPARE(stored(app.settingsFile(), "username"), QStringLiteral("ann"));
        QCOMPARE(app.vault.password(), QStringLiteral("old-secret"));
    }

    // The grab and the download take the proxy as the window has it when they begin.
    void runsGoThroughTheProxyOfTheWindow() {
        // Guards seen, because the runs append to it while the test polls its size.
        std::mutex mutex;
        std::vector<ProxySettings> seen;
        auto note = [&](const HttpClientSettings& client) {
            std::lock_guard lock(mutex);
            seen.push_back(client.proxy);
        };
        auto seenCount = [&] {
            std::lock_guard lock(mutex);
            return seen.size();
        };
        GrabFunction grab = [&](TItem entry, const HttpClientSettings& client, std::stop_token,
                                const GrabMessage&) {
            note(client);
            entry.title = "Through the proxy";
            // The download function here only records its settings, so this address is never
            // fetched.
            entry.url = "http://127.0.0.1:9/480.mp4";
            entry.size = 1000;
            return entry;
        };
        DownloadFunction download = [&](TItem, const HttpClientSettings& client, DownloadSink&,
                                        std::stop_token) { note(client); };
        AppHarness app(grab, download);
        app.main->FormActivate();
        T_proxyForm& form = *app.proxy;
        field(form, "ServerAdvLUEdit")->setText(QStringLiteral("proxy.local"));
        field(form, "PortAdvLUEdit")->setText(QStringLiteral("3128"));
        field(form, "UsernameAdvLUEdit")->setText(QStringLiteral("ann"));
        field(form, "PasswordAdvLUEdit")->setText(QStringLiteral("pw"));
        // The switch is clicked after the fields are filled, so the proxy it stores has all four
        // values.
        form.proxyCheckBox()->click();

        app.child<QLineEdit>(QStringLiteral("LinkAdvLUEdit"))
            ->setText(QStringLiteral("http://127.0.0.1:9/vidmora.com/view_video.php?viewkey=p"));
        app.main->AddAdvToolButtonClick();
        QTRY_VERIFY_WITH_TIMEOUT(!app.main->grabbing(), 10000);
        QCOMPARE(app.main->items().size(), std::size_t(1));
        app.child<QToolButton>(QStringLiteral("StartAdvToolButton"))->click();
        // Two records are expected, one from the grab and one from the download.
        QTRY_COMPARE(seenCount(), std::size_t(2));
        // The lock is held while reading, so no late append can change seen during the loop.
        std::lock_guard lock(mutex);
        for (const ProxySettings& proxy : seen) {
            QVERIFY(proxy.enabled);
            QCOMPARE(proxy.server, std::string("proxy.local"));
            QCOMPARE(proxy.port, std::string("3128"));
            QCOMPARE(proxy.username, std::string("ann"));
            QCOMPARE(proxy.password, std::string("pw"));
        }
    }

    void reachedFromTheMenusWithoutResizing() {
        AppHarness app;
        app.main->show();
        const QSize size = app.main->size();
        QAction* item = app.main->findChild<QAction*>(QStringLiteral("ProxySettingsAction"));
        QVERIFY(item != nullptr);
        // The action must be registered on the main window itself, not just exist as a child of
        // it.
        QVERIFY(app.main->actions().contains(item));
        item->trigger();
        QVERIFY(app.proxy->isVisible());
        // Centred on the main window.
        QVERIFY((app.proxy->frameGeometry().center() - app.main->frameGeometry().center())
                    .manhattanLength() <= 2);
        // Toggling the switch enables and disables fields; doing it twice must leave the main
        // window's size unchanged.
        app.proxy->proxyCheckBox()->click();
        app.proxy->proxyCheckBox()->click();
        QCOMPARE(app.main->size(), size);
        // Escape closes it.
        QVERIFY(QTest::qWaitForWindowActive(app.proxy.get()));
        QTest::keyClick(app.proxy.get(), Qt::Key_Escape);
        QVERIFY(!app.proxy->isVisible());
    }

    // Each row types keys one by one: a key that would leave an invalid port is dropped. For
    // "65536", the last 6 would exceed 65535, leaving "6553"; a lone "0" and a leading 0 are
    // refused, as are the blank and the minus sign.
    void portTakesOnlyANumberFrom1To65535_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("a port") << "3128"
                                << "3128";
        QTest::newRow("letters first") << "abc9"
                                       << "9";
        QTest::newRow("highest") << "65535"
                                 << "65535";
        QTest::newRow("above the highest") << "65536"
                                           << "6553";
        QTest::newRow("zero") << "0"
                              << "";
        QTest::newRow("leading zero") << "080"
                                      << "80";
        QTest::newRow("blank and sign") << " -1"
                                        << "1";
    }

    void portTakesOnlyANumberFrom1To65535() {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        AppHarness app;
        // The switch is turned on first, because the fields are disabled while it is off, as the
        // first test shows for the server field.
        app.proxy->proxyCheckBox()->click();
        auto* port = app.proxy->findChild<QLineEdit*>(QStringLiteral("PortAdvLUEdit"));
        QTest::keyClicks(port, typed);
        QCOMPARE(port->text(), kept);
    }

    void passwordLivesInTheSecretService() {
        if (!expect_keyring()) {
            QSKIP("no Secret Service in this run");
        }
        auto vault = loaded_vault();
        QCOMPARE(vault->state(), ProxyPasswordVault::State::Stored);
        QTemporaryDir dir;
        const QString file = dir.filePath("settings.ini");
        SettingsStore settings(file);
        {
            T_proxyForm form(settings, *vault);
            QVERIFY(!form.findChild<QLabel*>("SessionOnlyLabel")->isVisibleTo(&form));
            field(form, "ServerAdvLUEdit")->setText("proxy.local");
            field(form, "PasswordAdvLUEdit")->setText("s3cret pass");
            form.proxyCheckBox()->click();
            wait_saved(*vault);
        }
        QVERIFY(!stored_keys(file).contains("password"));
        // Passes when the file cannot be opened at all, and otherwise searches the raw bytes, so
        // the password cannot be hiding under some other key.
        QVERIFY(!QFile(file).open(QIODevice::ReadOnly) ||
                !QFile(file).readAll().contains("s3cret"));

        // The next start reads it back from the keyring into the field.
        auto again = loaded_vault();
        QCOMPARE(again->password(), QStringLiteral("s3cret pass"));
        T_proxyForm form(settings, *again);
        form.apply_stored();
        QCOMPARE(field(form, "PasswordAdvLUEdit")->text(), QStringLiteral("s3cret pass"));

        // Clearing the switch removes it from the keyring too.
        form.proxyCheckBox()->click();
        wait_saved(*again);
        // A third vault shows that the keyring no longer holds the password.
        QCOMPARE(loaded_vault()->password(), QString());
    }

    void withoutAStoreThePasswordLastsTheSession() {
        if (expect_keyring()) {
            QSKIP("a Secret Service runs in this run");
        }
        auto vault = loaded_vault();
        QCOMPARE(vault->state(), ProxyPasswordVault::State::SessionOnly);
        QTemporaryDir dir;
        SettingsStore settings(dir.filePath("settings.ini"));
        T_proxyForm form(settings, *vault);
        QVERIFY(form.findChild<QLabel*>("SessionOnlyLabel")->isVisibleTo(&form));
        field(form, "PasswordAdvLUEdit")->setText("only-now");
        form.proxyCheckBox()->click();
        // With no store, the vault keeps the password in memory only.
        QCOMPARE(vault->password(), QStringLiteral("only-now"));
        QVERIFY(!stored_keys(dir.filePath("settings.ini")).contains("password"));
        // A fresh vault, as at the next start, finds nothing.
        QCOMPARE(loaded_vault()->password(), QString());
    }
};

QTEST_MAIN(ProxyFormTest)
#include "ProxyFormTest.moc"
