/*
 * Finds the documents folder in three steps, each tried only when the one before gave an empty
 * string: the XDG_DOCUMENTS_DIR variable, then that key in user-dirs.dirs under XDG_CONFIG_HOME or
 * ~/.config, then $HOME/Documents.
 */
#include "DocumentsFolder.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace vidmora::get {

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    // An unset variable reads as empty, the same as one set to an empty value.
    return value != nullptr ? value : "";
}

// XDG_DOCUMENTS_DIR="$HOME/Documents" as user-dirs.dirs writes it; "$HOME" is the only
// variable that file uses.
std::string ExpandHome(std::string value, const std::string& home) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
    }
    // Only a leading $HOME is replaced: "$HOME/Videos" with HOME=/home/a gives /home/a/Videos.
    if (value.rfind("$HOME", 0) == 0) {
        value = home + value.substr(5);
    }
    return value;
}

std::string FromUserDirsFile(const std::string& home) {
    std::string config = Env("XDG_CONFIG_HOME");
    if (config.empty() && !home.empty()) {
        config = home + "/.config";
    }
    std::ifstream in(config + "/user-dirs.dirs");
    const std::string key = "XDG_DOCUMENTS_DIR=";
    for (std::string line; std::getline(in, line);) {
        // The first line that begins with the key wins; a missing file or no such line gives an
        // empty result.
        if (line.rfind(key, 0) == 0) {
            return ExpandHome(line.substr(key.size()), home);
        }
    }
    return {};
}

} // namespace

std::filesystem::path DocumentsFolder() {
    const std::string home = Env("HOME");
    std::string folder = Env("XDG_DOCUMENTS_DIR");
    if (folder.empty()) {
        folder = FromUserDirsFile(home);
    }
    if (folder.empty() && !home.empty()) {
        folder = home + "/Documents";
    }
    return folder;
}

} // namespace vidmora::get
