#pragma once

#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <typeinfo>

namespace vidmora::test {

// The readable name of a type, as the compiler spells it in source.
inline std::string TypeName(const std::type_info& type) {
    int status = 0;
    const std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? name.get() : type.name();
}

// Runs `call` and expects it to throw an `Error` of exactly that type (not of one derived
// from it) whose message is not empty and contains `text`. Anything else fails the test at
// the caller's line, saying what happened instead. Returns the error for further checks,
// or nothing when the call failed otherwise.
//
//     const auto error = ExpectThrow<HttpError>([&] { client.get(url); }, "redirect");
template <typename Error, typename Call>
std::optional<Error> ExpectThrow(Call&& call, std::string_view text,
                                 std::source_location where = std::source_location::current()) {
    const std::string wanted =
        TypeName(typeid(Error)) +
        (text.empty() ? std::string(" with a message")
                      : " with a message containing \"" + std::string(text) + "\"");
    auto fail = [&](const std::string& instead) {
        ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
            << "Expected " << wanted << ";\n  instead " << instead;
    };
    try {
        call();
    } catch (const Error& error) {
        const std::string message = error.what();
        if (typeid(error) != typeid(Error)) {
            fail("it threw the derived " + TypeName(typeid(error)) + ": " + message);
        } else if (message.empty()) {
            fail("its message is empty");
        } else if (message.find(text) == std::string::npos) {
            fail("its message is: " + message);
        } else {
            return error;
        }
        return std::nullopt;
    } catch (const std::exception& other) {
        fail("it threw " + TypeName(typeid(other)) + ": " + other.what());
        return std::nullopt;
    } catch (...) {
        fail("it threw something that is not a std::exception");
        return std::nullopt;
    }
    fail("it returned normally");
    return std::nullopt;
}

} // namespace vidmora::test
