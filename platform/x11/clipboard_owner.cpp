// Owning the CLIPBOARD selection: a thread with a connection and window of
// its own answers every request for the image until another owner takes the
// selection, a newer image replaces it, or the process ends.
#include <X11/Xatom.h>
#include <poll.h>
#include <unistd.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/failure.h"
#include "platform/clipboard.h"
#include "platform/x11/display.h"
#include "platform/x11/png_codec.h"
#include "platform/x11/selection_window.h"

namespace yunfan::platform {
namespace {

using x11::SelectionWindow;

struct Offer {
  std::vector<uint8_t> png;
  std::vector<uint8_t> bmp;
};

// Both ends of a pipe, closed on every path; writing to it wakes the server.
class WakePipe {
 public:
  WakePipe() {
    if (pipe(ends_) != 0) ends_[0] = ends_[1] = -1;
  }
  ~WakePipe() {
    for (int end : ends_)
      if (end >= 0) close(end);
  }
  WakePipe(const WakePipe&) = delete;
  WakePipe& operator=(const WakePipe&) = delete;
  int readEnd() const { return ends_[0]; }
  void Wake() const {
    const char byte = 1;
    if (ends_[1] >= 0) [[maybe_unused]]
      auto written = write(ends_[1], &byte, 1);
  }

 private:
  int ends_[2];
};

// Answers the requests of one selection owner.
class Answerer {
 public:
  Answerer(SelectionWindow& window, const Offer& offer)
      : window_(window),
        offer_(offer),
        targets_(window.Intern("TARGETS")),
        png_(window.Intern("image/png")),
        bmp_(window.Intern("image/bmp")) {
    const long words = XExtendedMaxRequestSize(window.display()) > 0
                           ? XExtendedMaxRequestSize(window.display())
                           : XMaxRequestSize(window.display());
    // Room for the request's own header; larger data needs an incremental
    // transfer, which is not offered.
    maxBytes_ = static_cast<std::size_t>(words) * 4 - 64;
  }

  void Answer(const XSelectionRequestEvent& request) {
    XEvent notify{};
    notify.xselection.type = SelectionNotify;
    notify.xselection.requestor = request.requestor;
    notify.xselection.selection = request.selection;
    notify.xselection.target = request.target;
    notify.xselection.time = request.time;
    // Clients older than the conventions name no property: the target then.
    const Atom property = request.property != None ? request.property : request.target;
    notify.xselection.property =
        Store(request.requestor, property, request.target) ? property : None;
    x11::ErrorTrap trap(window_.display());
    XSendEvent(window_.display(), request.requestor, False, NoEventMask, &notify);
    trap.failed("XSendEvent");
  }

 private:
  bool Store(Window requestor, Atom property, Atom target) {
    x11::ErrorTrap trap(window_.display());
    if (target == targets_) {
      const Atom offered[] = {targets_, png_, bmp_};
      XChangeProperty(window_.display(), requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(offered), 3);
    } else if (target == png_ || target == bmp_) {
      const std::vector<uint8_t>& bytes = target == png_ ? offer_.png : offer_.bmp;
      if (bytes.empty() || bytes.size() > maxBytes_) return false;
      XChangeProperty(window_.display(), requestor, property, target, 8, PropModeReplace,
                      bytes.data(), static_cast<int>(bytes.size()));
    } else {
      return false;
    }
    return !trap.failed("XChangeProperty");
  }

  SelectionWindow& window_;
  const Offer& offer_;
  Atom targets_, png_, bmp_;
  std::size_t maxBytes_ = 0;
};

// The one owner of this process; a new offer replaces the one served.
class SelectionServer {
 public:
  static SelectionServer& Instance() {
    static SelectionServer server;
    return server;
  }
  ~SelectionServer() {
    std::lock_guard serving(serveMutex_);
    Stop();
  }

  // True once the selection is ours; otherwise the failure is recorded.
  // Any thread may call it: one call at a time stops the thread serving and
  // starts the next.
  bool Serve(Offer offer) {
    std::lock_guard serving(serveMutex_);
    Stop();
    std::promise<std::optional<Failure>> owned;
    auto result = owned.get_future();
    {
      std::lock_guard lock(mutex_);
      serving_ = true;
    }
    wake_ = std::make_unique<WakePipe>();
    thread_ = std::thread([this, offer = std::move(offer), owned = std::move(owned)]() mutable {
      Run(offer, owned);
      std::lock_guard lock(mutex_);
      serving_ = false;
      ended_.notify_all();
    });
    const std::optional<Failure> failure = result.get();
    if (!failure) return true;
    Stop();
    RecordFailure(failure->call, failure->reason);
    return false;
  }

  void WaitWhileServing() {
    std::unique_lock lock(mutex_);
    ended_.wait(lock, [this] { return !serving_; });
  }

 private:
  SelectionServer() = default;

  void Stop() {
    if (!thread_.joinable()) return;
    wake_->Wake();
    thread_.join();
    wake_.reset();
  }

  void Run(const Offer& offer, std::promise<std::optional<Failure>>& owned) {
    SelectionWindow window;
    const Atom clipboard = window ? window.Intern("CLIPBOARD") : None;
    if (window) XSetSelectionOwner(window.display(), clipboard, window.window(), CurrentTime);
    if (!window || XGetSelectionOwner(window.display(), clipboard) != window.window()) {
      if (window) RecordFailure("XSetSelectionOwner", "the clipboard could not be taken");
      owned.set_value(LastFailure());
      return;
    }
    owned.set_value(std::nullopt);
    Answerer answerer(window, offer);
    for (;;) {
      while (XPending(window.display()) > 0) {
        XEvent event;
        XNextEvent(window.display(), &event);
        if (event.type == SelectionRequest) answerer.Answer(event.xselectionrequest);
        if (event.type == SelectionClear && event.xselectionclear.selection == clipboard) return;
      }
      pollfd sources[] = {{ConnectionNumber(window.display()), POLLIN, 0},
                          {wake_->readEnd(), POLLIN, 0}};
      poll(sources, 2, -1);
      if (sources[1].revents != 0) return;
    }
  }

  std::mutex serveMutex_;  // held by Serve: it owns wake_ and thread_
  std::mutex mutex_;
  std::condition_variable ended_;
  bool serving_ = false;  // under mutex_
  std::unique_ptr<WakePipe> wake_;
  std::thread thread_;
};

}  // namespace

bool WriteClipboardImage(const BgraView& pixels, std::span<const uint8_t> bmpFile) {
  Offer offer{x11::EncodePng(pixels), {bmpFile.begin(), bmpFile.end()}};
  if (offer.png.empty() || offer.bmp.empty()) {
    RecordFailure("WriteClipboardImage", "the image could not be encoded");
    return false;
  }
  return SelectionServer::Instance().Serve(std::move(offer));
}

void WaitWhileClipboardServed() { SelectionServer::Instance().WaitWhileServing(); }

}  // namespace yunfan::platform
