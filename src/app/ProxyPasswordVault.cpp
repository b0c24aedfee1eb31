/*
 * Keeps the proxy password in memory and mirrors it to the system credential store through
 * QtKeychain read, write and delete jobs. Every job raises pendingJobs_ when it starts and lowers
 * it when it finishes, which is what busy() reports. A job that fails drops the state to
 * SessionOnly, and from then on store only keeps the password in memory. Built without the
 * credential store, the vault starts as SessionOnly, and load and store emit their signals at once
 * without starting any job.
 */
#include "ProxyPasswordVault.h"

#include <qt6keychain/keychain.h>

namespace vidmora {

namespace {
// Every read, write and delete uses this same service and key pair, so they all reach the same
// single entry.
const QString kService = QStringLiteral("Vidmora Video Downloader");
const QString kKey = QStringLiteral("proxy password");
} // namespace

ProxyPasswordVault::ProxyPasswordVault(bool useCredentialStore, QObject* parent)
    : QObject(parent), useCredentialStore_(useCredentialStore) {
    // From construction on, no job is ever created.
    if (!useCredentialStore_) {
        state_ = State::SessionOnly;
    }
}

void ProxyPasswordVault::setState(State state) {
    // stateChanged fires only when the state actually changes.
    if (state_ != state) {
        state_ = state;
        emit stateChanged(state);
    }
}

void ProxyPasswordVault::load() {
    if (!useCredentialStore_) {
        emit loaded();
        return;
    }
    auto* job = new QKeychain::ReadPasswordJob(kService, this);
    job->setKey(kKey);
    // With no plain-text fallback, a store that cannot keep the secret reports an error, and that
    // error leads to SessionOnly.
    job->setInsecureFallback(false);
    jobStarted();
    connect(job, &QKeychain::Job::finished, this, [this, job] {
        --pendingJobs_;
        if (job->error() == QKeychain::NoError) {
            // A password typed while the read was under way is the newer one.
            if (password_.isEmpty()) {
                password_ = job->textData();
            }
            setState(State::Stored);
        } else if (job->error() == QKeychain::EntryNotFound) {
            setState(State::Stored);
        } else {
            setState(State::SessionOnly);
        }
        emit loaded();
    });
    job->start();
}

void ProxyPasswordVault::store(const QString& password) {
    // Compared before password_ is overwritten. An unchanged password, a session-only state or no
    // credential store emits saved at once, with no job.
    const bool changed = password != password_;
    password_ = password;
    if (!useCredentialStore_ || state_ == State::SessionOnly || !changed) {
        emit saved();
        return;
    }
    QKeychain::Job* job = nullptr;
    // An empty password deletes the entry. A delete that finds nothing (EntryNotFound) is not
    // treated as a failure.
    if (password.isEmpty()) {
        job = new QKeychain::DeletePasswordJob(kService, this);
    } else {
        auto* write = new QKeychain::WritePasswordJob(kService, this);
        write->setTextData(password);
        job = write;
    }
    job->setKey(kKey);
    job->setInsecureFallback(false);
    jobStarted();
    connect(job, &QKeychain::Job::finished, this, [this, job] {
        --pendingJobs_;
        const auto error = job->error();
        // Any other error switches to memory only. password_ already holds the new value, so
        // password() still returns it for this session.
        if (error != QKeychain::NoError && error != QKeychain::EntryNotFound) {
            setState(State::SessionOnly);
        }
        emit saved();
    });
    job->start();
}

} // namespace vidmora
