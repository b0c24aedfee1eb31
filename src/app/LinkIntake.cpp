/*
 * Bridges the Add button to the core's link decision, passing in the list's links and turning the
 * decision's strings into Qt ones.
 */
#include "LinkIntake.h"

#include "intake/LinkIntake.h"

namespace vidmora {

LinkVerdict judge_link(const QString& fieldText, const std::vector<TItem>& list) {
    std::vector<std::string> links;
    links.reserve(list.size());
    for (const TItem& item : list) {
        links.push_back(item.link);
    }
    const IntakeDecision decision = DecideLink(fieldText.toStdString(), links);
    LinkVerdict verdict;
    verdict.linkText = QString::fromStdString(decision.linkText);
    for (const std::string& message : decision.messages) {
        verdict.messages << QString::fromStdString(message);
    }
    // A refused link yields server 0, whatever service code the decision carried.
    verdict.server = decision.accepted ? decision.serviceCode : 0;
    return verdict;
}

} // namespace vidmora
