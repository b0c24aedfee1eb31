/*
 * Builds the proxy settings window and keeps its edits, the stored settings and the credential
 * store in step. The constructor lays out a bold switch and four labelled edits on one panel, plus
 * a note shown only while the vault keeps the password for this session only; showVaultState sizes
 * the window around that note. Clicking the switch writes or deletes the server, port and user
 * name and stores or erases the password. apply_stored fills the edits and then runs that same
 * handler, so loading rewrites what it read.
 */
#include "T_proxyForm.h"

#include "ProxyPasswordVault.h"
#include "SettingsStore.h"
#include "SlotGuard.h"

#include <QCheckBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace vidmora {

namespace {
// The window's size without the note; the note's height is added only while it shows.
constexpr int kWidth = 248;
constexpr int kHeight = 136;
constexpr int kNoteHeight = 34;
} // namespace

T_proxyForm::T_proxyForm(SettingsStore& settings, ProxyPasswordVault& vault, QWidget* parent)
    : QWidget(parent, Qt::Window), settings_(settings), vault_(vault) {
    setObjectName(QStringLiteral("_proxyForm"));
    setWindowTitle(QStringLiteral("_proxyForm"));
    panel_ = new QFrame(this);
    panel_->setObjectName(QStringLiteral("Panel1"));
    panel_->setGeometry(0, 0, kWidth, kHeight + kNoteHeight);

    proxyCheckBox_ = new QCheckBox(QStringLiteral("Use HTTP proxy"), panel_);
    proxyCheckBox_->setObjectName(QStringLiteral("ProxyCheckBox"));
    QFont bold = proxyCheckBox_->font();
    bold.setBold(true);
    proxyCheckBox_->setFont(bold);
    proxyCheckBox_->setGeometry(8, 6, 230, 20);

    server_ = addField(QStringLiteral("ServerAdvLUEdit"), QStringLiteral("Server"), 32);
    // The port pattern starts with an empty alternative, so a blank port field is also accepted.
    port_ = addField(QStringLiteral("PortAdvLUEdit"), QStringLiteral("Port"), 57);
    // A port is a number from 1 to 65535; nothing else can be typed.
    port_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("|[1-9][0-9]{0,3}|[1-5][0-9]{4}|6[0-4][0-9]{3}|65[0-4]["
                                          "0-9]{2}|655[0-2][0-9]|6553[0-5]")),
        port_));
    username_ = addField(QStringLiteral("UsernameAdvLUEdit"), QStringLiteral("Username"), 82);
    password_ = addField(QStringLiteral("PasswordAdvLUEdit"), QStringLiteral("Password"), 107);
    password_->setEchoMode(QLineEdit::Password);

    sessionOnlyNote_ =
        new QLabel(QStringLiteral("No credential store is available: the password is kept for this "
                                  "session only."),
                   panel_);
    sessionOnlyNote_->setObjectName(QStringLiteral("SessionOnlyLabel"));
    sessionOnlyNote_->setWordWrap(true);
    // Placed just below the fields; the panel was made tall enough for it, and showVaultState
    // decides whether the window grows to reveal it.
    sessionOnlyNote_->setGeometry(8, kHeight - 2, kWidth - 16, kNoteHeight);

    // Once a presenter is set, errors of the handler are shown through it; before that the handler
    // runs unguarded.
    connect(proxyCheckBox_, &QCheckBox::clicked, this, [this] {
        if (presenter_ != nullptr) {
            run_guarded(*presenter_, [this] { ProxyCheckBoxClick(); });
        } else {
            ProxyCheckBoxClick();
        }
    });
    connect(&vault_, &ProxyPasswordVault::stateChanged, this, &T_proxyForm::showVaultState);
    // Fills the password only into an empty edit, so a typed or already restored password is not
    // overwritten by a late load.
    connect(&vault_, &ProxyPasswordVault::loaded, this, [this] {
        if (password_->text().isEmpty()) {
            password_->setText(vault_.password());
        }
    });
    showVaultState();
}

QLineEdit* T_proxyForm::addField(const QString& name, const QString& caption, int top) {
    auto* label = new QLabel(caption, panel_);
    label->setGeometry(8, top + 2, 70, 20);
    auto* edit = new QLineEdit(panel_);
    edit->setObjectName(name);
    edit->setGeometry(80, top, 160, 22);
    // The buddy lets the label's access key move focus into its edit.
    label->setBuddy(edit);
    return edit;
}

void T_proxyForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void T_proxyForm::showVaultState() {
    const bool sessionOnly = vault_.state() == ProxyPasswordVault::State::SessionOnly;
    sessionOnlyNote_->setVisible(sessionOnly);
    // For example, in session-only state the window is 248 by 170; otherwise 248 by 136.
    setFixedSize(kWidth, sessionOnly ? kHeight + kNoteHeight : kHeight);
}

void T_proxyForm::ProxyCheckBoxClick() {
    const bool ticked = proxyCheckBox_->isChecked();
    for (QLineEdit* edit : {server_, port_, username_, password_}) {
        edit->setEnabled(ticked);
    }
    // A clear-text password left by an older version never stays in the settings.
    settings_.delete_reg(QStringLiteral("password"));
    // Unticking leaves the edits' texts in place; only the stored copies and the vault's password
    // go.
    if (!ticked) {
        for (const char* name : {"proxy", "server", "port", "username"}) {
            settings_.delete_reg(QString::fromLatin1(name));
        }
        vault_.erase();
        return;
    }
    // Each tick writes the edits' current texts, so later changes to them are stored only by
    // another click.
    settings_.write_reg_integer(QStringLiteral("proxy"), 1);
    settings_.write_reg_string(QStringLiteral("server"), server_->text());
    settings_.write_reg_string(QStringLiteral("port"), port_->text());
    settings_.write_reg_string(QStringLiteral("username"), username_->text());
    vault_.store(password_->text());
}

void T_proxyForm::apply_stored() {
    // With no stored switch (or 0), nothing is touched and the window keeps whatever it shows.
    if (settings_.read_integer(QStringLiteral("proxy"), 0) <= 0) {
        return;
    }
    proxyCheckBox_->setChecked(true);
    const std::pair<const char*, QLineEdit*> fields[] = {
        {"server", server_}, {"port", port_}, {"username", username_}};
    for (const auto& [name, edit] : fields) {
        const QString text = settings_.read_string(QString::fromLatin1(name));
        if (!text.isEmpty()) {
            edit->setText(text);
        }
    }
    const QString legacyPassword = settings_.read_string(QStringLiteral("password"));
    // A leftover clear-text password wins over the vault's; the handler below then stores it in
    // the vault and deletes it from the settings.
    const QString password = legacyPassword.isEmpty() ? vault_.password() : legacyPassword;
    if (!password.isEmpty()) {
        password_->setText(password);
    }
    ProxyCheckBoxClick();
}

ProxySettings T_proxyForm::proxy_settings() const {
    ProxySettings proxy;
    // The texts are returned even when the switch is off; enabled tells the clients whether to use
    // them.
    proxy.enabled = proxyCheckBox_->isChecked();
    proxy.server = server_->text().toStdString();
    proxy.port = port_->text().toStdString();
    proxy.username = username_->text().toStdString();
    proxy.password = password_->text().toStdString();
    return proxy;
}

} // namespace vidmora
