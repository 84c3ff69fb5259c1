// yfvision: the image-recognition library from the command line, for scripts
// and for checking results by hand.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "core/version.h"
#include "platform/arguments.h"
#include "tools/yfvision/cli.h"
#include "vision/image_library.h"

namespace {

// The image library for as long as main runs, whichever way it leaves.
struct ImageLibraryScope {
  ImageLibraryScope() { yunfan::ImageLibrary::Start(); }
  ~ImageLibraryScope() { yunfan::ImageLibrary::Stop(); }
};

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::vector<std::string> arguments = yunfan::platform::CommandLineArguments(argc, argv);
    if (arguments.size() == 1 && arguments[0] == "--version") {
      std::cout << "yfvision " << yunfan::kVersion << '\n';
      return 0;
    }
    ImageLibraryScope library;
    return yunfan::yfvision::Run(arguments, std::cout, std::cerr);
  } catch (const std::exception& error) {
    // What no command foresaw (memory running out, most likely) still ends
    // with a message and the exit code of a refusal.
    std::cerr << "yfvision: " << error.what() << '\n';
    return 2;
  }
}
