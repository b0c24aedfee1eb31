#include "intake/LinkIntake.h"

#include "intake/AsciiCase.h"
#include "intake/KnownDomains.h"
#include "intake/RecognitionTable.h"
#include "intake/ServiceCode.h"
#include "intake/WebAddress.h"
#include "text/Trim.h"

#include <algorithm>

namespace vidmora {
namespace {

// True when `host` is one of the known services' domains or below one, also where the
// link escapes that service's own test (a domain it looks for only after a dot, say):
// a service's link is never read as an ordinary page.
bool IsServiceHost(const std::string& host) {
    for (const RecognitionTest& test : RecognitionTests()) {
        for (std::string_view domain : test.domains) {
            while (domain.starts_with('.')) {
                domain.remove_prefix(1);
            }
            const std::string lower = ToLowerAscii(domain);
            if (lower.ends_with('.')) {
                // A stem for every country domain of the service.
                if (host.starts_with(lower) || host.find("." + lower) != std::string::npos) {
                    return true;
                }
            } else if (host == lower || host.ends_with("." + lower)) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

std::string ExampleLink() {
    std::string link = "http://www.";
    link += domains::kVidmora;
    link += "/view_video.php?viewkey=";
    link += kExampleVideoKey;
    return link;
}

std::string InvalidLinkMessage() {
    return "Invalid link. Example: " + ExampleLink();
}

std::string NormaliseLink(std::string_view fieldText) {
    return TrimLowCodes(fieldText);
}

IntakeDecision DecideLink(std::string_view fieldText,
                          const std::vector<std::string>& linksAlreadyInList) {
    IntakeDecision decision;
    decision.linkText = NormaliseLink(fieldText);
    const std::string& link = decision.linkText;

    bool recognised = false;
    bool claimed = false; // some test's domain condition held
    for (const RecognitionTest& test : RecognitionTests()) {
        switch (Judge(test, link)) {
        case TestVerdict::Accepted:
            recognised = true;
            claimed = true;
            decision.serviceCode = test.serviceCode;
            break;
        case TestVerdict::Invalid:
            claimed = true;
            decision.messages.push_back(InvalidLinkMessage());
            break;
        case TestVerdict::NotItsDomain:
            break;
        }
    }

    // A web address that no service claims is read as a direct file or an ordinary page.
    if (!claimed && IsWebAddress(link) && !IsServiceHost(AddressHost(link))) {
        recognised = true;
        decision.serviceCode = kOtherPageServiceCode;
    }

    if (!recognised) {
        decision.refusal = IntakeRefusal::NotRecognised;
    } else if (std::ranges::find(linksAlreadyInList, link) != linksAlreadyInList.end()) {
        decision.refusal = IntakeRefusal::Duplicate;
    } else if (decision.serviceCode != kPrimaryServiceCode &&
               decision.serviceCode != kOtherPageServiceCode) {
        decision.refusal = IntakeRefusal::OtherService;
    } else {
        decision.refusal = IntakeRefusal::None;
    }
    decision.accepted = decision.refusal == IntakeRefusal::None;
    if (!decision.accepted) {
        decision.messages.emplace_back(kRefusalMessage);
    }
    return decision;
}

} // namespace vidmora
