#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "tools/yfvision/cli.h"

namespace yunfan::testing_support {

// What a yfvision command line run in this process gave back.
struct YfvisionOutcome {
  int code;
  std::string out, err;
};

inline YfvisionOutcome RunYfvision(const std::vector<std::string>& arguments) {
  std::ostringstream out, err;
  const int code = yfvision::Run(arguments, out, err);
  return {code, out.str(), err.str()};
}

}  // namespace yunfan::testing_support
