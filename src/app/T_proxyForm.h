#pragma once

#include "net/HttpClient.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QFrame;

namespace vidmora {

class MessagePresenter;
class ProxyPasswordVault;
class SettingsStore;

// The proxy settings window: a "Use HTTP proxy" switch, server, port, user name and
// password. The switch stores the values at once; the password goes to the credential
// store, never into the settings.
class T_proxyForm : public QWidget {
    Q_OBJECT
public:
    T_proxyForm(SettingsStore& settings, ProxyPasswordVault& vault, QWidget* parent = nullptr);

    // The switch's click: enables or disables the edits and stores or deletes the values.
    void ProxyCheckBoxClick();
    // Loading at the main window's activation: with "proxy" > 0 stored, ticks the switch,
    // fills the edits from the non-empty stored texts and runs the switch's handler.
    void apply_stored();
    // The values as the HTTP clients take them.
    ProxySettings proxy_settings() const;

    QCheckBox* proxyCheckBox() const { return proxyCheckBox_; }
    // Where the errors of the window's handlers are shown (the main window's queue).
    void set_presenter(MessagePresenter& presenter) { presenter_ = &presenter; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showVaultState();
    QLineEdit* addField(const QString& name, const QString& caption, int top);

    SettingsStore& settings_;
    ProxyPasswordVault& vault_;
    MessagePresenter* presenter_ = nullptr;
    QFrame* panel_;
    QCheckBox* proxyCheckBox_;
    QLineEdit* server_;
    QLineEdit* port_;
    QLineEdit* username_;
    QLineEdit* password_;
    QLabel* sessionOnlyNote_;
};

} // namespace vidmora
