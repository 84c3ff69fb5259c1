// The Windows clipboard keeps its own copy of what it is given, so nothing
// has to stay behind.
#include "platform/background.h"

namespace yunfan::platform {

bool StartInBackground(const std::function<bool()>& start, const std::function<void()>&) {
  return start();
}

}  // namespace yunfan::platform
