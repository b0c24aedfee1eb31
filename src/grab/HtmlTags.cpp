/*
 * Scans HTML text for start tags and decodes character references, without building a tree.
 * ScanHtmlTags hands the page to a Scanner that walks forward from one '<' to the next, skipping
 * comments, declarations, processing instructions and end tags, and reports each start tag, with
 * its lowercased name and attributes, to the caller's visitor. Elements such as script also get
 * their text up to their own end tag. Names over 64 bytes are left out, as are attributes past the
 * 256th. Attribute values stay undecoded; DecodeCharacterReferences turns the five named
 * references and any numeric one into UTF-8.
 */
#include "grab/HtmlTags.h"

#include "intake/AsciiCase.h"

#include <array>

namespace vidmora {
namespace {

constexpr std::size_t kMaxNameBytes = 64;
constexpr std::size_t kMaxAttributes = 256;

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool isNameChar(char c) {
    return !isSpace(c) && c != '>' && c != '/' && c != '=' && c != '<';
}

// Elements whose content is text up to their own end tag, never tags.
bool holdsRawText(std::string_view name) {
    static constexpr std::array<std::string_view, 5> names{"title", "script", "style", "noscript",
                                                           "textarea"};
    for (std::string_view raw : names) {
        if (name == raw) {
            return true;
        }
    }
    return false;
}

// Reads tags from one position to the next; `pos` only ever moves forward.
class Scanner {
public:
    Scanner(std::string_view page, const std::function<void(const HtmlTag&)>& visit)
        : page_(page), visit_(visit) {}

    void run() {
        // pos_ is moved just past each '<' found, so it never exceeds the page size and compare
        // cannot throw.
        while ((pos_ = page_.find('<', pos_)) != std::string_view::npos) {
            ++pos_;
            if (page_.compare(pos_, 3, "!--") == 0) {
                skipPast("-->");
            } else if (pos_ < page_.size() &&
                       (page_[pos_] == '!' || page_[pos_] == '?' || page_[pos_] == '/')) {
                // Covers forms like <!DOCTYPE ...>, <?xml ...?> and </div>, skipped to the next
                // '>'.
                skipPast(">");
            } else if (pos_ < page_.size() && isAsciiLetter(page_[pos_])) {
                // A '<' before anything else, as in "a < b", is text; the search resumes at the
                // next '<'.
                startTag();
            }
        }
    }

private:
    static bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

    void skipPast(std::string_view end) {
        const std::size_t at = page_.find(end, pos_);
        // An unclosed comment or tag runs to the end of the page and ends the scan.
        pos_ = at == std::string_view::npos ? page_.size() : at + end.size();
    }

    std::string_view readName() {
        const std::size_t start = pos_;
        while (pos_ < page_.size() && isNameChar(page_[pos_])) {
            ++pos_;
        }
        return page_.substr(start, pos_ - start);
    }

    void skipSpaces() {
        // '/' is skipped like a space, so <br/> and <img src=x /> end normally.
        while (pos_ < page_.size() && (isSpace(page_[pos_]) || page_[pos_] == '/')) {
            ++pos_;
        }
    }

    std::string_view readValue() {
        if (pos_ >= page_.size()) {
            return {};
        }
        const char quote = page_[pos_];
        // A quoted value runs to its matching quote, across '>' and line breaks; an unclosed quote
        // takes the rest of the page.
        if (quote == '"' || quote == '\'') {
            const std::size_t start = ++pos_;
            const std::size_t end = page_.find(quote, start);
            pos_ = end == std::string_view::npos ? page_.size() : end + 1;
            return page_.substr(start,
                                (end == std::string_view::npos ? page_.size() : end) - start);
        }
        const std::size_t start = pos_;
        // An unquoted value keeps '/', e.g. href=/a/b, and ends at a space or '>'.
        while (pos_ < page_.size() && !isSpace(page_[pos_]) && page_[pos_] != '>') {
            ++pos_;
        }
        return page_.substr(start, pos_ - start);
    }

