#pragma once

#include <QStringList>

namespace vidmora {

// The items of the Save As list, in the order of the output format indices (OutputFormat).
QStringList save_as_formats();

} // namespace vidmora
