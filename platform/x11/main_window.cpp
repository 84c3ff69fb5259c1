#include "platform/main_window.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Round_Button.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/x11/caption_typesetter.h"
#include "platform/x11/display.h"

namespace yunfan::platform {
namespace {

// The window manager draws the frame here, so the outer size the layout was
// made for has to become a client size. The layout comes from a fixed-size
// Win32 window with a caption: 3 px borders on every side and a 26 px caption
// above the client area.
constexpr int32_t kFrameLeft = 3;
constexpr int32_t kFrameTop = 26;
constexpr int32_t kFrameWidth = 2 * kFrameLeft;
constexpr int32_t kFrameHeight = kFrameTop + 3;

// Keeps every coordinate sum far from int overflow and inside what X accepts.
constexpr int32_t kMaxCoordinate = 16384;

constexpr int kIconSide = 32;
constexpr std::size_t kIconBytes = std::size_t{kIconSide} * kIconSide * 4;

constexpr int32_t kMaxTextSize = 512;
constexpr int kBoldWeight = 600;

// A Win32 group box cuts its caption into the top edge a little from the left.
constexpr int kCaptionIndent = 6;
constexpr int kCaptionPadding = 2;

int32_t ClampCoordinate(int32_t value) {
  return std::clamp(value, -kMaxCoordinate, kMaxCoordinate);
}
int32_t ClampSize(int32_t value) { return std::clamp(value, int32_t{0}, kMaxCoordinate); }

void SetUpFltk() {
  static std::once_flag done;
  std::call_once(done, [] {
    x11::RegisterCaptionTypesetter();
    // FLTK's own scheme draws a check box as a sunken edge on two sides only,
    // which all but vanishes on the window's light face.
    Fl::scheme("gtk+");
    // The button-face colour of the Win32 window (F0F0F0), not FLTK's grey.
    Fl::background(0xF0, 0xF0, 0xF0);
  });
}

// FLTK opens its own X connection. The shared one is opened first: it tells
// whether there is an X server at all (FLTK would end the process instead)
// and it turns on Xlib's thread support before any other Xlib call.
bool OpenFltkDisplay() {
  if (x11::Connection() == nullptr) return false;
  fl_open_display();
  // FLTK installs a handler that prints every X error; ErrorTrap needs its
  // own handler to stay in place for the whole process. FLTK's handler of a
  // lost connection ends the process with exit(); ours does not run exit's
  // destructors under the worker threads.
  XSetErrorHandler(x11::RecordError);
  XSetIOErrorHandler(x11::EndOnLostDisplay);
  return true;
}

std::string WithUnixLineBreaks(const std::string& text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    result.push_back(text[i]);
  }
  return result;
}

bool IsToggle(ControlKind kind) {
  return kind == ControlKind::kCheckBox || kind == ControlKind::kRadioButton;
}

// Drawn like a Win32 group box: an etched frame whose top edge runs through
// the middle of the caption, the caption cut into it near the left. The inside
// is left alone, as controls of the window may show through.
class GroupBox : public Fl_Group {
 public:
  GroupBox(int x, int y, int w, int h) : Fl_Group(x, y, w, h) {
    box(FL_ENGRAVED_FRAME);
    align(FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE);
  }

 protected:
  void draw() override {
    if (damage() & ~FL_DAMAGE_CHILD) DrawFrameAndCaption();
    draw_children();
  }