    void startTag() {
        HtmlTag tag;
        const std::string_view name = readName();
        // A name too long is still passed over with its attributes, so pos_ ends past the tag, but
        // the tag is not visited.
        const bool named = name.size() <= kMaxNameBytes;
        if (named) {
            tag.name = ToLowerAscii(name);
        }
        for (;;) {
            skipSpaces();
            if (pos_ >= page_.size()) {
                break;
            }
            if (page_[pos_] == '>') {
                ++pos_;
                break;
            }
            const std::string_view attribute = readName();
            if (attribute.empty()) {
                // Spaces, '/' and '>' are handled above, so an empty name means '=' or '<';
                // stepping one character keeps the loop moving.
                ++pos_; // a stray '=' or '<': step over it
                continue;
            }
            std::string_view value;
            // Looks past spaces for '='; without one the attribute has no value and pos_ stays, so
            // in <input disabled name=q> "name" is read next.
            std::size_t look = pos_;
            while (look < page_.size() && isSpace(page_[look])) {
                ++look;
            }
            if (look < page_.size() && page_[look] == '=') {
                pos_ = look + 1;
                while (pos_ < page_.size() && isSpace(page_[pos_])) {
                    ++pos_;
                }
                value = readValue();
            }
            // Attributes beyond the limits are still parsed, just not stored.
            if (attribute.size() <= kMaxNameBytes && tag.attributes.size() < kMaxAttributes) {
                tag.attributes.emplace_back(ToLowerAscii(attribute), value);
            }
        }
        if (!named) {
            return;
        }
        // The end tag is found in any case and pos_ is left on it, so the next pass skips it as an
        // end tag; e.g. <script>if (a<b)</script> gets the text "if (a<b)".
        if (holdsRawText(tag.name)) {
            const std::string endTag = "</" + tag.name;
            const std::size_t end = FindAnyCase(page_, endTag, pos_);
            const std::size_t stop = end == std::string_view::npos ? page_.size() : end;
            tag.text = page_.substr(pos_, stop - pos_);
            pos_ = stop;
        }
        visit_(tag);
    }

    std::string_view page_;
    const std::function<void(const HtmlTag&)>& visit_;
    std::size_t pos_ = 0;
};

void appendUtf8(std::string& out, unsigned long code) {
    // Zero, values above 0x10FFFF and surrogates become the replacement character's three bytes.
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        out += "\xEF\xBF\xBD";
    } else if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        // E.g. 0x20AC gives the bytes E2 82 AC.
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The numeric reference after "&#" at `at`; its length through ';' in `length`, 0 when it
// is none.
unsigned long numericReference(std::string_view value, std::size_t at, std::size_t& length) {
    std::size_t i = at + 2;
    const bool hex = i < value.size() && (value[i] == 'x' || value[i] == 'X');
    if (hex) {
        ++i;
    }
    unsigned long code = 0;
    std::size_t digits = 0;
    // At most 8 digits are read, so code stays within 32 bits; a 9th digit stands where ';' must
    // be, and the reference is refused.
    for (; i < value.size() && digits < 8; ++i, ++digits) {
        const char c = value[i];
        int digit = -1;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (hex && c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (hex && c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            break;
        }
        code = code * (hex ? 16 : 10) + static_cast<unsigned long>(digit);
    }
    // Needs at least one digit and ';' right after them; e.g. "&#x41;" at 0 stops i at 5 and gives
    // length 6.
    length = digits > 0 && i < value.size() && value[i] == ';' ? i + 1 - at : 0;
    return code;
}

} // namespace

// Returns the first match; an absent attribute and an empty one both give an empty view, which
// has() tells apart.
std::string_view HtmlTag::attribute(std::string_view wanted) const {
    for (const auto& [key, value] : attributes) {
        if (key == wanted) {
            return value;
        }
    }
    return {};
}

bool HtmlTag::has(std::string_view wanted) const {
    for (const auto& attribute : attributes) {
        if (attribute.first == wanted) {
            return true;
        }
    }
    return false;
}

void ScanHtmlTags(std::string_view page, const std::function<void(const HtmlTag&)>& visit) {
    Scanner(page, visit).run();
}

std::string DecodeCharacterReferences(std::string_view value) {
    static constexpr std::array<std::pair<std::string_view, char>, 5> named{{
        {"&amp;", '&'},
        {"&quot;", '"'},
        {"&apos;", '\''},
        {"&lt;", '<'},
        {"&gt;", '>'},
    }};
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size();) {
        if (value[i] != '&') {
            out += value[i++];
            continue;
        }
        std::size_t length = 0;
        // "&#" without a valid number falls through; no named reference matches it, so the '&' is
        // copied as is.
        if (value.compare(i, 2, "&#") == 0) {
            const unsigned long code = numericReference(value, i, length);
            if (length > 0) {
                appendUtf8(out, code);
                i += length;
                continue;
            }
        }
        // Only these five are known and matching is case-sensitive; any other, such as &nbsp;, is
        // copied unchanged.
        for (const auto& [reference, character] : named) {
            if (value.compare(i, reference.size(), reference) == 0) {
                out += character;
                length = reference.size();
                break;
            }
        }
        if (length > 0) {
            i += length;
        } else {
            out += value[i++];
        }
    }
    return out;
}

} // namespace vidmora
