// yfvision: the image-recognition library from the command line, for scripts
// and for checking results by hand.
#include <iostream>
#include <string>
#include <vector>

#include "platform/arguments.h"
#include "tools/yfvision/cli.h"
#include "vision/image_library.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments = yunfan::platform::CommandLineArguments(argc, argv);
  yunfan::ImageLibrary::Start();
  const int code = yunfan::yfvision::Run(arguments, std::cout, std::cerr);
  yunfan::ImageLibrary::Stop();
  return code;
}
