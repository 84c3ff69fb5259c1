// Screen and window grabs: MIT-SHM where the server offers it, XGetImage
// otherwise; a window's own image through the Composite extension.
#include "platform/grab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/extensions/Xdamage.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/failure.h"
#include "core/geometry.h"
#include "core/size_caps.h"
#include "platform/window.h"
#include "platform/x11/display.h"

namespace yunfan::platform {
namespace {

using x11::Connection;
using x11::ErrorTrap;

struct XImageDeleter {
  void operator()(XImage* image) const { XDestroyImage(image); }
};
using XImagePtr = std::unique_ptr<XImage, XImageDeleter>;

bool IsPlainBgrx(const XImage& image) {
  return image.bits_per_pixel == 32 && image.byte_order == LSBFirst && image.red_mask == 0xFF0000 &&
         image.green_mask == 0xFF00 && image.blue_mask == 0xFF;
}

int ShiftOf(unsigned long mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

uint8_t Channel(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0;
  const unsigned long value = (pixel & mask) >> ShiftOf(mask);
  const unsigned long maximum = mask >> ShiftOf(mask);
  return static_cast<uint8_t>(value * 255 / maximum);
}

BgraImage BlackImage(int32_t width, int32_t height) {
  BgraImage image;
  image.width = width;
  image.height = height;
  image.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
  return image;
}

// Hands an XImage's pixels on: as they are when they are already BGRA,
// through a converted copy otherwise (a server of another depth).
void Deliver(XImage& image, const BgraConsumer& use) {
  if (IsPlainBgrx(image)) {
    use({reinterpret_cast<const uint8_t*>(image.data), image.bytes_per_line, image.width,
         image.height});
    return;
  }
  BgraImage copy = BlackImage(image.width, image.height);
  for (int y = 0; y < image.height; ++y) {
    uint8_t* out = copy.row(y);
    for (int x = 0; x < image.width; ++x) {
      const unsigned long pixel = XGetPixel(&image, x, y);
      out[x * 4 + 0] = Channel(pixel, image.blue_mask);
      out[x * 4 + 1] = Channel(pixel, image.green_mask);
      out[x * 4 + 2] = Channel(pixel, image.red_mask);
    }
  }
  use(copy.view());
}

// One shared-memory segment, kept between grabs and grown on demand; the
// server copies into it and the consumer reads it in place.
class ShmGrabber {
 public:
  explicit ShmGrabber(Display* display) : display_(display) {}
  ~ShmGrabber() { Detach(); }
  ShmGrabber(const ShmGrabber&) = delete;
  ShmGrabber& operator=(const ShmGrabber&) = delete;

  // Whether the grab succeeded; std::nullopt when shared memory cannot be
  // used for it.
  std::optional<bool> Grab(Drawable drawable, int x, int y, int width, int height,
                           const BgraConsumer& use) {
    std::lock_guard lock(mutex_);
    if (broken_) return std::nullopt;
    const int screen = DefaultScreen(display_);
    XImagePtr image(XShmCreateImage(display_, DefaultVisual(display_, screen),
                                    static_cast<unsigned>(DefaultDepth(display_, screen)), ZPixmap,
                                    nullptr, &segment_, static_cast<unsigned>(width),
                                    static_cast<unsigned>(height)));
    if (!image) return std::nullopt;
    const std::size_t bytes =
        static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(height);
    if (bytes > capacity_ && !Attach(bytes)) {
      broken_ = true;
      return std::nullopt;
    }
    image->data = segment_.shmaddr;
    ErrorTrap trap(display_);
    const Status status = XShmGetImage(display_, drawable, image.get(), x, y, AllPlanes);
    const bool grabbed = !trap.refused(status, "XShmGetImage");
    if (grabbed) Deliver(*image, use);
    image->data = nullptr;  // the segment is ours, not the image's
    return grabbed;
  }

 private:
  bool Attach(std::size_t bytes) {
    Detach();
    segment_.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (segment_.shmid < 0) return false;
    segment_.shmaddr = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
    // Marked for removal at once: it goes away with the last detach, also
    // when the process dies.
    shmctl(segment_.shmid, IPC_RMID, nullptr);
    if (segment_.shmaddr == reinterpret_cast<char*>(-1)) {
      segment_.shmaddr = nullptr;
      return false;
    }
    segment_.readOnly = False;
    ErrorTrap trap(display_);
    if (trap.refused(XShmAttach(display_, &segment_), "XShmAttach") || trap.failed("XShmAttach")) {
      shmdt(segment_.shmaddr);
      segment_.shmaddr = nullptr;
      return false;
    }
    attached_ = true;
    capacity_ = bytes;
    return true;
  }

  void Detach() {
    if (attached_) XShmDetach(display_, &segment_);
    if (segment_.shmaddr != nullptr) shmdt(segment_.shmaddr);
    segment_ = {};
    attached_ = false;
    capacity_ = 0;
  }

  Display* display_;
  std::mutex mutex_;
  XShmSegmentInfo segment_{};
  bool attached_ = false;
  bool broken_ = false;
  std::size_t capacity_ = 0;
};

ShmGrabber* SharedGrabber(Display* display) {
  static std::once_flag checked;
  static std::unique_ptr<ShmGrabber> grabber;
  std::call_once(checked, [display] {
    if (XShmQueryExtension(display)) grabber = std::make_unique<ShmGrabber>(display);
  });
  return grabber.get();
}

bool GrabPlain(Display* display, Drawable drawable, int x, int y, int width, int height,
               const BgraConsumer& use) {
  ErrorTrap trap(display);
  XImagePtr image(XGetImage(display, drawable, x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap));
  if (trap.failedBeforeReply("XGetImage")) return false;
  if (!image) {
    RecordFailure("XGetImage", "no image returned");
    return false;
  }
  Deliver(*image, use);
  return true;
}

bool Grab(Display* display, Drawable drawable, int x, int y, int width, int height,
          const BgraConsumer& use) {
  if (ShmGrabber* grabber = SharedGrabber(display)) {
    if (const auto grabbed = grabber->Grab(drawable, x, y, width, height, use)) return *grabbed;
  }
  return GrabPlain(display, drawable, x, y, width, height, use);
}

bool IsGrabbableSize(int64_t width, int64_t height, std::string_view call) {
  if (width > 0 && height > 0 && width <= kMaxGrabSide && height <= kMaxGrabSide) return true;
  RecordFailure(call, "size " + std::to_string(width) + " x " + std::to_string(height) +
                          " is not between 1 and " + std::to_string(kMaxGrabSide) + " a side");
  return false;
}

struct RegionDeleter {
  void operator()(_XRegion* region) const { XDestroyRegion(region); }
};
using RegionPtr = std::unique_ptr<_XRegion, RegionDeleter>;

RegionPtr EmptyRegion() { return RegionPtr(XCreateRegion()); }

void AddRect(Region region, int x, int y, int width, int height) {
  XRectangle rect{static_cast<short>(x), static_cast<short>(y), static_cast<unsigned short>(width),
                  static_cast<unsigned short>(height)};
  XUnionRectWithRegion(&rect, region, region);
}

// The root's child that holds the window (a window manager's frame when there
// is one), or None for the root or a dead window.
Window TopLevelOf(Display* display, Window window) {
  const Window root = DefaultRootWindow(display);
  for (Window current = window; current != root && current != None;) {
    Window rootOfTree = None, parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, current, &rootOfTree, &parent, &children, &count) == 0) return None;
    if (children != nullptr) XFree(children);
    if (parent == root) return current;
    current = parent;
  }
  return None;
}

// The parts of `window` and its descendants that repaint themselves when
// exposed (someone selected Expose on them), in `topLevel`'s coordinates.
// Parts only the server paints, with the window's background, are whole as
// soon as they are exposed.
RegionPtr SelfPaintedArea(Display* display, Window window, Window topLevel) {
  RegionPtr area = EmptyRegion();
  std::vector<Window> pending{window};
  while (!pending.empty()) {
    const Window current = pending.back();
    pending.pop_back();
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, current, &attributes) == 0 ||
        attributes.c_class == InputOnly || attributes.map_state != IsViewable)
      continue;
    int x = 0, y = 0;
    Window child = None;
    if ((attributes.all_event_masks & ExposureMask) != 0 &&
        XTranslateCoordinates(display, current, topLevel, 0, 0, &x, &y, &child))
      AddRect(area.get(), x, y, attributes.width, attributes.height);
    Window rootOfTree = None, parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, current, &rootOfTree, &parent, &children, &count) == 0) continue;
    pending.insert(pending.end(), children, children + count);
    if (children != nullptr) XFree(children);
  }
  return area;
}

