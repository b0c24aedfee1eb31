/*
 * Converts the core's site and service tables into the Qt strings the windows show.
 */
#include "DownloadFromList.h"

#include "intake/LinkIntake.h"
#include "intake/RecognitionTable.h"
#include "intake/ServiceCode.h"
#include "intake/SiteTable.h"
#include "intake/WebAddress.h"
#include "text/ShowableText.h"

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
    // The first recognition test with this code gives the name; a code no test has comes back as
    // its digits.
    for (const RecognitionTest& test : RecognitionTests()) {
        if (test.serviceCode == serviceCode) {
            return QString::fromStdString(test.service);
        }
    }
    return QString::number(serviceCode);
}

QString server_text(int serviceCode, const std::string& link) {
    // For pages of no known service, the host of the link is shown instead of a name.
    if (serviceCode == kOtherPageServiceCode) {
        return QString::fromStdString(ShowableText(AddressHost(link)));
    }
    return service_name(serviceCode);
}

} // namespace vidmora
