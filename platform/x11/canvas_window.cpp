#include "platform/canvas_window.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>
#include <utility>

#include "core/failure.h"
#include "platform/x11/display.h"

namespace yunfan::platform {
namespace {

constexpr int32_t kMaxSide = 8192;
constexpr int kIconSide = 32;
constexpr std::size_t kIconBytes = std::size_t{kIconSide} * kIconSide * 4;

// FLTK opens its own connection; the shared one first tells whether there is
// a server at all (FLTK would end the process) and keeps our error handlers.
bool OpenFltkDisplay() {
  if (x11::Connection() == nullptr) return false;
  fl_open_display();
  XSetErrorHandler(x11::RecordError);
  XSetIOErrorHandler(x11::EndOnLostDisplay);
  return true;
}

CanvasKey KeyOf(int key) {
  switch (key) {
    case FL_Left:
      return CanvasKey::kLeft;
    case FL_Right:
      return CanvasKey::kRight;
    case FL_Up:
      return CanvasKey::kUp;
    case FL_Down:
      return CanvasKey::kDown;
    case FL_Enter:
    case FL_KP_Enter:
      return CanvasKey::kEnter;
    case ' ':
      return CanvasKey::kSpace;
    case FL_Escape:
      return CanvasKey::kEscape;
    default:
      return CanvasKey::kNone;
  }
}

char CharacterOf(int key) {
  if (key >= 'a' && key <= 'z') return static_cast<char>(key);
  if (key >= '0' && key <= '9') return static_cast<char>(key);
  return 0;
}

class Canvas : public Fl_Double_Window {
 public:
  Canvas(int x, int y, int w, int h) : Fl_Double_Window(x, y, w, h) {}

  std::function<void(const CanvasInput&)> input;
  std::function<BgraImage()> paint;
  std::vector<uint8_t> rgb;  // the picture shown, 3 bytes a pixel
  int pictureWidth = 0, pictureHeight = 0;
  bool stale = true;  // the picture is to be asked for again

 protected:
  void draw() override {
    if (stale && paint) Take(paint());
    stale = false;
    if (pictureWidth > 0 && pictureHeight > 0)
      fl_draw_image(rgb.data(), 0, 0, pictureWidth, pictureHeight, 3);
    if (pictureWidth < w()) fl_rectf(pictureWidth, 0, w() - pictureWidth, h(), FL_BACKGROUND_COLOR);
    if (pictureHeight < h())
      fl_rectf(0, pictureHeight, w(), h() - pictureHeight, FL_BACKGROUND_COLOR);
  }

  void Take(const BgraImage& picture) {
    pictureWidth = std::min(picture.width, w());
    pictureHeight = std::min(picture.height, h());
    if (picture.empty() || pictureWidth <= 0 || pictureHeight <= 0) {
      pictureWidth = pictureHeight = 0;
      return;
    }
    rgb.resize(std::size_t{3} * pictureWidth * pictureHeight);
    uint8_t* out = rgb.data();
    for (int32_t y = 0; y < pictureHeight; ++y) {
      const uint8_t* row = picture.row(y);
      for (int32_t x = 0; x < pictureWidth; ++x, out += 3) {
        out[0] = row[4 * x + 2];
        out[1] = row[4 * x + 1];
        out[2] = row[4 * x];
      }
    }
  }

  int handle(int event) override {
    CanvasInput given;
    given.at = {Fl::event_x(), Fl::event_y()};
    given.shift = (Fl::event_state() & FL_SHIFT) != 0;
    switch (event) {
      case FL_FOCUS:
      case FL_UNFOCUS:
      case FL_ENTER:
      case FL_LEAVE:
        return 1;
      case FL_PUSH:
        if (Fl::event_button() != FL_LEFT_MOUSE) return 1;
        Fl::focus(this);
        given.kind = CanvasInput::Kind::kPress;
        break;
      case FL_DRAG:
        given.kind = CanvasInput::Kind::kDrag;
        break;
      case FL_RELEASE:
        if (Fl::event_button() != FL_LEFT_MOUSE) return 1;
        given.kind = CanvasInput::Kind::kRelease;
        break;
      case FL_MOVE:
        given.kind = CanvasInput::Kind::kMove;
        break;
      case FL_KEYDOWN:
      case FL_SHORTCUT: {
        given.kind = CanvasInput::Kind::kKey;
        given.key = KeyOf(Fl::event_key());
        given.character = CharacterOf(Fl::event_key());
        if (given.key == CanvasKey::kNone && given.character == 0) return 0;
        break;
      }
      default:
        return Fl_Double_Window::handle(event);
    }
    if (input) input(given);
    return 1;
  }
};

}  // namespace

struct CanvasWindow::Native {
  std::unique_ptr<Canvas> window;
  std::function<void()> timerTick;
  std::function<void()> closing;
  double periodSeconds = 0;
  bool closed = false;