// Redirecting the top-level windows keeps each one's image in a pixmap of its
// own, so that a covered window can still be read. Automatic redirection
// leaves the screen as it was. But a window newly redirected gets in its
// pixmap only what the screen showed of it: the server paints the rest with
// the window's background and sends its client Expose events, and until the
// client has repainted those parts, the pixmap lacks them (a covered table
// would show its felt and nothing on it). So every viewable top-level window
// is watched with DAMAGE from before the redirection: a part exposed is
// damaged first by the server's background and then by the client's
// repainting, and it is whole once it has been damaged twice. (The client
// may repaint before this connection hears of the first, so the order of
// the events, not their time, tells which is which.)
class Redirection {
 public:
  static Redirection& Of(Display* display) {
    static Redirection redirection(display);
    return redirection;
  }

  // Waits, up to `limit`, until the parts of `window` exposed by the
  // redirection have been repainted. False, with the failure recorded, when
  // they were not in time or cannot be watched.
  bool WaitUntilWhole(Window window, std::chrono::milliseconds limit) {
    std::lock_guard lock(mutex_);
    if (watches_.empty()) return true;
    ErrorTrap trap(display_);
    const Window topLevel = TopLevelOf(display_, window);
    if (watches_.count(topLevel) == 0) return true;
    if (damageEventBase_ < 0) {
      RecordFailure("GrabWindow",
                    "the window was covered when this process began reading windows' own images, "
                    "and without the X server's DAMAGE extension there is no telling when it has "
                    "repainted the covered parts");
      return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      TakeDamage();
      if (watches_.count(topLevel) == 0) return true;
      if (std::chrono::steady_clock::now() >= deadline) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    RecordFailure("GrabWindow",
                  "the window has not repainted, within " + std::to_string(limit.count()) +
                      " ms, the parts other windows covered when this process began reading "
                      "windows' own images; its image would not be whole");
    return false;
  }

 private:
  static constexpr std::chrono::milliseconds kSettle{20};

  struct Watch {
    Damage damage = None;
    RegionPtr exposed = EmptyRegion();  // what the client has to repaint
    RegionPtr once = EmptyRegion();     // damaged
    RegionPtr twice = EmptyRegion();    // damaged again
    std::chrono::steady_clock::time_point lastDamage{};
    std::optional<std::chrono::steady_clock::time_point> repaintedAt;

    // An exposed part is damaged first by the server's background, then by
    // the client's repainting.
    bool Repainted() const {
      const RegionPtr missing = EmptyRegion();
      XSubtractRegion(exposed.get(), twice.get(), missing.get());
      return XEmptyRegion(missing.get()) != 0;
    }
  };

  explicit Redirection(Display* display) : display_(display) {
    int compositeEvent = 0, error = 0;
    if (!XCompositeQueryExtension(display, &compositeEvent, &error)) return;
    const bool damage = XDamageQueryExtension(display, &damageEventBase_, &error) != 0;
    if (!damage) damageEventBase_ = -1;
    ErrorTrap trap(display);
    const Window root = DefaultRootWindow(display);
    Window rootOfTree = None, parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, root, &rootOfTree, &parent, &children, &count) != 0) {
      for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, children[i], &attributes) == 0 ||
            attributes.c_class == InputOnly || attributes.map_state != IsViewable ||
            KeptAlready(children[i]))
          continue;
        // What the screen shows is copied whole; of the rest, the parts that
        // only the server paints (no one asked for their Expose events) are
        // whole once painted with the background.
        const RegionPtr shown = ShownPart(children[i], attributes);
        RegionPtr exposed = SelfPaintedArea(display, children[i], children[i]);
        const RegionPtr all = EmptyRegion();
        AddRect(all.get(), 0, 0, attributes.width, attributes.height);
        XIntersectRegion(exposed.get(), all.get(), exposed.get());
        XSubtractRegion(exposed.get(), shown.get(), exposed.get());
        if (XEmptyRegion(exposed.get())) continue;
        Watch& watch = watches_[children[i]];
        watch.exposed = std::move(exposed);
        if (damage) watch.damage = XDamageCreate(display, children[i], XDamageReportRawRectangles);
      }
      if (children != nullptr) XFree(children);
    }
    XCompositeRedirectSubwindows(display, root, CompositeRedirectAutomatic);
    // Every background the redirection painted is reported before the reply.
    XSync(display, False);
    if (damage) TakeDamage();
  }

  // Whether another client keeps the window redirected already (a
  // compositing manager, another process reading windows' own images): its
  // image is whole then, and this redirection exposes none of it. Only a
  // redirected window has a pixmap of its own to name.
  bool KeptAlready(Window topLevel) const {
    ErrorTrap trap(display_);
    const Pixmap pixmap = XCompositeNameWindowPixmap(display_, topLevel);
    if (trap.erred()) return false;
    XFreePixmap(display_, pixmap);
    return true;
  }

  // What the screen shows of a top-level window, in its own coordinates:
  // what the redirection copies into its pixmap.
  RegionPtr ShownPart(Window topLevel, const XWindowAttributes& attributes) const {
    const int x = attributes.x + attributes.border_width;
    const int y = attributes.y + attributes.border_width;
    RegionPtr shown = EmptyRegion();
    AddRect(shown.get(), 0, 0, attributes.width, attributes.height);
    const RegionPtr screen = EmptyRegion();
    AddRect(screen.get(), -x, -y, DisplayWidth(display_, DefaultScreen(display_)),
            DisplayHeight(display_, DefaultScreen(display_)));
    XIntersectRegion(shown.get(), screen.get(), shown.get());
    const Rect area{x, y, x + attributes.width, y + attributes.height};
    for (const CoveringWindow& above : WindowsCovering(WindowHandle(topLevel), area)) {
      const RegionPtr covered = EmptyRegion();
      AddRect(covered.get(), above.rect.left - x, above.rect.top - y,
              static_cast<int>(above.rect.width()), static_cast<int>(above.rect.height()));
      XSubtractRegion(shown.get(), covered.get(), shown.get());
    }
    return shown;
  }

  // Takes in the damage reported since the last call; a window with nothing
  // left to repaint for a while is watched no longer, so that its later
  // drawing does not pile up as events nobody reads.
  void TakeDamage() {
    XEvent event{};
    while (XCheckTypedEvent(display_, damageEventBase_ + XDamageNotify, &event)) {
      const auto& notify = reinterpret_cast<const XDamageNotifyEvent&>(event);
      const auto watched = watches_.find(notify.drawable);
      if (watched == watches_.end()) continue;
      Watch& watch = watched->second;
      const RegionPtr damaged = EmptyRegion();
      AddRect(damaged.get(), notify.area.x, notify.area.y, notify.area.width, notify.area.height);
      const RegionPtr again = EmptyRegion();
      XIntersectRegion(watch.once.get(), damaged.get(), again.get());
      XUnionRegion(watch.twice.get(), again.get(), watch.twice.get());
      XUnionRegion(watch.once.get(), damaged.get(), watch.once.get());
      watch.lastDamage = std::chrono::steady_clock::now();
    }
    // A client may repaint a part in several requests (a fill, then what
    // lies on it): once it has drawn over every exposed part, it is given a
    // moment to finish, or until it draws nothing for that long.
    const auto now = std::chrono::steady_clock::now();
    for (auto it = watches_.begin(); it != watches_.end();) {
      Watch& watch = it->second;
      if (!watch.repaintedAt && watch.Repainted()) watch.repaintedAt = now;
      if (watch.repaintedAt &&
          (now - *watch.repaintedAt >= kSettle || now - watch.lastDamage >= kSettle)) {
        XDamageDestroy(display_, it->second.damage);
        it = watches_.erase(it);
      } else {
        ++it;
      }
    }
  }

  Display* display_;
  std::mutex mutex_;
  int damageEventBase_ = -1;
  // The top-level windows with exposed parts not yet repainted.
  std::map<Window, Watch> watches_;
};

