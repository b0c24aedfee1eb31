#include "DownloadFromList.h"

#include "intake/LinkIntake.h"
#include "intake/RecognitionTable.h"
#include "intake/SiteTable.h"

namespace vidmora {

QStringList download_from_labels() {
    QStringList labels;
    for (const std::string& label : DownloadFromLabels()) {
        labels << QString::fromStdString(label);
    }
    return labels;
}

QString example_link_text() {
    return QString::fromStdString(ExampleLink());
}

QString service_name(int serviceCode) {
    for (const RecognitionTest& test : RecognitionTests()) {
        if (test.serviceCode == serviceCode) {
            return QString::fromStdString(test.service);
        }
    }
    return QString::number(serviceCode);
}

} // namespace vidmora
