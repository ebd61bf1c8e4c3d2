// Sets or clears one environment variable for a scope, and puts back what was there.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace tqtest {

class ScopedEnvironment {
  public:
    // A null value clears the variable.
    ScopedEnvironment(const char *name, const char *value) : name_(name) {
        if (const char *old = std::getenv(name)) old_ = old;
        if (value != nullptr)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ScopedEnvironment(const char *name, const std::string &value)
        : ScopedEnvironment(name, value.c_str()) {}
    ~ScopedEnvironment() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

  private:
    const char *name_;
    std::optional<std::string> old_;
};

}  // namespace tqtest
