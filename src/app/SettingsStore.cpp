#include "SettingsStore.h"

#include <QFileInfo>

#include <stdexcept>

namespace vidmora {

namespace {
const QString kOrganisation = QStringLiteral("Quorvane");
const QString kApplication = QStringLiteral("Vidmora Video Downloader");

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
    if (!iniFile_.isEmpty()) {
        return std::make_unique<QSettings>(iniFile_, QSettings::IniFormat);
    }
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, kOrganisation,
                                       kApplication);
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
    if (!settings->contains(name)) {
        return;
    }
    settings->remove(name);
    settings->sync();
    check(*settings, name);
}

bool SettingsStore::key_exists() const {
#ifdef Q_OS_WIN
    if (iniFile_.isEmpty()) {
        QSettings parent(QStringLiteral("HKEY_CURRENT_USER\\Software\\") + kOrganisation,
                         QSettings::NativeFormat);
        return parent.childGroups().contains(kApplication);
    }
#endif
    return QFileInfo::exists(open()->fileName());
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
    const int value = read_string(name).trimmed().toInt(&ok);
    return ok ? value : fallback;
}

} // namespace vidmora
