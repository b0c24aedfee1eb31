#pragma once

#include "intake/TItem.h"

#include <filesystem>
#include <string>

namespace vidmora::get {

// The note a run leaves beside the part of its file ("<file>.vidmora.json" in the save
// folder): the link and what the part holds, so that a later run of the same link after a
// kill, a Ctrl-C or a failure continues the part instead of starting again.
class PartNote {
public:
    PartNote(const std::filesystem::path& folder, const std::string& fileName);

    // The start of the note's and the lock's names for `fileName`: the name itself, cut (at a
    // character boundary) where the suffixes would make it longer than a name may be.
    static std::string baseOf(const std::string& fileName);

    // Takes the kept part of the note into `entry` when the note is of the same link and
    // file and names a part of that file; otherwise leaves `entry` as it is.
    void resume(TItem& entry) const;
    // Deletes the part that the note names (only ever a part name of the file) and the note.
    void discard() const;
    // Writes what `entry` holds of its part now, when that changed since the last write.
    void keep(const TItem& entry);
    // The run is done: the note has nothing left to say.
    void remove() const;

private:
    std::filesystem::path folder_;
    std::filesystem::path path_;
    std::string fileName_;
    std::string written_;
};

} // namespace vidmora::get