void RedirectTopLevelWindowsOnce(Display* display) { Redirection::Of(display); }

// Reads the part of the rectangle that lies inside a drawable of the given
// size; the rest of the picture is black.
bool GrabClipped(Display* display, Drawable drawable, int64_t drawableWidth, int64_t drawableHeight,
                 int32_t x, int32_t y, int32_t width, int32_t height, const BgraConsumer& use) {
  const int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
  const int64_t right = std::min<int64_t>(int64_t{x} + width, drawableWidth);
  const int64_t bottom = std::min<int64_t>(int64_t{y} + height, drawableHeight);
  const bool wholeInside =
      left == x && top == y && right == int64_t{x} + width && bottom == int64_t{y} + height;
  if (wholeInside) return Grab(display, drawable, x, y, width, height, use);

  BgraImage image = BlackImage(width, height);
  if (right > left && bottom > top) {
    const auto copyIn = [&](const BgraView& part) {
      for (int32_t row = 0; row < part.height; ++row)
        std::memcpy(image.row(static_cast<int32_t>(top - y) + row) + (left - x) * 4, part.row(row),
                    static_cast<std::size_t>(part.width) * 4);
    };
    if (!Grab(display, drawable, static_cast<int>(left), static_cast<int>(top),
              static_cast<int>(right - left), static_cast<int>(bottom - top), copyIn))
      return false;
  }
  use(image.view());
  return true;
}

}  // namespace

