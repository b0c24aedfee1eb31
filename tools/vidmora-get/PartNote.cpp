/*
 * Keeps a small JSON note beside a download's part file so that a later run can pick the part up
 * again. The note's path comes from the file name, shortened by baseOf so that the suffix still
 * fits. readNote parses the note as a list file that must hold exactly one entry. resume copies
 * the part fields into a fresh entry only when link, file name, part name and format agree. keep
 * rewrites the note only when its text changed, discard deletes the named part and the note, and
 * remove deletes the note alone.
 */
#include "PartNote.h"

#include "download/ListFile.h"
#include "download/ReplaceFile.h"
#include "intake/PartName.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

namespace vidmora::get {

namespace {

// Leaves room for ".vidmora.json" within the 255 bytes of a file name.
constexpr std::size_t kLongestBase = 240;

// A note counts as absent when its size cannot be read, when it exceeds kMaxListFileBytes, or when
// its text holds zero or several entries.
std::optional<TItem> readNote(const std::filesystem::path& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    // The size is checked before reading, so an oversized file is never loaded into memory.
    if (error || size > kMaxListFileBytes) {
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ListRead read = ReadListText(text);
    if (read.entries.size() != 1) {
        return std::nullopt;
    }
    return std::move(read.entries.front().item);
}

} // namespace

std::string PartNote::baseOf(const std::string& fileName) {
    if (fileName.size() <= kLongestBase) {
        return fileName;
    }
    std::size_t end = kLongestBase;
    // fileName[end] is the first byte dropped. While it is a UTF-8 continuation byte (top bits
    // 10), the cut moves back. For example, a 3-byte character at bytes 238–240 is dropped whole,
    // giving a 238-byte base.
    while (end > 0 && (static_cast<unsigned char>(fileName[end]) & 0xC0) == 0x80) {
        --end; // not inside a UTF-8 character
    }
    return fileName.substr(0, end);
}

PartNote::PartNote(const std::filesystem::path& folder, const std::string& fileName)
    : folder_(folder), path_(folder / (baseOf(fileName) + ".vidmora.json")), fileName_(fileName) {}

void PartNote::resume(TItem& entry) const {
    const std::optional<TItem> note = readNote(path_);
    // The reader forgets a part whose name is not one of this file's part names.
    if (!note || note->link != entry.link || note->filename != fileName_ ||
        note->filenamet.empty() || note->format != entry.format) {
        return;
    }
    // Only the part's fields are taken. Link, name and format stay the entry's own, since the test
    // above proved them equal.
    entry.filenamet = note->filenamet;
    entry.partialTotal = note->partialTotal;
    entry.partialValidator = note->partialValidator;
    entry.partialMissing = note->partialMissing;
    entry.hlsHeld = note->hlsHeld;
}

void PartNote::discard() const {
    // The part is deleted only when its recorded name is a part name of this file, so a note
    // naming anything else leaves that file alone. The note itself is removed in every case, even
    // when it was unreadable.
    if (const std::optional<TItem> note = readNote(path_);
        note && IsPartNameOf(note->filenamet, fileName_)) {
        std::error_code ignored;
        std::filesystem::remove(folder_ / note->filenamet, ignored);
    }
    remove();
}

void PartNote::keep(const TItem& entry) {
    // An entry with no part name writes nothing, and any earlier note stays as it was.
    if (entry.filenamet.empty()) {
        return;
    }
    KeptEntry kept;
    kept.item = entry;
    // The reader takes only entries of an absolute folder; --save-to may be relative.
    std::error_code ignored;
    kept.item.saveto = std::filesystem::absolute(folder_, ignored).string();
    const std::string text = WriteListText({kept});
    // Repeated events with unchanged state skip the disk. written_ changes only after ReplaceFile
    // returns, so a write that throws is tried again on the next call.
    if (text == written_) {
        return;
    }
    ReplaceFile(path_, text);
    written_ = text;
}

void PartNote::remove() const {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
}

} // namespace vidmora::get
