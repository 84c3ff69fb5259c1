// The X11 window of the stand-in table: a top-level window with the table's
// class and title holding the game frame (directly, or inside a panel for the
// grandchild decoy), a child window that shows the frame image and turns
// pointer events (and the posted-message client messages of our sender) back
// into Win32 mouse messages.
#include <X11/X.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bot/button_templates.h"
#include "tools/table-sim/table_session.h"
#include "tools/table-sim/window_icon.h"
#include "tools/table-sim/window_tree.h"

namespace yunfan::table_sim {
namespace {

static_assert(kXShiftMask == ShiftMask && kXControlMask == ControlMask &&
              kXButton1Mask == Button1Mask && kXButton2Mask == Button2Mask &&
              kXButton3Mask == Button3Mask);

constexpr char kResourceName[] = "table-sim";

// A thin border of the table window around the game frame, so a capture of
// the wrong window shows.
constexpr int kFrameMargin = 4;
constexpr int kTablePosition = 32;
constexpr unsigned long kMarginPixel = 0x202020;

constexpr long kFrameEvents =
    ButtonPressMask | ButtonReleaseMask | PointerMotionMask | ExposureMask | StructureNotifyMask;

struct Atoms {
  Atom wmProtocols;
  Atom wmDeleteWindow;
  Atom netWmName;
  Atom netWmPid;
  Atom netWmIcon;
  Atom utf8String;
  Atom win32Message;
};

Atoms InternAtoms(Display* display) {
  return Atoms{XInternAtom(display, "WM_PROTOCOLS", False),
               XInternAtom(display, "WM_DELETE_WINDOW", False),
               XInternAtom(display, "_NET_WM_NAME", False),
               XInternAtom(display, "_NET_WM_PID", False),
               XInternAtom(display, "_NET_WM_ICON", False),
               XInternAtom(display, "UTF8_STRING", False),
               XInternAtom(display, "_YUNFAN_WIN32_MESSAGE", False)};
}

// The frame image is blue, green, red, unused in memory: a 24-bit TrueColor
// visual with these masks takes it as it is.
bool FindBgrxVisual(Display* display, XVisualInfo& info) {
  return XMatchVisualInfo(display, DefaultScreen(display), 24, TrueColor, &info) &&
         info.red_mask == 0xFF0000 && info.green_mask == 0xFF00 && info.blue_mask == 0xFF;
}

// The pixel of a blue, green, red colour in the visual FindBgrxVisual picks.
unsigned long PixelOf(const std::array<uint8_t, 3>& bgr) {
  return (static_cast<unsigned long>(bgr[2]) << 16) | (static_cast<unsigned long>(bgr[1]) << 8) |
         bgr[0];
}

// Names a window for finders that read WM_NAME / WM_CLASS and for those that
// read _NET_WM_NAME.
void NameWindow(Display* display, const Atoms& atoms, Window window, const char* title,
                const char* className, XSizeHints* sizeHints) {
  XClassHint classHint;
  std::string name = kResourceName;
  std::string klass = className;
  classHint.res_name = name.data();
  classHint.res_class = klass.data();
  Xutf8SetWMProperties(display, window, title, title, nullptr, 0, sizeHints, nullptr, &classHint);
  const std::string utf8 = title;
  XChangeProperty(display, window, atoms.netWmName, atoms.utf8String, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(utf8.data()),
                  static_cast<int>(utf8.size()));
}

class TableWindow {
 public:
  TableWindow(Display* display, const XVisualInfo& visual, TableSession& session)
      : display_(display), visual_(visual), session_(session), atoms_(InternAtoms(display)) {}

  ~TableWindow() {
    if (gc_) XFreeGC(display_, gc_);
    if (table_) XDestroyWindow(display_, table_);
    if (colormap_) XFreeColormap(display_, colormap_);
  }
  TableWindow(const TableWindow&) = delete;
  TableWindow& operator=(const TableWindow&) = delete;

  void Create(const WindowTree& tree) {
    const Window root = RootWindow(display_, visual_.screen);
    colormap_ = XCreateColormap(display_, root, visual_.visual, AllocNone);
    CreateTable(root, tree.tableTitle);
    const unsigned long felt = PixelOf(session_.felt());
    // The panel takes the frame's place, so the frame shows where it always does.
    const Window panel = tree.framePanel ? CreatePanel(felt) : 0;
    const int offset = panel ? 0 : kFrameMargin;
    frame_ = CreateWindow(panel ? panel : table_, offset, offset, FrameWidth(), FrameHeight(), felt,
                          kFrameEvents);
    NameWindow(display_, atoms_, frame_, tree.frameTitle.c_str(), kGameFrameClass, nullptr);

    gc_ = XCreateGC(display_, frame_, 0, nullptr);
    XMapWindow(display_, frame_);
    if (panel) XMapWindow(display_, panel);
    XMapWindow(display_, table_);
    XFlush(display_);
  }