DisplayMode CurrentDisplayMode() {
  Display* display = Connection();
  if (display == nullptr) return {};
  const int screen = DefaultScreen(display);
  const int depth = DefaultDepth(display, screen);
  int count = 0;
  int bits = depth;
  std::unique_ptr<XPixmapFormatValues, x11::XFreeDeleter> formats(
      XListPixmapFormats(display, &count));
  for (int i = 0; formats && i < count; ++i)
    if (formats.get()[i].depth == depth) bits = formats.get()[i].bits_per_pixel;
  return {DisplayWidth(display, screen), DisplayHeight(display, screen), bits};
}

bool GrabScreen(int32_t x, int32_t y, int32_t width, int32_t height, const BgraConsumer& use) {
  Display* display = Connection();
  if (display == nullptr || !IsGrabbableSize(width, height, "GrabScreen")) return false;
  const int screen = DefaultScreen(display);
  return GrabClipped(display, DefaultRootWindow(display), DisplayWidth(display, screen),
                     DisplayHeight(display, screen), x, y, width, height, use);
}

bool GrabWindow(WindowHandle window,
                const std::function<void(const BgraView&, const WindowPlacement&)>& use) {
  Display* display = Connection();
  if (display == nullptr) return false;
  RedirectTopLevelWindowsOnce(display);
  const auto rect = WindowRect(window);
  if (!rect || !IsGrabbableSize(rect->width(), rect->height(), "GrabWindow")) return false;
  if (!Redirection::Of(display).WaitUntilWhole(static_cast<Window>(window.value()),
                                               std::chrono::seconds(1)))
    return false;
  // An X window has no frame of its own: its client area is all of it.
  const WindowPlacement placement{*rect, {rect->left, rect->top}};
  return Grab(display, static_cast<Drawable>(window.value()), 0, 0, static_cast<int>(rect->width()),
              static_cast<int>(rect->height()),
              [&](const BgraView& pixels) { use(pixels, placement); });
}

