/*
 * Stamps each event with the entry's thread_id, applies it to the run's copy, then hands it to the
 * sink.
 */
#include "download/EntryReporter.h"

#include "download/ApplyDownloadEvent.h"

#include <utility>

namespace vidmora {

void EntryReporter::post(DownloadEvent event) {
    event.key = item_.thread_id;
    ApplyDownloadEvent(item_, event);
    sink_.post(std::move(event));
}

} // namespace vidmora