 private:
  void DrawFrameAndCaption() {
    const int captionHeight = x11::LinePitch(labelsize());
    const int frameTop = std::min(captionHeight / 2, h());
    draw_box(box(), x(), y() + frameTop, w(), h() - frameTop, color());
    if (label() == nullptr || *label() == '\0') return;
    int captionWidth = 0, unusedHeight = 0;
    measure_label(captionWidth, unusedHeight);
    const int room = std::max(0, w() - 2 * kCaptionIndent);
    const int stripWidth = std::min(captionWidth + 2 * kCaptionPadding, room);
    fl_rectf(x() + kCaptionIndent, y(), stripWidth, captionHeight, color());
    draw_label(x() + kCaptionIndent + kCaptionPadding, y(),
               std::max(0, stripWidth - 2 * kCaptionPadding), captionHeight,
               FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
  }
};

struct Control {
  ControlKind kind = ControlKind::kLabel;
  Fl_Widget* widget = nullptr;       // owned by the window
  int32_t originX = 0, originY = 0;  // window coordinates, for its children
  std::function<void()> clicked;
  // Read from any thread without FLTK's lock, written on the window thread.
  std::atomic<bool> checked{false};
};

void OnControlClicked(Fl_Widget* widget, void* data) {
  auto* control = static_cast<Control*>(data);
  auto* button = static_cast<Fl_Button*>(widget);
  // A radio button is an FLTK toggle (so radios in different groups stay
  // independent); like Win32's, clicking it can only turn it on.
  if (control->kind == ControlKind::kRadioButton) button->value(1);
  if (IsToggle(control->kind)) control->checked.store(button->value() != 0);
  // A copy, as the handler may tear the window down.
  const std::function<void()> clicked = control->clicked;
  if (clicked) clicked();
}

class WindowHost;

// Requests from other threads carry a serial number, not a pointer: they
// may be delivered after their window is gone, even to a later window's loop.
class HostRegistry {
 public:
  static uint64_t Add(WindowHost* host) {
    std::lock_guard lock(mutex_);
    hosts_[++lastSerial_] = host;
    return lastSerial_;
  }
  static void Remove(uint64_t serial) {
    std::lock_guard lock(mutex_);
    hosts_.erase(serial);
  }
  static WindowHost* Find(uint64_t serial) {
    std::lock_guard lock(mutex_);
    const auto found = hosts_.find(serial);
    return found == hosts_.end() ? nullptr : found->second;
  }

 private:
  static inline std::mutex mutex_;
  static inline std::map<uint64_t, WindowHost*> hosts_;
  static inline uint64_t lastSerial_ = 0;
};

void* SerialAsData(uint64_t serial) {
  return reinterpret_cast<void*>(static_cast<uintptr_t>(serial));
}
uint64_t SerialFromData(void* data) { return reinterpret_cast<uintptr_t>(data); }

class WindowHost {
 public:
  WindowHost() : serial_(HostRegistry::Add(this)), windowThread_(std::this_thread::get_id()) {
    // Thread support: Fl::wait() releases the lock while it sleeps, and
    // Fl::awake() from other threads wakes it.
    Fl::lock();
  }

  ~WindowHost() {
    HostRegistry::Remove(serial_);
    Destroy();
    window_.reset();
    // The platform's other connection asks the server about windows, so the
    // X window is gone for it once the object is, as a Win32 one is: the
    // server has handled the destruction when XSync returns.
    if (fl_display != nullptr) XSync(fl_display, False);
    if (std::this_thread::get_id() == windowThread_) Fl::unlock();
  }

  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  bool Build(WindowDescription description) {
    if (!HasValidControlTree(description.controls)) return false;
    SetUpFltk();
    timerTick_ = std::move(description.timerTick);
    destroying_ = std::move(description.destroying);
    BuildWindow(description);
    for (ControlDescription& control : description.controls) AddControl(control);
    window_->show();
    // Handled by the server now rather than after the first wait, so the
    // window exists for the platform's other connection once Create returns.
    if (fl_display != nullptr) XSync(fl_display, False);
    if (window_->shown()) return true;
    destroying_ = nullptr;  // a window that never existed is not reported
    return false;
  }

  void RunMessageLoop() {
    while (!destroyed_) Fl::wait();
  }

  void RequestClose() { Fl::awake(OnCloseRequested, SerialAsData(serial_)); }

