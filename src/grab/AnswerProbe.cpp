/*
 * Probes an address with one GET: a begin-of-body handler reads the headers and, when they mark a
 * media file, throws to cut the transfer before any body arrives; anything else is read up to the
 * cap. A guard removes the handler on every exit.
 */
#include "grab/AnswerProbe.h"

#include "grab/MediaAnswer.h"

namespace vidmora {
namespace {

// Thrown from the begin-of-body event to end the transfer of a media file there.
struct MediaFileFound {};

} // namespace

ProbedAnswer ProbeAnswer(HttpClient& client, const std::string& address,
                         const HttpClient::BodyCap& cap) {
    ProbedAnswer answer;
    client.onWorkBegin = [&](std::int64_t announced) {
        answer.length = announced;
        answer.contentType = client.responseHeader("Content-Type");
        answer.dispositionName = DispositionFileName(client.responseHeader("Content-Disposition"));
        if (IsMediaAnswer(answer.contentType, address, answer.dispositionName)) {
            answer.media = true;
            throw MediaFileFound{};
        }
    };
    struct ForgetHandler {
        HttpClient& client;
        ~ForgetHandler() { client.onWorkBegin = nullptr; }
    } forget{client};
    try {
        answer.body = client.get(address, cap);
    } catch (const MediaFileFound&) {
    }
    answer.finalAddress = client.effectiveUrl();
    return answer;
}

} // namespace vidmora