bool GrabDrawable(DrawableHandle drawable, int32_t x, int32_t y, int32_t width, int32_t height,
                  const BgraConsumer& use) {
  Display* display = Connection();
  if (display == nullptr || !IsGrabbableSize(width, height, "GrabDrawable")) return false;
  RedirectTopLevelWindowsOnce(display);
  Window root = None;
  int left = 0, top = 0;
  unsigned drawableWidth = 0, drawableHeight = 0, border = 0, depth = 0;
  ErrorTrap trap(display);
  const Status status = XGetGeometry(display, static_cast<Drawable>(drawable.value()), &root, &left,
                                     &top, &drawableWidth, &drawableHeight, &border, &depth);
  if (trap.refused(status, "XGetGeometry")) return false;
  if (depth != static_cast<unsigned>(DefaultDepth(display, DefaultScreen(display)))) {
    RecordFailure("GrabDrawable",
                  "a drawable of depth " + std::to_string(depth) + " is not the screen's depth");
    return false;
  }
  if (!Redirection::Of(display).WaitUntilWhole(static_cast<Window>(drawable.value()),
                                               std::chrono::seconds(1)))
    return false;
  return GrabClipped(display, static_cast<Drawable>(drawable.value()), drawableWidth,
                     drawableHeight, x, y, width, height, use);
}

}  // namespace yunfan::platform
