#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vidmora {

// One start tag of a page as ScanHtmlTags meets it. Names are lower-cased; values are
// views into the page, as written (character references not yet decoded).
struct HtmlTag {
    std::string name;
    std::vector<std::pair<std::string, std::string_view>> attributes;
    // For <title>, <script>, <style>, <noscript> and <textarea>: the text up to their end
    // tag (or the end of the page), which is never read as tags.
    std::string_view text;

    // The first attribute called `name` (lower case); empty when missing.
    std::string_view attribute(std::string_view name) const;
    bool has(std::string_view name) const;
};

// Walks the start tags of `page` in page order, once, in time linear in its length: end
// tags, comments, declarations and text are passed over. Nothing is ever run. A tag left
// open at the end of the page ends there; a quote left open takes the rest of the page as
// its value. Names longer than 64 bytes and a tag's attributes past the 256th are ignored.
void ScanHtmlTags(std::string_view page, const std::function<void(const HtmlTag&)>& visit);

// `value` with the character references that addresses carry decoded: &amp; &quot; &apos;
// &lt; &gt; and numeric ones (decimal and hexadecimal, written as UTF-8).
std::string DecodeCharacterReferences(std::string_view value);

} // namespace vidmora