  // Runs until the window is closed or the session has played its rounds.
  void Run() {
    bool ready = false;
    const Clock::time_point start = Clock::now();
    Clock::time_point nextFrame = start + kVaryingFrameInterval;
    while (!done_) {
      if (session_.varies() && !WaitForEventUntil(nextFrame)) {
        ShowNextFrame(start);
        // A table held up (a stopped process) goes on from now, not in a burst.
        nextFrame = std::max(nextFrame + kVaryingFrameInterval, Clock::now());
        continue;
      }
      XEvent event;
      XNextEvent(display_, &event);
      switch (event.type) {
        case Expose:
          if (event.xexpose.window != frame_) break;
          Paint(event.xexpose.x, event.xexpose.y, event.xexpose.width, event.xexpose.height);
          if (!ready && event.xexpose.count == 0) {
            XSync(display_, False);
            session_.LogReady(frame_, static_cast<uint32_t>(getpid()));
            ready = true;
          }
          break;
        case MotionNotify:
          OnPointer(event.xmotion.window, {XPointerEventKind::kMotion, 0, event.xmotion.state,
                                           event.xmotion.x, event.xmotion.y});
          break;
        case ButtonPress:
        case ButtonRelease:
          OnPointer(event.xbutton.window,
                    {event.type == ButtonPress ? XPointerEventKind::kButtonPress
                                               : XPointerEventKind::kButtonRelease,
                     event.xbutton.button, event.xbutton.state, event.xbutton.x, event.xbutton.y});
          break;
        case ClientMessage:
          OnClientMessage(event.xclient);
          break;
        case DestroyNotify:
          if (event.xdestroywindow.window == table_) {
            table_ = 0;
            done_ = true;
          }
          break;
        default:
          break;
      }
    }
  }

 private:
  using Clock = std::chrono::steady_clock;

  // False when `deadline` came first. Events already read from the
  // connection count: XPending looks at those before the socket.
  bool WaitForEventUntil(Clock::time_point deadline) {
    while (XPending(display_) == 0) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) return false;
      pollfd connection{ConnectionNumber(display_), POLLIN, 0};
      poll(&connection, 1, static_cast<int>(left.count()));
    }
    return true;
  }

