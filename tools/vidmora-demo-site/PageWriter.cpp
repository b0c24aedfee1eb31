/*
 * Writes the demo video pages and the site listing. videoPage gets one media address per page
 * quality from mediaAddress and splits each with scriptFor into three variables. Two of them are
 * declared in a script before the player, the expression joining them sits after the flashvars
 * object, and the third is declared in a script after the view count, so no single string literal
 * holds a whole address. mediaDefinitions adds per-quality entries whose videoUrl is empty.
 * listingPage links every catalogue video through pagePath and appends the other site's listing.
 */
#include "PageWriter.h"

#include "OtherPages.h"

namespace vidmora::demosite {

namespace {

// Indexes past the page qualities fall back to "480", so a video without qualities still gets one
// address.
std::string qualityAt(const Video& video, size_t index) {
    return index < video.pageQualities.size() ? video.pageQualities[index] : "480";
}

// ('a', 0) gives "vqa0x".
std::string pieceName(char letter, size_t index) {
    return std::string("vq") + letter + std::to_string(index) + "x";
}

// Splits `address` into three variable declarations and the expression joining them.
struct Script {
    std::string declaredBefore; // declarations placed before the media expressions
    std::string declaredAfter;  // declarations placed after them
    std::string expression;
};

Script scriptFor(const std::string& address, size_t index) {
    const size_t pathStart = address.find('/', address.find("://") + 3);
    const size_t queryStart = address.find('?');
    const size_t tailStart =
        queryStart != std::string::npos ? queryStart : pathStart + (address.size() - pathStart) / 2;
    const std::string head = address.substr(0, pathStart);
    const std::string middle = address.substr(pathStart, tailStart - pathStart);
    const std::string tail = address.substr(tailStart);
    const size_t join = head.size() / 2;
    const std::string a = pieceName('a', index);
    const std::string b = pieceName('b', index);
    const std::string c = pieceName('c', index);
    Script script;
    script.declaredBefore = "var " + a + "=\"" + head.substr(0, join) + "\" + \"" +
                            head.substr(join) + "\";\nvar " + b + "=\"" + middle + "\";\n";
    script.declaredAfter = "var " + c + "=\"" + tail + "\";\n";
    // Joins a + b + c, with comments inside the expression.
    script.expression = "/* part 1+1 */" + a + " + /* path */ " + b + " +/* tail */" + c;
    return script;
}

// HLS videos report "hls", others their container. There is one entry per page quality, so a video
// without qualities gets an empty array.
std::string mediaDefinitions(const Video& video) {
    const std::string format = video.branch == Branch::Hls ? "hls" : video.container;
    std::string list;
    for (const auto& quality : video.pageQualities) {
        if (!list.empty()) {
            list += ",";
        }
        list += "{\"defaultQuality\":false,\"format\":\"" + format +
                "\",\"videoUrl\":\"\",\"quality\":\"" + quality + "\"}";
    }
    return "\"mediaDefinitions\":[" + list + "]";
}

} // namespace

std::string pagePath(const std::string& key) {
    return "/vidmora.com/view_video.php?viewkey=" + key;
}

// HLS videos point at a per-quality master playlist under /hls/KEY/; others point at get_media
// with the key and quality in v and q, and a fixed s value.
std::string mediaAddress(const Video& video, const std::string& root, size_t index) {
    const std::string quality = qualityAt(video, index);
    if (video.branch == Branch::Hls) {
        return root + "/hls/" + video.key + "/master-" + quality + ".m3u8";
    }
    return root + "/video/get_media?s=eyJrIjoiZGVtbyJ9&v=" + video.key + "&q=" + quality;
}

std::string videoPage(const Video& video, const std::string& root) {
    // At least one address, even with no page qualities.
    const size_t count = std::max<size_t>(video.pageQualities.size(), 1);
    std::string before;
    std::string after;
    std::string expressions;
    for (size_t index = 0; index < count; ++index) {
        Script script = scriptFor(mediaAddress(video, root, index), index);
        before += script.declaredBefore;
        after += script.declaredAfter;
        expressions += "var media_" + std::to_string(index) + "=" + script.expression + ";\n";
    }
    std::string page = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    // The NoTitle fault leaves out the <title> element entirely.
    if (video.pageFault != PageFault::NoTitle) {
        page += "<title>" + video.title + "</title>\n";
    }
    // The flashvars variable's name ends in the key's length, so key "abc" gives flashvars_3. The
    // media_N expressions come right after it, ahead of the script declaring the c pieces.
    page += "</head>\n<body>\n<script type=\"text/javascript\">\n" + before + "</script>\n" +
            "<div id=\"player\"></div>\n<script type=\"text/javascript\">\n" + "var flashvars_" +
            std::to_string(video.key.size()) + " = {\"autoplay\":false," + mediaDefinitions(video) +
            ",\"nextVideo\":{}};\n" + expressions + "</script>\n";
    // The view count appears only when the video has one.
    if (!video.views.empty()) {
        page += "<div class=\"video-info\"><span class=\"count\">" + video.views +
                "</span> views</div>\n";
    }
    page += "<script type=\"text/javascript\">\n" + after + "</script>\n" +
            "<p><a href=\"/\">More videos</a></p>\n</body>\n</html>\n";
    return page;
}

// Each catalogue key and description is inserted unescaped into a link to its page.
std::string listingPage() {
    std::string page = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<title>Demo videos - vidmora.com</title>\n</head>\n<body>\n<ul>\n";
    for (const auto& video : catalogue()) {
        page += "<li><a href=\"" + pagePath(video.key) + "\">" + video.key + "</a> " + video.about +
                "</li>\n";
    }
    return page + "</ul>\n" + otherPagesListing() + "</body>\n</html>\n";
}

} // namespace vidmora::demosite
