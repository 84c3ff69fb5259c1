#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace yunfan::testing_support {

// Puts a stub "iexplore.exe" first on the PATH that the bot inherits, for as
// long as the object lives. The stub writes down the arguments of each of its
// runs.
class StubBrowser {
 public:
  static std::unique_ptr<StubBrowser> Install();
  ~StubBrowser();
  StubBrowser(const StubBrowser&) = delete;
  StubBrowser& operator=(const StubBrowser&) = delete;

  // One entry per run of the stub so far, its arguments joined by tabs.
  std::vector<std::string> Runs() const;

 private:
  StubBrowser() = default;
  bool MakeFoundFirst();
  void RestoreLookup();

  std::filesystem::path directory_;
  std::filesystem::path record_;
  std::string savedPath_;
  bool pathChanged_ = false;
  std::filesystem::path setAside_;  // a browser moved out of the way
};

}  // namespace yunfan::testing_support