  // Only the buttons change between frames, so only they are sent again.
  void ShowNextFrame(Clock::time_point start) {
    session_.ShowNextFrame(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start));
    for (const PlacedButton& placed : session_.shown()) {
      const Rect& r = placed.rect;
      const int left = std::max(r.x, 0);
      const int top = std::max(r.y, 0);
      const int right = std::min(r.right(), FrameWidth());
      const int bottom = std::min(r.bottom(), FrameHeight());
      if (left < right && top < bottom) Paint(left, top, right - left, bottom - top);
    }
    XFlush(display_);
  }

  // The frame as shown, stretched by the session's scale.
  int FrameWidth() const { return session_.frame().width; }
  int FrameHeight() const { return session_.frame().height; }

  void CreateTable(Window root, const std::string& title) {
    const int width = FrameWidth() + 2 * kFrameMargin;
    const int height = FrameHeight() + 2 * kFrameMargin;
    table_ = CreateWindow(root, kTablePosition, kTablePosition, width, height, kMarginPixel,
                          StructureNotifyMask);
    // A fixed-size window placed where asked, with or without a manager.
    XSizeHints hints{};
    hints.flags = PPosition | USPosition | PMinSize | PMaxSize;
    hints.x = hints.y = kTablePosition;
    hints.min_width = hints.max_width = width;
    hints.min_height = hints.max_height = height;
    NameWindow(display_, atoms_, table_, title.c_str(), kTableClass, &hints);
    const long pid = static_cast<long>(getpid());
    XChangeProperty(display_, table_, atoms_.netWmPid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    XSetWMProtocols(display_, table_, &atoms_.wmDeleteWindow, 1);
    SetIcon();
  }

  // Every size of the icon in one _NET_WM_ICON, each as width, height and
  // pixels; format-32 data goes to Xlib as longs.
  void SetIcon() {
    std::vector<long> words;
    for (const int32_t side : kIconSides) {
      words.push_back(side);
      words.push_back(side);
      for (const uint32_t pixel : WindowIconArgb(side)) words.push_back(static_cast<long>(pixel));
    }
    XChangeProperty(display_, table_, atoms_.netWmIcon, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(words.data()),
                    static_cast<int>(words.size()));
  }

  Window CreatePanel(unsigned long background) {
    const Window panel = CreateWindow(table_, kFrameMargin, kFrameMargin, FrameWidth(),
                                      FrameHeight(), background, NoEventMask);
    NameWindow(display_, atoms_, panel, kPanelTitle, kPanelClass, nullptr);
    return panel;
  }

  Window CreateWindow(Window parent, int x, int y, int width, int height, unsigned long background,
                      long events) {
    XSetWindowAttributes attributes{};
    attributes.colormap = colormap_;
    attributes.border_pixel = 0;
    attributes.background_pixel = background;
    attributes.event_mask = events;
    return XCreateWindow(display_, parent, x, y, static_cast<unsigned>(width),
                         static_cast<unsigned>(height), 0, 24, InputOutput, visual_.visual,
                         CWColormap | CWBorderPixel | CWBackPixel | CWEventMask, &attributes);
  }

  void Paint(int x, int y, int width, int height) {
    const BgraImage& frame = session_.frame();
    XImage* image =
        XCreateImage(display_, visual_.visual, 24, ZPixmap, 0,
                     reinterpret_cast<char*>(const_cast<uint8_t*>(frame.pixels.data())),
                     static_cast<unsigned>(frame.width), static_cast<unsigned>(frame.height), 32,
                     static_cast<int>(frame.stride()));
    if (!image) return;
    // The buffer's byte order is fixed; Xlib swaps if the server's differs.
    image->byte_order = LSBFirst;
    XPutImage(display_, frame_, gc_, image, x, y, x, y, static_cast<unsigned>(width),
              static_cast<unsigned>(height));
    image->data = nullptr;  // the session owns the pixels
    XDestroyImage(image);
  }

  void OnPointer(Window window, const XPointerEvent& event) {
    if (window != frame_) return;
    if (const std::optional<MouseMessage> message = DecodeXPointerEvent(event)) Dispatch(*message);
  }

  void OnClientMessage(const XClientMessageEvent& event) {
    if (event.window == table_ && event.message_type == atoms_.wmProtocols &&
        static_cast<Atom>(event.data.l[0]) == atoms_.wmDeleteWindow) {
      done_ = true;
      return;
    }
    if (event.window != frame_ || event.message_type != atoms_.win32Message || event.format != 32) {
      return;
    }
    // Format-32 data arrives as longs; only the low 32 bits were sent.
    auto word = [&](int i) { return static_cast<uint32_t>(event.data.l[i] & 0xFFFFFFFF); };
    Dispatch(MouseMessageFromWords(word(0), word(1), word(2)));
  }

  void Dispatch(const MouseMessage& message) {
    const TableSession::Reaction reaction = session_.OnMouse(message);
    if (reaction.redraw) {
      Paint(0, 0, FrameWidth(), FrameHeight());
      XFlush(display_);
    }
    if (reaction.finished) done_ = true;
  }

  Display* display_;
  XVisualInfo visual_;
  TableSession& session_;
  Atoms atoms_;
  Colormap colormap_ = 0;
  Window table_ = 0;
  Window frame_ = 0;
  GC gc_ = nullptr;
  bool done_ = false;
};

int Fail(const std::string& message) {
  std::fprintf(stderr, "table-sim: %s\n", message.c_str());
  return 1;
}

int Run(const Options& options) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return Fail("cannot open the X display (is DISPLAY set?)");
  XVisualInfo visual;
  if (!FindBgrxVisual(display, visual)) {
    XCloseDisplay(display);
    return Fail("the X screen has no 24-bit TrueColor visual with 8-bit red, green, blue");
  }

  std::string error;
  std::optional<TableSession> session =
      StartLoggedSession(options, AllButtonTemplates(), TableFontPainter(), error);
  if (!session) {
    XCloseDisplay(display);
    return Fail(error);
  }
  {
    TableWindow window(display, visual, *session);
    window.Create(TableWindowTree(options.mode, options.decoy));
    window.Run();
  }
  XCloseDisplay(display);
  session->LogExit();
  return 0;
}

}  // namespace
}  // namespace yunfan::table_sim

int main(int argc, char** argv) {
  using namespace yunfan::table_sim;
  // Xutf8 converts the titles for WM_NAME through the locale's converters.
  std::setlocale(LC_ALL, "");
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return RunCommandLine(arguments, Run);
}
