#pragma once

#include <QStringList>

namespace vidmora {

// The eleven items of the Save As list, in the order of the output format indices.
QStringList save_as_formats();

} // namespace vidmora
