#pragma once

namespace vidmora {

// The columns of the main window's download list, in their order on screen.
enum ListColumn : int {
    kVideoColumn,    // the entry's title
    kSizeColumn,     // its size, or the bytes so far while it downloads
    kProgressColumn, // the share done, or "Failed"
    kListColumnCount,
};

// Their widths in pixels.
constexpr int kListColumnWidths[kListColumnCount] = {335, 70, 70};

} // namespace vidmora
