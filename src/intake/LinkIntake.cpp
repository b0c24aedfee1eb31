#include "intake/LinkIntake.h"

#include "intake/KnownDomains.h"
#include "intake/RecognitionTable.h"
#include "intake/ServiceCode.h"
#include "text/Trim.h"

#include <algorithm>

namespace vidmora {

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
    for (const RecognitionTest& test : RecognitionTests()) {
        switch (Judge(test, link)) {
        case TestVerdict::Accepted:
            recognised = true;
            decision.serviceCode = test.serviceCode;
            break;
        case TestVerdict::Invalid:
            decision.messages.push_back(InvalidLinkMessage());
            break;
        case TestVerdict::NotItsDomain:
            break;
        }
    }

    if (!recognised) {
        decision.refusal = IntakeRefusal::NotRecognised;
    } else if (std::ranges::find(linksAlreadyInList, link) != linksAlreadyInList.end()) {
        decision.refusal = IntakeRefusal::Duplicate;
    } else if (decision.serviceCode != kPrimaryServiceCode) {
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
