#pragma once

#include <QString>

namespace vidmora {

class SettingsStore;

// How many downloads may run at once and how fast the program as a whole may receive, as
// the user set them (values "queue" and "speedlimit" of the settings store).
struct DownloadLimits {
    static constexpr int kDefaultAtOnce = 3;
    static constexpr int kMostAtOnce = 16;
    // The largest speed limit one can set, in KB/s (about 1 GB/s).
    static constexpr int kMostKilobytesPerSecond = 1024 * 1024;

    int atOnce = kDefaultAtOnce; // 1 to kMostAtOnce, 0: no limit
    int kilobytesPerSecond = 0;  // 0: no limit

    // Reads the stored limits; values out of range count as missing.
    static DownloadLimits read(const SettingsStore& settings);
    // Stores the limits; a value equal to its default is deleted rather than stored.
    void write(SettingsStore& settings) const;
    // "No limit", "512 KB/s", "2.5 MB/s".
    static QString rateText(int kilobytesPerSecond);
};

} // namespace vidmora