  void RequestTimerPeriod(int32_t milliseconds) {
    milliseconds = std::max(milliseconds, int32_t{0});
    if (std::this_thread::get_id() == windowThread_) {
      ApplyTimerPeriod(milliseconds);
      return;
    }
    requestedPeriod_.store(milliseconds);
    Fl::awake(OnTimerPeriodRequested, SerialAsData(serial_));
  }

  int32_t TimerPeriod() const { return appliedPeriod_.load(); }

  void RequestTitle(std::string title) {
    {
      std::lock_guard lock(titleMutex_);
      requestedTitle_ = std::move(title);
    }
    if (std::this_thread::get_id() == windowThread_)
      ApplyRequestedTitle();
    else
      Fl::awake(OnTitleRequested, SerialAsData(serial_));
  }

  bool IsChecked(int id) const {
    const Control* control = Find(id);
    return control != nullptr && IsToggle(control->kind) && control->checked.load();
  }

  void SetEnabled(int id, bool enabled) {
    Control* control = Find(id);
    if (control == nullptr || (control->widget->active() != 0) == enabled) return;
    if (enabled)
      control->widget->activate();
    else
      control->widget->deactivate();
    // The children of a group box and see-through widgets repaint over their
    // old pixels, so the window repaints the whole area behind them.
    const Fl_Widget& widget = *control->widget;
    window_->damage(FL_DAMAGE_ALL, widget.x(), widget.y(), widget.w(), widget.h());
  }

  bool IsEnabled(int id) const {
    const Control* control = Find(id);
    return control != nullptr && control->widget->active() != 0;
  }

  WindowHandle NativeWindow() const {
    if (!window_ || !window_->shown()) return {};
    return WindowHandle(fl_xid(window_.get()));
  }

 private:
  static bool HasValidControlTree(const std::vector<ControlDescription>& controls) {
    std::map<int, ControlKind> seen;
    for (const ControlDescription& control : controls) {
      if (control.id <= 0 || seen.count(control.id) != 0) return false;
      if (control.parent != 0) {
        const auto parent = seen.find(control.parent);
        if (parent == seen.end() || parent->second != ControlKind::kGroupBox) return false;
      }
      seen[control.id] = control.kind;
    }
    return true;
  }

  void BuildWindow(const WindowDescription& description) {
    const int32_t outerWidth = ClampSize(description.outerWidth);
    const int32_t outerHeight = ClampSize(description.outerHeight);
    const int clientWidth = std::max(outerWidth - kFrameWidth, int32_t{1});
    const int clientHeight = std::max(outerHeight - kFrameHeight, int32_t{1});
    int outerLeft = 0, outerTop = 0;
    if (description.outerPosition) {
      outerLeft = std::clamp(description.outerPosition->x, -kMaxCoordinate, kMaxCoordinate);
      outerTop = std::clamp(description.outerPosition->y, -kMaxCoordinate, kMaxCoordinate);
    } else {
      int screenX = 0, screenY = 0, screenWidth = 0, screenHeight = 0;
      Fl::screen_xywh(screenX, screenY, screenWidth, screenHeight, 0);
      outerLeft = screenX + (screenWidth - outerWidth) / 2;
      outerTop = screenY + (screenHeight - outerHeight) / 2;
    }
    // A window made at a place is shown there: FLTK hands the place to a
    // window manager as the user's own choice, which it keeps, putting its
    // frame around the client where the notional frame would be.
    const int left = outerLeft + kFrameLeft;
    const int top = outerTop + kFrameTop;

    Fl_Group::current(nullptr);
    window_ = std::make_unique<Fl_Double_Window>(left, top, clientWidth, clientHeight);
    window_->end();
    window_->copy_label(description.title.c_str());
    // The same class name as the Win32 window's, so both are found alike.
    window_->xclass(kMainWindowClass);
    window_->size_range(clientWidth, clientHeight, clientWidth, clientHeight);
    window_->callback(OnWindowClose, this);
    SetIcon(description.iconBgra);
  }

