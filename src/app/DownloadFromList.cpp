#include "DownloadFromList.h"

namespace vidmora {

// PLACEHOLDER until the site table of src/intake is on main: positions carry their site
// index only, so the list has its final length and order of numbering.
QStringList download_from_labels() {
    static const int order[] = {1,  34, 2,  3,  4,  7,  6,  35, 8,  29, 10, 11, 28, 13,
                                14, 30, 31, 32, 33, 16, 17, 18, 19, 20, 21, 22, 23, 24,
                                25, 26, 27, 12, 9,  15, 5,  36, 37, 38, 39, 40};
    QStringList labels{QStringLiteral("Auto"), QStringLiteral("site 14")};
    for (int index : order) {
        if (index != 14) {
            labels << QStringLiteral("site %1").arg(index);
        }
    }
    return labels;
}

QString example_link_text() {
    return QStringLiteral("http://www.vidmora.com/view_video.php?viewkey=0123456789abcdef0123");
}

QString service_name(int serviceCode) {
    return QString::number(serviceCode);
}

} // namespace vidmora
