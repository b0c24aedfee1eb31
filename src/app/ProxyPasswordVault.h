#pragma once

#include <QObject>
#include <QString>

namespace vidmora {

// Keeps the proxy password out of the settings store: in the desktop's credential store
// (the Secret Service, or the system's data protection on Windows) when there is one,
// otherwise in memory for this session only. The password is read once at start-up and
// then served from memory, so loading the settings never waits for the store.
class ProxyPasswordVault : public QObject {
    Q_OBJECT
public:
    enum class State { Unknown, Stored, SessionOnly };

    // useCredentialStore false: never touch the credential store (session only).
    explicit ProxyPasswordVault(bool useCredentialStore, QObject* parent = nullptr);

    // Reads the stored password; `loaded` follows.
    void load();
    QString password() const { return password_; }
    State state() const { return state_; }
    bool busy() const { return pendingJobs_ > 0; }
    // Keeps the password; stores it (or deletes it when empty) in the credential store.
    void store(const QString& password);
    void erase() { store(QString()); }

signals:
    void loaded();
    void stateChanged(vidmora::ProxyPasswordVault::State state);
    // A store or delete has reached the credential store (or failed).
    void saved();

private:
    void setState(State state);
    void jobStarted() { ++pendingJobs_; }

    bool useCredentialStore_;
    State state_ = State::Unknown;
    QString password_;
    int pendingJobs_ = 0;
};

} // namespace vidmora
