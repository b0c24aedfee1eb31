/*
 * Reads and writes the download limits in the settings store. "No limit at once" is mapped to a
 * stored -1, and values equal to their defaults are left out of the store.
 */
#include "DownloadLimits.h"

#include "SettingsStore.h"

namespace vidmora {

namespace {
const QString kQueue = QStringLiteral("queue");
const QString kSpeedLimit = QStringLiteral("speedlimit");
constexpr int kNoLimitStored = -1; // "queue" when no limit is wanted: 0 reads as missing
} // namespace

DownloadLimits DownloadLimits::read(const SettingsStore& settings) {
    DownloadLimits limits;
    // Any other value out of range, such as 0 or 17, leaves the default of 3.
    const int atOnce = settings.read_integer(kQueue, kDefaultAtOnce);
    if (atOnce == kNoLimitStored) {
        limits.atOnce = 0;
    } else if (atOnce >= 1 && atOnce <= kMostAtOnce) {
        limits.atOnce = atOnce;
    }
    const int rate = settings.read_integer(kSpeedLimit, 0);
    // A rate of 0, a negative rate or one above kMostKilobytesPerSecond keeps 0, which means no
    // limit.
    if (rate > 0 && rate <= kMostKilobytesPerSecond) {
        limits.kilobytesPerSecond = rate;
    }
    return limits;
}

void DownloadLimits::write(SettingsStore& settings) const {
    if (atOnce == kDefaultAtOnce) {
        settings.delete_reg(kQueue);
    } else {
        settings.write_reg_integer(kQueue, atOnce == 0 ? kNoLimitStored : atOnce);
    }
    if (kilobytesPerSecond == 0) {
        settings.delete_reg(kSpeedLimit);
    } else {
        settings.write_reg_integer(kSpeedLimit, kilobytesPerSecond);
    }
}

QString DownloadLimits::rateText(int kilobytesPerSecond) {
    if (kilobytesPerSecond <= 0) {
        return QStringLiteral("No limit");
    }
    if (kilobytesPerSecond < 1024) {
        return QStringLiteral("%1 KB/s").arg(kilobytesPerSecond);
    }
    // Four significant digits: 2560 gives "2.5 MB/s" and 1100 gives "1.074 MB/s".
    return QStringLiteral("%1 MB/s").arg(kilobytesPerSecond / 1024.0, 0, 'g', 4);
}

} // namespace vidmora
