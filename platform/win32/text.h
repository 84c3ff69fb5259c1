#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "platform/handles.h"

namespace yunfan::platform::win32 {

// UTF-8 to the UTF-16 of the W functions, whatever the system's code page.
inline std::wstring Widen(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
  return wide;
}

inline HWND AsWindow(NativeHandle handle) { return reinterpret_cast<HWND>(handle); }
inline NativeHandle AsHandle(const void* handle) { return reinterpret_cast<NativeHandle>(handle); }

}  // namespace yunfan::platform::win32
