/*
 * Takes the arguments from the process's wide command line and gives them as UTF-8, leaving the
 * parameters unused.
 */
#include "platform/arguments.h"

#include <windows.h>
// shellapi.h needs the types of windows.h.
#include <shellapi.h>

#include "platform/win32/owned_handles.h"
#include "platform/win32/wide_text.h"

namespace yunfan::platform {

std::vector<std::string> CommandLineArguments(int, char**) {
  int count = 0;
  const win32::OwnedLocal<wchar_t*> words(CommandLineToArgvW(GetCommandLineW(), &count));
  std::vector<std::string> arguments;
  // Word 0 is the program; a failed split leaves the list empty.
  for (int i = 1; words && i < count; ++i) arguments.push_back(win32::Narrow(words.get()[i]));
  return arguments;
}

}  // namespace yunfan::platform
