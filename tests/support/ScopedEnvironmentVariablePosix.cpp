/*
 * Sets the variable with setenv, replacing any earlier value, and removes it with unsetenv when
 * the object is destroyed.
 */
#include "support/ScopedEnvironmentVariable.h"

#include <cstdlib>
#include <utility>

namespace vidmora::test {

ScopedEnvironmentVariable::ScopedEnvironmentVariable(std::string name, const std::string& value)
    : name_(std::move(name)) {
    ::setenv(name_.c_str(), value.c_str(), 1);
}

ScopedEnvironmentVariable::~ScopedEnvironmentVariable() {
    ::unsetenv(name_.c_str());
}

} // namespace vidmora::test
