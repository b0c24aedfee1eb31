#include "grab/TVidmoraGrabThread.h"

#include "download/set_proxy.h"
#include "grab/GrabDone.h"
#include "grab/HlsVariants.h"
#include "grab/PageReader.h"
#include "intake/DecodeName.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

namespace vidmora {
namespace {

// A failure that ends the reading of the page: the entry is dropped.
class ParseFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string upper(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return result;
}

// Removes every occurrence of `piece`, in any letter case.
std::string eraseAnyCase(const std::string& text, std::string_view piece) {
    const std::string haystack = upper(text);
    const std::string needle = upper(piece);
    std::string result;
    std::size_t pos = 0;
    for (std::size_t hit; (hit = haystack.find(needle, pos)) != std::string::npos;) {
        result.append(text, pos, hit - pos);
        pos = hit + needle.size();
    }
    result.append(text, pos, std::string::npos);
    return result;
}

std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
    std::string result;
    std::size_t pos = 0;
    for (std::size_t hit; (hit = text.find(from, pos)) != std::string::npos;) {
        result.append(text, pos, hit - pos);
        result.append(to);
        pos = hit + from.size();
    }
    result.append(text, pos, std::string::npos);
    return result;
}

// The "quality" member read as a whole number, from a string or a number.
long long wholeNumber(const nlohmann::json& value) {
    if (value.is_number_integer()) {
        return value.get<long long>();
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) {
            return static_cast<long long>(d);
        }
        throw ParseFailure("quality is not a whole number");
    }
    if (value.is_string()) {
        const std::string text = value.get<std::string>();
        std::size_t i = 0;
        while (i < text.size() && text[i] == ' ') {
            ++i;
        }
        bool negative = false;
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
            negative = text[i] == '-';
            ++i;
        }
        if (i == text.size()) {
            throw ParseFailure("quality is not a whole number");
        }
        long long number = 0;
        for (; i < text.size(); ++i) {
            if (!std::isdigit(static_cast<unsigned char>(text[i])) ||
                number > std::numeric_limits<int>::max()) {
                throw ParseFailure("quality is not a whole number");
            }
            number = number * 10 + (text[i] - '0');
        }
        return negative ? -number : number;
    }
    throw ParseFailure("quality is neither a string nor a number");
}

// The first variant of a master playlist fetched from `address`; none when it has none.
std::optional<std::string> FirstVariant(const std::string& playlist, const std::string& address) {
    const std::string variants = StreamVariants(playlist, UrlBase(address));
    if (variants.empty()) {
        return std::nullopt;
    }
    return variants.substr(0, variants.find("\r\n"));
}

} // namespace

TVidmoraGrabThread::TVidmoraGrabThread(TItem entry, GrabOptions options, GrabReporter& reporter)
    : entry_(std::move(entry)), options_(std::move(options)), reporter_(reporter) {}

