#pragma once

#include <QString>
#include <QStringList>

namespace vidmora {

// The 41 labels of the Download From list by position: "Auto", the primary site, then
// the other services in the site order.
QStringList download_from_labels();

// The primary site's example link, shown under the link field.
QString example_link_text();

// The name of the service with the given service code, for the Info window.
QString service_name(int serviceCode);

} // namespace vidmora
