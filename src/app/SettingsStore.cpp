/*
 * Reads and writes named string values through a QSettings that each call opens anew: the INI file
 * given at construction, or the native per-user store under the organisation and application
 * names. A write skips a value already stored with that text, and a delete returns early when the
 * key or the value is missing, so neither of them creates anything. Every write or delete that
 * leaves the store in an error state after sync() throws. Integers are kept as decimal text and
 * parsed back with a fallback.
 */
#include "SettingsStore.h"

#include <stdexcept>

namespace vidmora {

namespace {
// Throws std::runtime_error naming the setting and the store's file whenever the last operation
// left any error status.
void check(const QSettings& settings, const QString& name) {
    if (settings.status() != QSettings::NoError) {
        throw std::runtime_error("Cannot write the setting \"" + name.toStdString() + "\" to " +
                                 settings.fileName().toStdString());
    }
}
} // namespace

SettingsStore::SettingsStore() = default;

SettingsStore::SettingsStore(QString iniFile) : iniFile_(std::move(iniFile)) {}

std::unique_ptr<QSettings> SettingsStore::open() const {
    // An empty iniFile_, as the default constructor leaves it, selects the native store.
    if (!iniFile_.isEmpty()) {
        return std::make_unique<QSettings>(iniFile_, QSettings::IniFormat);
    }
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QString::fromLatin1(kOrganisation),
                                       QString::fromLatin1(kApplication));
}

void SettingsStore::write_reg_string(const QString& name, const QString& text) {
    auto settings = open();
    // A value already stored is not written again: loading re-stores what it read, and
    // a store that cannot be written must not fail every activation of the window.
    const QVariant stored = settings->value(name);
    if (stored.isValid() && stored.toString() == text && key_exists()) {
        return;
    }
    settings->setValue(name, text);
    settings->sync();
    // Checked only after sync(), because the status reflects the write to disk.
    check(*settings, name);
}

void SettingsStore::write_reg_integer(const QString& name, int value) {
    write_reg_string(name, QString::number(value));
}

void SettingsStore::delete_reg(const QString& name) {
    if (!key_exists()) {
        return;
    }
    auto settings = open();
    // A value that is not there is not removed, so no sync and no error check happen for it.
    if (!settings->contains(name)) {
        return;
    }
    settings->remove(name);
    settings->sync();
    check(*settings, name);
}

bool SettingsStore::contains(const QString& name) const {
    return open()->contains(name);
}

QString SettingsStore::read_string(const QString& name, const QString& fallback) const {
    const QVariant value = open()->value(name);
    return value.isValid() ? value.toString() : fallback;
}

int SettingsStore::read_integer(const QString& name, int fallback) const {
    bool ok = false;
    // A missing value reads as an empty string, which fails toInt; " 42 " trims to "42" and gives
    // 42, while "abc" or "" gives `fallback`.
    const int value = read_string(name).trimmed().toInt(&ok);
    return ok ? value : fallback;
}

} // namespace vidmora