TVidmoraGrabThread::~TVidmoraGrabThread() {
    Abort();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void TVidmoraGrabThread::Start() {
    thread_ = std::jthread([this] { Execute(); });
}

void TVidmoraGrabThread::Terminate() {
    terminated_.store(true, std::memory_order_release);
}

void TVidmoraGrabThread::Abort() {
    Terminate();
    stop_.request_stop();
}

void TVidmoraGrabThread::Execute() {
    run();
    finished_.store(true, std::memory_order_release);
    GrabDone.store(true, std::memory_order_release);
    if (onFinished) {
        onFinished();
    }
}

void TVidmoraGrabThread::report(const std::string& text) {
    if (!stop_.stop_requested()) {
        reporter_.showError("Error", text);
    }
}

void TVidmoraGrabThread::newClient(HttpClient& client) {
    set_proxy(client, options_.proxy);
    client.setStopToken(stop_.get_token());
    if (!options_.caFile.empty()) {
        client.setCaFile(options_.caFile);
    }
}

std::string TVidmoraGrabThread::getOrReport(HttpClient& client, const std::string& url,
                                            const char* code) {
    try {
        if (url.empty()) {
            throw HttpError("No address to request");
        }
        return client.get(url);
    } catch (const HttpError& error) {
        report(std::string(error.what()) + "\r\n" + code);
        Terminate();
        return {};
    }
}

void TVidmoraGrabThread::run() {
    link_ = Trimmed(entry_.link);
    std::string page;
    try {
        HttpClient client1;
        newClient(client1);
        page = getOrReport(client1, link_, "Error22");

        entry_.title = _decode_name(TextBetween(page, "<title>", "</title>"));
        entry_.title = eraseAnyCase(entry_.title, kTitleSuffix);

        const std::vector<std::string> qualities = QualityList(page);
        const std::string mediaAddress = MediaAddress(page, StandardIndex(qualities));

        client1.setUserAgent(kMediaUserAgent);
        client1.setReferer(link_);
        const std::string mediaResponse = getOrReport(client1, mediaAddress, "Error3");

        if (mediaAddress.find("/video/get_media") != std::string::npos) {
            jsonBranch(mediaResponse);
        } else {
            hlsBranch(page, qualities, mediaAddress, mediaResponse);
        }

        if (!Terminated()) {
            entry_.favorited.clear();
            entry_.views = TextBetween(page, "<span class=\"count\">", "</");
        }
    } catch (const std::exception&) {
        // Anything unreadable in the page or the media response: the entry is dropped.
        entry_.title.clear();
    }

    if (entry_.title.empty()) {
        report(kServerErrorText);
        Terminate();
    }
    if (!Terminated()) {
        entry_.Length = "unknown";
    }
}

void TVidmoraGrabThread::hlsBranch(const std::string& page,
                                   const std::vector<std::string>& qualities,
                                   const std::string& mediaAddress,
                                   const std::string& mediaResponse) {
    if (const auto variant = FirstVariant(mediaResponse, mediaAddress)) {
        entry_.url = *variant;
        entry_.size = kSizePlaylist;
    }

    const int hqIndex = HighQualityIndex(qualities);
    if (hqIndex < 0) {
        return;
    }
    const std::string hqAddress = MediaAddress(page, hqIndex);
    HttpClient client2;
    newClient(client2);
    client2.setUserAgent(kHqMediaUserAgent);
    client2.setReferer(link_);
    const std::string hqResponse = getOrReport(client2, hqAddress, "Error3");
    if (const auto variant = FirstVariant(hqResponse, hqAddress)) {
        entry_.url_hq = *variant;
        entry_.size_hq = kSizePlaylist;
    }
}

void TVidmoraGrabThread::jsonBranch(const std::string& mediaResponse) {
    const nlohmann::json files = nlohmann::json::parse(mediaResponse);
    if (!files.is_array()) {
        throw ParseFailure("the media list is not an array");
    }
    for (const nlohmann::json& file : files) {
        if (!file.is_object() || !file.contains("videoUrl") || !file.contains("quality")) {
            throw ParseFailure("a media list element lacks videoUrl or quality");
        }
        const std::string address = replaceAll(file.at("videoUrl").get<std::string>(), "\\/", "/");
        const long long quality = wholeNumber(file.at("quality"));
        if (quality <= 480) {
            entry_.url = address;
        }
        if (quality >= 720) {
            entry_.url_hq = address;
        }
    }

    {
        HttpClient client3;
        newClient(client3);
        client3.setUserAgent(kSizeUserAgent);
        try {
            if (entry_.url.empty()) {
                throw HttpError("No address to request");
            }
            entry_.size = client3.head(entry_.url);
        } catch (const HttpError& error) {
            report(std::string(error.what()) + "\r\n" + "Error2");
            Terminate();
        }
    }

    if (!entry_.url_hq.empty()) {
        HttpClient client4;
        newClient(client4);
        client4.setUserAgent(kHqSizeUserAgent);
        try {
            entry_.size_hq = client4.head(entry_.url_hq);
        } catch (const HttpError&) {
            entry_.url_hq.clear();
        }
    }
}

} // namespace vidmora