  void SetIcon(const std::vector<uint8_t>& bgra) {
    if (bgra.size() != kIconBytes) return;
    std::vector<uchar> rgba(bgra.size());
    for (std::size_t i = 0; i < bgra.size(); i += 4) {
      rgba[i] = bgra[i + 2];
      rgba[i + 1] = bgra[i + 1];
      rgba[i + 2] = bgra[i];
      rgba[i + 3] = bgra[i + 3];
    }
    const Fl_RGB_Image icon(rgba.data(), kIconSide, kIconSide, 4);
    window_->icon(&icon);  // FLTK keeps a copy
  }

  void AddControl(ControlDescription& description) {
    Fl_Group* parentGroup = window_.get();
    int32_t parentX = 0, parentY = 0;
    if (description.parent != 0) {
      const Control& parent = *controls_.at(description.parent);
      parentGroup = static_cast<Fl_Group*>(parent.widget);
      parentX = parent.originX;
      parentY = parent.originY;
    }
    auto control = std::make_unique<Control>();
    control->kind = description.kind;
    control->originX = parentX + ClampCoordinate(description.left);
    control->originY = parentY + ClampCoordinate(description.top);
    control->clicked = std::move(description.clicked);

    Fl_Group::current(nullptr);
    Fl_Widget* widget = MakeWidget(description.kind, control->originX, control->originY,
                                   ClampSize(description.width), ClampSize(description.height));
    Fl_Group::current(nullptr);
    control->widget = widget;
    widget->labeltype(x11::kPlainTextLabel);
    widget->labelfont(x11::kCaptionFont);
    widget->labelsize(x11::kDefaultCaptionSize);
    if (description.kind == ControlKind::kLabel) {
      widget->copy_label(WithUnixLineBreaks(description.text).c_str());
      ApplyLabelStyle(*widget, description.style);
    } else {
      widget->copy_label(description.text.c_str());
    }
    if (description.kind != ControlKind::kGroupBox && description.kind != ControlKind::kLabel)
      widget->callback(OnControlClicked, control.get());
    if (!description.enabled) widget->deactivate();
    parentGroup->add(widget);
    controls_[description.id] = std::move(control);
  }

  static Fl_Widget* MakeWidget(ControlKind kind, int x, int y, int w, int h) {
    switch (kind) {
      case ControlKind::kGroupBox: {
        auto* group = new GroupBox(x, y, w, h);
        group->end();
        return group;
      }
      case ControlKind::kCheckBox:
        return WithWrappedCaption(new Fl_Check_Button(x, y, w, h));
      case ControlKind::kRadioButton:
        return WithWrappedCaption(new Fl_Round_Button(x, y, w, h));
      case ControlKind::kPushButton:
        return new Fl_Button(x, y, w, h);
      case ControlKind::kLabel:
        break;
    }
    auto* label = new Fl_Box(FL_NO_BOX, x, y, w, h, nullptr);
    label->align(FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE | FL_ALIGN_WRAP | FL_ALIGN_CLIP);
    return label;
  }

  static Fl_Widget* WithWrappedCaption(Fl_Widget* button) {
    button->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP | FL_ALIGN_CLIP);
    return button;
  }

  static void ApplyLabelStyle(Fl_Widget& widget, const LabelStyle& style) {
    widget.labelfont(style.weight >= kBoldWeight ? x11::kBoldCaptionFont : x11::kCaptionFont);
    if (style.pixelHeight > 0) widget.labelsize(std::min(style.pixelHeight, kMaxTextSize));
    if (style.hasColour) {
      const auto red = static_cast<uchar>(style.colour & 0xFF);
      const auto green = static_cast<uchar>((style.colour >> 8) & 0xFF);
      const auto blue = static_cast<uchar>((style.colour >> 16) & 0xFF);
      widget.labelcolor(fl_rgb_color(red, green, blue));
    }
  }

  Control* Find(int id) const {
    const auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : found->second.get();
  }

