/*
 * Copies each field the event carries onto the entry, and reports the row texts and which parts of
 * the row need refreshing.
 */
#include "download/ApplyDownloadEvent.h"

namespace vidmora {

DownloadRowChange ApplyDownloadEvent(TItem& entry, const DownloadEvent& event) {
    DownloadRowChange row;
    row.sizeText = event.sizeText;
    row.progressText = event.progressText;
    if (event.status) {
        entry.status = *event.status;
    }
    if (event.filename) {
        entry.filename = *event.filename;
    }
    if (event.filenamet) {
        entry.filenamet = *event.filenamet;
    }
    if (event.partial) {
        entry.partialTotal = event.partial->first;
        entry.partialValidator = event.partial->second;
    }
    if (event.missing) {
        entry.partialMissing = *event.missing;
    }
    if (event.hlsHeld) {
        entry.hlsHeld = *event.hlsHeld;
    }
    if (event.error) {
        entry.error = *event.error;
        row.errorChanged = true;
    }
    // Either flag settles converting, and finished always clears it: converting=true with
    // finished=true gives false.
    if (event.converting || event.finished) {
        entry.converting = event.converting && !event.finished;
    }
    // A finished run with an error on record that is not done returns to Ready and shows "Failed",
    // overriding any progress text the event carried.
    if (event.finished && !entry.error.empty() && entry.status != kStatusDone) {
        entry.status = kStatusReady;
        row.progressText = kFailedProgressText;
    }
    // Command buttons are recomputed on request, at the end of a run, or whenever the status
    // changes.
    row.commandsChanged = event.enableButtons || event.finished || event.status.has_value();
    return row;
}

} // namespace vidmora
