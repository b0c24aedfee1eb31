#pragma once

#include <map>
#include <optional>
#include <string>

namespace vidmora {

// The attribute list of an HLS tag: NAME=value pairs separated by commas, where a value
// may be a quoted string holding commas. Quoted values are stored without their quotes.
class HlsAttributeList {
public:
    explicit HlsAttributeList(const std::string& text);

    std::optional<std::string> get(const std::string& name) const;

private:
    std::map<std::string, std::string> values_;
};

} // namespace vidmora
