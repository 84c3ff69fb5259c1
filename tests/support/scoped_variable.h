#pragma once

#include <cstdlib>

namespace yunfan::testing_support {

// Sets a variable of the environment the programs started next inherit,
// for as long as the object lives.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) { Set(value); }
  ~ScopedVariable() { Set(""); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  void Set(const char* value) {
#ifdef _WIN32
    _putenv_s(name_, value);
#else
    if (*value)
      setenv(name_, value, 1);
    else
      unsetenv(name_);
#endif
  }
  const char* name_;
};

}  // namespace yunfan::testing_support
