#include "intake/DecodeName.h"

#include "intake/Replacement.h"

namespace vidmora {

namespace {

// Character references come before percent escapes, one pass each, so an escaped
// ampersand ("&amp;quot;") decodes to the reference text, not to the character.
// "%25" is decoded twice on purpose: a doubly escaped percent sign ends as "%".
constexpr Replacement kPrimaryTable[] = {
    {"&#039;", "'"}, {"&#39;", "'"}, {"&quot;", "\""}, {"&nbsp;", " "}, {"&amp;", "&"},
    {"%0A", ""},     {"%25", "%"},   {"%25", "%"},     {"%22", "\""},   {"%26", "&"},
    {"%27", "'"},    {"%5B", "["},   {"%20", " "},     {"%5C", ""},     {"%5D", "]"},
    {"%3A", ":"},    {"%2F", "/"},   {"%3F", "?"},     {"%3B", ";"},    {"%3D", "="},
    {"%26", "&"},    {"%2C", ","},   {"%2B", "+"},     {"%7B", "{"},    {"%7C", "|"},
    {"%7D", "}"},    {"\\\\", ""},   {"\\/", "/"},
};

// This service writes its escapes with lower-case hexadecimal letters.
constexpr Replacement kBreakTable[] = {
    {"&#039;", "'"}, {"&#39;", "'"}, {"&quot;", "\""}, {"&nbsp;", " "}, {"&amp;", "&"},
    {"%0a", ""},     {"%25", "%"},   {"%25", "%"},     {"%26", "&"},    {"%27", "'"},
    {"%5b", "["},    {"%20", " "},   {"%5d", "]"},     {"%3a", ":"},    {"%2f", "/"},
    {"%3f", "?"},    {"%3b", ";"},   {"%3d", "="},     {"%26", "&"},    {"%2c", ","},
    {"%2b", "+"},    {"%7c", "|"},   {"\\\\", ""},
};

constexpr Replacement kXTubeTable[] = {
    {"&#039;", "'"}, {"&#39;", "'"}, {"&quot;", "\""}, {"&nbsp;", " "}, {"&amp;", "&"},
    {"%5B", "["},    {"%20", " "},   {"%5D", "]"},     {"%3A", ":"},    {"%2F", "/"},
    {"%3F", "?"},    {"%3B", ";"},   {"%3D", "="},     {"%26", "&"},    {"%2C", ","},
    {"%7C", "|"},    {"\\\\", ""},   {"\\/", "/"},
};

// Percent escapes whose own percent sign is written as the JSON escape "\u0025".
constexpr Replacement kFacebookTable[] = {
    {"\\u00255C", ""},  {"\\u00252F", "/"}, {"\\u00253F", "?"}, {"\\u00253D", "="},
    {"\\u002526", "&"}, {"\\u00253A", ":"}, {"\\/", "/"},
};

constexpr Replacement kDailymotionTable[] = {
    {"&quot;", "\""}, {"&nbsp;", " "}, {"&amp;", "&"}, {"%5B", "["}, {"%20", " "},
    {"%5D", "]"},     {"%3A", ":"},    {"%2F", "/"},   {"%3F", "?"}, {"%3D", "="},
    {"%26", "&"},     {"%25", "%"},    {"%5C", ""},    {"\\\\", ""},
};

// Here an escaped backslash becomes a slash, and doubled slashes are folded.
constexpr Replacement kMetacafeTable[] = {
    {"&quot;", "\""}, {"&nbsp;", " "}, {"&amp;", "&"}, {"%25", "%"}, {"%7D", "}"},
    {"%5C", "/"},     {"%22", "\""},   {"%3A", ":"},   {"%2F", "/"}, {"%3F", "?"},
    {"%3D", "="},     {"%26", "&"},    {"%2C", ","},   {"//", "/"},
};

} // namespace

std::string _decode_name(const std::string& name) {
    return ApplyReplacements(name, kPrimaryTable);
}

std::string _decode_name_break(const std::string& name) {
    return ApplyReplacements(name, kBreakTable);
}

std::string _decode_name_xtube(const std::string& name) {
    return ApplyReplacements(name, kXTubeTable);
}

std::string _decode_name_facebook(const std::string& name) {
    return ApplyReplacements(name, kFacebookTable);
}

std::string _decode_name_dailymotion(const std::string& name) {
    return ApplyReplacements(name, kDailymotionTable);
}

std::string _decode_name_metacafe(const std::string& name) {
    return ApplyReplacements(name, kMetacafeTable);
}

} // namespace vidmora
