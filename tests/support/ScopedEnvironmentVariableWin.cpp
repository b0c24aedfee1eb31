/*
 * Sets the variable with _putenv_s for the object's life; the destructor removes it by setting an
 * empty value.
 */
#include "support/ScopedEnvironmentVariable.h"

#include <cstdlib>
#include <utility>

namespace vidmora::test {

ScopedEnvironmentVariable::ScopedEnvironmentVariable(std::string name, const std::string& value)
    : name_(std::move(name)) {
    _putenv_s(name_.c_str(), value.c_str());
}

ScopedEnvironmentVariable::~ScopedEnvironmentVariable() {
    // An empty value removes the variable.
    _putenv_s(name_.c_str(), "");
}

} // namespace vidmora::test
