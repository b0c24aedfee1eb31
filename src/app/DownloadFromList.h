#pragma once

#include <QString>
#include <QStringList>

#include <string>

namespace vidmora {

// The 41 labels of the Download From list by position: "Auto", the primary site, then
// the other services in the site order.
QStringList download_from_labels();

// The primary site's example link, shown under the link field.
QString example_link_text();

// The name of the service with the given service code, for the Info window.
QString service_name(int serviceCode);

// What the Info window's Server field says of an entry: its service's name, or for a
// direct file or an ordinary page, the host of its link.
QString server_text(int serviceCode, const std::string& link);

} // namespace vidmora
