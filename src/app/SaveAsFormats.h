#pragma once

#include <QStringList>

class QComboBox;

namespace vidmora {

// The items of the Save As list, in the order of the output format indices (OutputFormat).
QStringList save_as_formats();

// Fills the Save As list: the items in order, each with its note as tool tip where the
// result differs from what the label says.
void add_save_as_formats(QComboBox& list);

} // namespace vidmora
