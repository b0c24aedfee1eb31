/*
 * Rebuilds the program's arguments on Windows from the wide command line, converting each one to
 * UTF-8. If the wide line cannot be split, it falls back to argv.
 */
#include "download/convert/ProgramArguments.h"

#include <windows.h>

#include <shellapi.h>

namespace vidmora {
namespace {

std::string utf8(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    // The size counts the terminating NUL. So 1 is an empty argument and 0 is a failed conversion,
    // and both give "".
    if (size <= 1) {
        return {};
    }
    std::string result(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
    result.pop_back(); // the terminating NUL
    return result;
}

} // namespace

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    // Without the wide list, argv's own text is used. An argc below 1 gives no arguments.
    if (wide == nullptr) {
        return argc < 1 ? std::vector<std::string>{}
                        : std::vector<std::string>(argv + 1, argv + argc);
    }
    std::vector<std::string> arguments;
    // Index 0 is the program's own name and is skipped.
    for (int i = 1; i < count; ++i) {
        arguments.push_back(utf8(wide[i]));
    }
    // CommandLineToArgvW allocates the array with LocalAlloc, so LocalFree releases it.
    LocalFree(wide);
    return arguments;
}

} // namespace vidmora
