#pragma once

#include <string>
#include <string_view>

#include "core/utf8.h"

namespace yunfan::platform::win32 {

// The UTF-16 of the W functions from our UTF-8 texts, and back, whatever the
// system's code page.
inline std::wstring Widen(std::string_view utf8) {
  const std::u16string wide = Utf8ToUtf16(utf8);
  return {wide.begin(), wide.end()};
}

inline std::string Narrow(std::wstring_view wide) {
  return Utf16ToUtf8(std::u16string(wide.begin(), wide.end()));
}

}  // namespace yunfan::platform::win32