  void ApplyTimerPeriod(int32_t milliseconds) {
    if (destroyed_ || milliseconds == appliedPeriod_.load()) return;
    Fl::remove_timeout(OnTimer, this);
    appliedPeriod_.store(milliseconds);
    if (milliseconds > 0) Fl::add_timeout(PeriodSeconds(), OnTimer, this);
  }

  double PeriodSeconds() const { return appliedPeriod_.load() / 1000.0; }

  void Destroy() {
    if (destroyed_) return;
    destroyed_ = true;
    Fl::remove_timeout(OnTimer, this);
    const std::function<void()> destroying = std::move(destroying_);
    if (destroying) destroying();
    if (window_) window_->hide();
  }

  static void OnTimer(void* data) {
    auto* host = static_cast<WindowHost*>(data);
    // Re-armed first, so the schedule does not drift by the handler's time
    // and the handler may still change or stop it.
    Fl::repeat_timeout(host->PeriodSeconds(), OnTimer, data);
    const std::function<void()> tick = host->timerTick_;
    if (tick) tick();
  }

  static void OnWindowClose(Fl_Widget*, void* data) {
    // FLTK closes a window on Escape; a Win32 window does not.
    if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
    static_cast<WindowHost*>(data)->Destroy();
  }

  static void OnCloseRequested(void* data) {
    if (WindowHost* host = HostRegistry::Find(SerialFromData(data))) host->Destroy();
  }

  static void OnTitleRequested(void* data) {
    if (WindowHost* host = HostRegistry::Find(SerialFromData(data))) host->ApplyRequestedTitle();
  }

  void ApplyRequestedTitle() {
    std::lock_guard lock(titleMutex_);
    if (window_) window_->copy_label(requestedTitle_.c_str());
  }

  static void OnTimerPeriodRequested(void* data) {
    if (WindowHost* host = HostRegistry::Find(SerialFromData(data)))
      host->ApplyTimerPeriod(host->requestedPeriod_.load());
  }

  const uint64_t serial_;
  const std::thread::id windowThread_;
  std::function<void()> timerTick_;
  std::function<void()> destroying_;
  // Filled before the window is shown and never changed after, so other
  // threads may look controls up while the window thread runs.
  std::map<int, std::unique_ptr<Control>> controls_;
  std::unique_ptr<Fl_Double_Window> window_;
  std::atomic<int32_t> requestedPeriod_{0};
  std::mutex titleMutex_;
  std::string requestedTitle_;  // under titleMutex_
  std::atomic<int32_t> appliedPeriod_{0};
  bool destroyed_ = false;
};

}  // namespace

struct MainWindow::Native : WindowHost {};

std::unique_ptr<MainWindow> MainWindow::Create(WindowDescription description) {
  if (!OpenFltkDisplay()) return nullptr;
  auto native = std::make_unique<Native>();
  if (!native->Build(std::move(description))) return nullptr;
  return std::unique_ptr<MainWindow>(new MainWindow(std::move(native)));
}

MainWindow::MainWindow(std::unique_ptr<Native> native) : native_(std::move(native)) {}

// Like DestroyWindow, tearing down a window that is still open reports it.
MainWindow::~MainWindow() = default;

void MainWindow::RunMessageLoop() { native_->RunMessageLoop(); }

void MainWindow::Close() { native_->RequestClose(); }

bool MainWindow::IsChecked(int id) const { return native_->IsChecked(id); }

void MainWindow::SetEnabled(int id, bool enabled) { native_->SetEnabled(id, enabled); }

bool MainWindow::IsEnabled(int id) const { return native_->IsEnabled(id); }

void MainWindow::SetTimerPeriod(int32_t milliseconds) { native_->RequestTimerPeriod(milliseconds); }

int32_t MainWindow::TimerPeriod() const { return native_->TimerPeriod(); }

void MainWindow::SetTitle(std::string title) { native_->RequestTitle(std::move(title)); }

WindowHandle MainWindow::NativeWindow() const { return native_->NativeWindow(); }

}  // namespace yunfan::platform
