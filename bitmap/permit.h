#pragma once

#include <mutex>

namespace yunfan {

// A permit: one recursive lock that an operation of the image library enters
// after its set-up and leaves on every return path. The thread that holds it
// may enter again and must leave as often as it entered.
class 许可证类 {
 public:
  许可证类() = default;
  ~许可证类() = default;
  许可证类(const 许可证类&) = delete;
  许可证类& operator=(const 许可证类&) = delete;

  void Enter() { criticalSection_.lock(); }
  void Leave() { criticalSection_.unlock(); }

 private:
  std::recursive_mutex criticalSection_;
};

// Holds a permit for one scope, so that every return path leaves it.
class PermitGuard {
 public:
  explicit PermitGuard(许可证类& permit) : permit_(permit) { permit_.Enter(); }
  ~PermitGuard() { permit_.Leave(); }
  PermitGuard(const PermitGuard&) = delete;
  PermitGuard& operator=(const PermitGuard&) = delete;

 private:
  许可证类& permit_;
};

}  // namespace yunfan
