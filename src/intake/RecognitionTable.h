#pragma once

#include "intake/AsciiCase.h"

#include <string>
#include <string_view>
#include <vector>

namespace vidmora {

// A piece of text looked for anywhere in a link, query included.
struct LinkPiece {
    std::string text;
    LetterCase letterCase;
};

// One test of the recognition chain. Its domain condition holds when the link contains
// one of `domains` and none of `excludedDomains` (both in any case); its further condition
// when it contains one of `further`.
struct RecognitionTest {
    int row;             // 1..40, the place in the chain
    std::string service; // for messages and tests
    int serviceCode;
    std::vector<std::string> domains;
    std::vector<std::string> excludedDomains;
    std::vector<LinkPiece> further;
};

enum class TestVerdict {
    NotItsDomain, // the test does nothing
    Accepted,     // the link is this service's
    Invalid,      // this service's domain, but not a video page address of it
};

// The forty tests in chain order.
const std::vector<RecognitionTest>& RecognitionTests();

TestVerdict Judge(const RecognitionTest& test, std::string_view link);

} // namespace vidmora
