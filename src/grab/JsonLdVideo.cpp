/*
 * Pulls the address of the first VideoObject out of one JSON-LD block. JsonLdVideoAddress turns
 * away oversized or too deeply bracketed text with a cheap character scan, parses the rest without
 * exceptions and hands the tree to find. find walks the tree depth first and asks isVideoObject
 * and contentUrl about each object. An empty string is returned for every kind of failure.
 */
#include "grab/JsonLdVideo.h"

#include <nlohmann/json.hpp>

namespace vidmora {
namespace {

constexpr std::size_t kMaxBlockBytes = 1024 * 1024;
constexpr int kMaxParsedDepth = 64;
constexpr int kMaxWalkDepth = 32;

// The deepest nesting of brackets outside strings, counted without parsing, so that a block
// built to exhaust the parser's stack is turned away first.
int nesting(std::string_view block) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < block.size(); ++i) {
        const char c = block[i];
        if (inString) {
            // A backslash skips the next character, so an escaped quote does not end the string
            // and brackets inside strings are never counted.
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            // Example: [{"a":[1]}] reaches depth 3 at the inner "[" and keeps it as deepest after
            // the brackets close.
            deepest = std::max(deepest, ++depth);
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return deepest;
}

bool isVideoObject(const nlohmann::json& object) {
    const auto type = object.find("@type");
    if (type == object.end()) {
        return false;
    }
    if (type->is_string()) {
        return type->get_ref<const std::string&>() == "VideoObject";
    }
    if (type->is_array()) {
        for (const auto& each : *type) {
            if (each.is_string() && each.get_ref<const std::string&>() == "VideoObject") {
                return true;
            }
        }
    }
    return false;
}

std::string contentUrl(const nlohmann::json& object) {
    const auto url = object.find("contentUrl");
    if (url == object.end()) {
        return {};
    }
    if (url->is_string()) {
        return url->get<std::string>();
    }
    // Only the first element is tried; when it is not a string this object yields nothing, though
    // find still searches its members.
    if (url->is_array() && !url->empty() && url->front().is_string()) {
        return url->front().get<std::string>();
    }
    return {};
}

std::string find(const nlohmann::json& value, int depth) {
    // Nodes below depth 32 are skipped rather than failing the block, bounding the recursion.
    if (depth > kMaxWalkDepth) {
        return {};
    }
    if (value.is_object()) {
        if (isVideoObject(value)) {
            if (std::string url = contentUrl(value); !url.empty()) {
                return url;
            }
        }
        // Members, "@graph" included, come in nlohmann::json's key order, not the order written,
        // so "first" VideoObject means first in that order.
        for (const auto& member : value) {
            if (std::string url = find(member, depth + 1); !url.empty()) {
                return url;
            }
        }
    } else if (value.is_array()) {
        for (const auto& element : value) {
            if (std::string url = find(element, depth + 1); !url.empty()) {
                return url;
            }
        }
    }
    return {};
}

} // namespace

std::string JsonLdVideoAddress(std::string_view block) {
    if (block.size() > kMaxBlockBytes || nesting(block) > kMaxParsedDepth) {
        return {};
    }
    // With exceptions turned off, malformed JSON gives a discarded value instead of throwing.
    const nlohmann::json parsed = nlohmann::json::parse(block, nullptr, false);
    if (parsed.is_discarded()) {
        return {};
    }
    return find(parsed, 0);
}

} // namespace vidmora
