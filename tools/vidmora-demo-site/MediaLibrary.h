#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vidmora::demosite {

struct Segment {
    std::string name; // file name in the playlist, e.g. "seg-0.ts"
    double seconds = 0;
    std::string data;
};

// The real media the site serves: a 4 s, 320x240 test picture with a sine tone, made by
// ffmpeg on the first start into a cache folder (one folder per media version, so a
// changed recipe regenerates) and read into memory.
class MediaLibrary {
public:
    // Generates what is missing under `cacheDir` with the ffmpeg at `ffmpeg`, then loads.
    MediaLibrary(const std::filesystem::path& cacheDir, const std::filesystem::path& ffmpeg);

    const std::string& clip(const std::string& container) const;
    const std::vector<Segment>& tsSegments() const { return ts_; }
    const std::vector<Segment>& fmp4Segments() const { return fmp4_; }
    const std::string& fmp4Init() const { return fmp4Init_; }
    const std::vector<Segment>& longSegments() const { return long_; }

private:
    std::string mp4_;
    std::string flv_;
    std::vector<Segment> ts_;
    std::vector<Segment> fmp4_;
    std::string fmp4Init_;
    std::vector<Segment> long_;
};

} // namespace vidmora::demosite
