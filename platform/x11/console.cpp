#include "platform/console.h"

namespace yunfan::platform {

// A program here always writes to the terminal or file it was started with.
void UseParentConsole() {}

}  // namespace yunfan::platform
