#pragma once

namespace vidmora {

// The columns of the main window's download list, in their order on screen.
enum ListColumn : int {
    kVideoColumn,    // the entry's title
    kSizeColumn,     // its size, or the bytes so far while it downloads
    kProgressColumn, // the share done, or "Failed", on a bar in the colour of the row's state
    kListColumnCount,
};

// Their widths in pixels at the start-up size; the Video column then takes any room the
// window gains, and the Size column widens to fit its longest text.
constexpr int kListColumnWidths[kListColumnCount] = {335, 70, 70};

} // namespace vidmora
