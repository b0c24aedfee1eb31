#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vidmora {

// The primary site's video key shown in the example link.
inline constexpr std::string_view kExampleVideoKey = "3f9a2c7e01b84d56e9a0";
inline constexpr std::string_view kRefusalMessage = "No video to download or link already in list";

// "http://www.vidmora.com/view_video.php?viewkey=" and the example key: shown under the
// link field and in the invalid-link message.
std::string ExampleLink();

// "Invalid link. Example: " followed by the example link.
std::string InvalidLinkMessage();

// The link text: `fieldText` without leading and trailing characters of code 32 or less.
std::string NormaliseLink(std::string_view fieldText);

enum class IntakeRefusal {
    None,          // accepted: a primary-site video page or another web address, not yet
                   // in the list
    NotRecognised, // no recognition test accepted the link, and it is no web address that
                   // no service claims
    Duplicate,     // the same link (same letter case) is already in the list
    OtherService,  // recognised, but only the primary site's pages can be grabbed
};

// What Add does with a link, decided before anything is appended or grabbed.
struct IntakeDecision {
    std::string linkText;              // the normalised link, to write back into the field
    std::vector<std::string> messages; // error boxes to show, in order
    int serviceCode = 0;               // of the last test that accepted the link; 0 when none
    IntakeRefusal refusal = IntakeRefusal::NotRecognised;
    bool accepted = false; // grab it, as one entry with `serviceCode` (the primary site's,
                           // or kOtherPageServiceCode)
};

// Runs the recognition chain on the normalised field text and checks the result against
// the links already in the list. Every test whose domain matches but whose further
// condition fails adds the invalid-link message; a refused link adds the refusal message
// last. A link that passes several services' tests yields one entry, of the last of them.
// An http or https address whose domain no test knows is accepted with
// kOtherPageServiceCode; one that a test claims is judged by that test alone.
IntakeDecision DecideLink(std::string_view fieldText,
                          const std::vector<std::string>& linksAlreadyInList);

} // namespace vidmora
