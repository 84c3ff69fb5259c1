#include "platform/console.h"

#include <windows.h>

#include <cstdio>
#include <iostream>

#include "platform/win32/last_error.h"

namespace yunfan::platform {
namespace {

// A GUI program started from a console has no standard handles, unless its
// parent redirected them to a file or a pipe, which are kept.
bool Usable(DWORD which) {
  HANDLE handle = GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// The C runtime owns the stream and the console handle it opens; the stream
// is reopened in place, so std::cout and std::cerr, which write through it,
// follow.
void ReopenOnConsole(FILE* stream, std::ostream& over) {
  if (std::freopen("CONOUT$", "w", stream) == nullptr) {
    win32::Failed("freopen(CONOUT$)");
    return;
  }
  // A write before the console came has set the stream's failure bit.
  over.clear();
}

}  // namespace

void UseParentConsole() {
  const bool output = Usable(STD_OUTPUT_HANDLE), error = Usable(STD_ERROR_HANDLE);
  if (output && error) return;
  // Started from Explorer there is no console to attach to; nothing to do.
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) {
    win32::Failed("AttachConsole");
    return;
  }
  if (!output) ReopenOnConsole(stdout, std::cout);
  if (!error) ReopenOnConsole(stderr, std::cerr);
}

}  // namespace yunfan::platform