  ~Native() {
    Fl::remove_timeout(OnTimer, this);
    window.reset();
    if (fl_display != nullptr) XSync(fl_display, False);
  }

  void Finish() {
    if (closed) return;
    closed = true;
    Fl::remove_timeout(OnTimer, this);
    const std::function<void()> ending = std::move(closing);
    if (ending) ending();
    if (window) window->hide();
  }

  static void OnTimer(void* data) {
    auto* native = static_cast<Native*>(data);
    Fl::repeat_timeout(native->periodSeconds, OnTimer, data);
    const std::function<void()> tick = native->timerTick;
    if (tick) tick();
  }

  static void OnClose(Fl_Widget*, void* data) {
    // FLTK closes a window on Escape; the cutter gives Escape its own use.
    if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) {
      auto* native = static_cast<Native*>(data);
      CanvasInput given;
      given.kind = CanvasInput::Kind::kKey;
      given.key = CanvasKey::kEscape;
      if (native->window->input) native->window->input(given);
      return;
    }
    static_cast<Native*>(data)->Finish();
  }
};

std::unique_ptr<CanvasWindow> CanvasWindow::Create(CanvasDescription description) {
  if (!OpenFltkDisplay()) return nullptr;
  const int width = std::clamp(description.clientWidth, 1, kMaxSide);
  const int height = std::clamp(description.clientHeight, 1, kMaxSide);
  auto native = std::make_unique<Native>();
  int screenX = 0, screenY = 0, screenWidth = 0, screenHeight = 0;
  Fl::screen_xywh(screenX, screenY, screenWidth, screenHeight, 0);
  Fl_Group::current(nullptr);
  Point at{std::max(screenX, screenX + (screenWidth - width) / 2),
           std::max(screenY, screenY + (screenHeight - height) / 2)};
  if (description.outerPosition)
    at = {std::clamp(description.outerPosition->x, -kMaxSide, kMaxSide),
          std::clamp(description.outerPosition->y, -kMaxSide, kMaxSide)};
  native->window = std::make_unique<Canvas>(at.x, at.y, width, height);
  native->window->end();
  native->window->copy_label(description.title.c_str());
  native->window->xclass(kCanvasWindowClass);
  native->window->size_range(width, height, width, height);
  native->window->callback(Native::OnClose, native.get());
  native->window->input = std::move(description.input);
  native->window->paint = std::move(description.paint);
  if (description.iconBgra.size() == kIconBytes) {
    std::vector<uchar> rgba(kIconBytes);
    for (std::size_t i = 0; i < kIconBytes; i += 4) {
      rgba[i] = description.iconBgra[i + 2];
      rgba[i + 1] = description.iconBgra[i + 1];
      rgba[i + 2] = description.iconBgra[i];
      rgba[i + 3] = description.iconBgra[i + 3];
    }
    const Fl_RGB_Image icon(rgba.data(), kIconSide, kIconSide, 4);
    native->window->icon(&icon);
  }
  native->timerTick = std::move(description.timerTick);
  native->closing = std::move(description.closing);
  native->window->show();
  if (fl_display != nullptr) XSync(fl_display, False);
  if (!native->window->shown()) {
    RecordFailure("Fl_Window::show", "the window could not be shown");
    native->closing = nullptr;
    return nullptr;
  }
  if (description.timerMilliseconds > 0) {
    native->periodSeconds = description.timerMilliseconds / 1000.0;
    Fl::add_timeout(native->periodSeconds, Native::OnTimer, native.get());
  }
  return std::unique_ptr<CanvasWindow>(new CanvasWindow(std::move(native)));
}

CanvasWindow::CanvasWindow(std::unique_ptr<Native> native) : native_(std::move(native)) {}

CanvasWindow::~CanvasWindow() { native_->Finish(); }

void CanvasWindow::Invalidate() {
  native_->window->stale = true;
  native_->window->redraw();
}

void CanvasWindow::RunMessageLoop() {
  while (!native_->closed && native_->window->shown()) Fl::wait();
}

void CanvasWindow::Close() { native_->Finish(); }

void CanvasWindow::SetTitle(const std::string& title) {
  native_->window->copy_label(title.c_str());
}

WindowHandle CanvasWindow::NativeWindow() const {
  if (!native_->window || !native_->window->shown()) return {};
  return WindowHandle(fl_xid(native_->window.get()));
}

}  // namespace yunfan::platform
