// Forced into GoogleTest and the unit tests of the Windows builds only: their
// compilers use the win32 thread model, which has no std::mutex for
// GoogleTest's own Notification. GoogleTest uses it only to start the helper
// threads of its own tests; our tests never do, so a plain flag suffices.
#ifndef VELKOR_GTEST_NOTIFICATION_H
#define VELKOR_GTEST_NOTIFICATION_H

#include <atomic>

namespace testing {
namespace internal {

class Notification {
 public:
  Notification() : notified_(false) {}
  Notification(const Notification&) = delete;
  Notification& operator=(const Notification&) = delete;

  void Notify() { notified_.store(true); }
  void WaitForNotification() {
    while (!notified_.load()) {
    }
  }

 private:
  std::atomic<bool> notified_;
};

}  // namespace internal
}  // namespace testing

#endif
