#pragma once

#include <QSettings>
#include <QString>

#include <memory>

namespace vidmora {

// The user's settings under the program's own key ("Quorvane" / "Vidmora Video
// Downloader"). Every value is a string, integers as decimal text. Each call opens the
// store, does one operation and closes it again, so every change is on disk at once.
// Deleting never creates the key; reading never creates it either.
class SettingsStore {
public:
    // The user's own store (the registry on Windows, a settings file elsewhere).
    SettingsStore();
    // A store in the given settings file; tests use one in a temporary folder.
    explicit SettingsStore(QString iniFile);

    void write_reg_string(const QString& name, const QString& text);
    void write_reg_integer(const QString& name, int value);
    // Deletes the value when present; a missing key or value changes nothing.
    void delete_reg(const QString& name);

    // The folder for the program's own files beside the settings (the kept download list).
    QString folder() const;

    // True once anything was ever written.
    bool key_exists() const;
    bool contains(const QString& name) const;
    QString read_string(const QString& name, const QString& fallback = {}) const;
    // The value as an integer; `fallback` when missing or not a number.
    int read_integer(const QString& name, int fallback) const;

private:
    std::unique_ptr<QSettings> open() const;

    // Where the settings of the program live, under the user's own part of the system's
    // settings store.
    static constexpr const char* kOrganisation = "Quorvane";
    static constexpr const char* kApplication = "Vidmora Video Downloader";

    QString iniFile_;
};

} // namespace vidmora
