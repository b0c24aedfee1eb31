#pragma once

#include "intake/TItem.h"

#include <QColor>
#include <QString>

namespace vidmora {

// How a row of the download list looks: one state per way an entry can stand, each with
// a colour of its own for the Progress bar.
enum class RowState : int {
    Waiting,          // ready and never started
    Queued,           // waits for a free place among the runs
    Downloading,      // the body arrives
    Retrying,         // an attempt failed; the run waits before the next
    Stalled,          // downloading, but no byte came for a while
    Converting,       // the transfer is whole and the converter works on it
    Stopped,          // the user stopped it; Start continues
    Failed,           // the last run ended with a failure
    Done,             // the file is there, converted when asked
    DoneNotConverted, // the download is there, but its conversion did not happen
};

// What the row shows besides the entry itself: its Progress text and whether its run has
// been silent for a while.
struct RowFacts {
    QString progressText;
    bool stalled = false;
    bool queued = false; // it waits in the queue for a free place
};

// The state of `item`'s row.
RowState row_state(const TItem& item, const RowFacts& facts);

// The bar colour of a state; mid tones that stand out on a light and a dark list alike.
QColor row_state_colour(RowState state);

// The share of the bar filled, 0 to 100, for a row in `state` showing `progressText`.
int row_state_fill(RowState state, const QString& progressText);

} // namespace vidmora
