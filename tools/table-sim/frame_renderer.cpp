#include "tools/table-sim/frame_renderer.h"

#include <algorithm>
#include <cstring>

#include "bitmap/bmp_decoder.h"

namespace yunfan::table_sim {
namespace {

using Colour = std::array<uint8_t, 3>;

constexpr Colour kSeatColour{0x33, 0x45, 0x5E};
constexpr Colour kCardEdgeColour{0xEE, 0xEE, 0xEE};
constexpr Colour kCardBackColour{0x3A, 0x2E, 0xA8};

constexpr Size kCardSize{18, 26};
constexpr int kCardsPerHand = 5;
constexpr int kCardStep = 22;
constexpr int kCardEdge = 2;

// A plain filled rectangle of the table's furniture; `inner` (optional) is a
// second colour inset by kCardEdge, which is how a card back looks.
struct Decoration {
  Rect rect;
  Colour fill;
  std::optional<Colour> inner;
};

// Each seat's hand of card backs lies towards the middle.
constexpr std::array<std::array<int, 2>, 5> kHandOrigins{{
    {345, 520},
    {16, 290},
    {193, 60},
    {497, 60},
    {673, 290},
}};

std::vector<Decoration> TableFurniture() {
  std::vector<Decoration> furniture;
  for (const Rect& seat : kSeats) furniture.push_back({seat, kSeatColour, std::nullopt});
  for (const auto& [x, y] : kHandOrigins) {
    for (int card = 0; card < kCardsPerHand; ++card) {
      const Rect rect{x + card * kCardStep, y, kCardSize.width, kCardSize.height};
      furniture.push_back({rect, kCardEdgeColour, kCardBackColour});
    }
  }
  return furniture;
}

void FillRect(BgraImage& image, const Rect& rect, const Colour& colour) {
  const int left = std::max(rect.x, 0);
  const int right = std::min(rect.right(), image.width);
  const int top = std::max(rect.y, 0);
  const int bottom = std::min(rect.bottom(), image.height);
  if (left >= right || top >= bottom) return;
  uint8_t* first = image.row(top) + 4 * static_cast<std::size_t>(left);
  for (int x = 0; x < right - left; ++x) std::memcpy(first + 4 * x, colour.data(), colour.size());
  const std::size_t bytes = 4 * static_cast<std::size_t>(right - left);
  for (int y = top + 1; y < bottom; ++y) {
    std::memcpy(image.row(y) + 4 * static_cast<std::size_t>(left), first, bytes);
  }
}

bool ClearOfPictures(const Rect& rect, std::span<const PlacedButton> shown) {
  return std::none_of(shown.begin(), shown.end(), [&](const PlacedButton& placed) {
    return rect.closeTo(placed.rect, kDecorationClearance);
  });
}

// Copies a picture whole; the caller's rectangle is inside the frame.
void CopyPicture(BgraImage& frame, const BgraImage& picture, int left, int top) {
  const std::size_t bytes = picture.stride();
  for (int y = 0; y < picture.height; ++y) {
    uint8_t* target = frame.row(top + y) + 4 * static_cast<std::size_t>(left);
    std::memcpy(target, picture.row(y), bytes);
    for (std::size_t i = 3; i < bytes; i += 4) target[i] = 0;
  }
}

void DrawGlyphs(BgraImage& frame, const PaintedText& text) {
  const Rect& cell = text.label.cell;
  const TextGrid& glyphs = text.glyphs;
  for (int y = 0; y < glyphs.height; ++y) {
    if (cell.y + y < 0 || cell.y + y >= frame.height) continue;
    for (int x = 0; x < glyphs.width; ++x) {
      if (!glyphs.at(x, y) || cell.x + x < 0 || cell.x + x >= frame.width) continue;
      std::memcpy(frame.row(cell.y + y) + 4 * static_cast<std::size_t>(cell.x + x),
                  text.label.colour.data(), 3);
    }
  }
}

bool InsideFrame(const Rect& rect) {
  return rect.x >= 0 && rect.y >= 0 && rect.right() <= kFrameWidth && rect.bottom() <= kFrameHeight;
}

}  // namespace

bool TextIsClear(const TextLabel& label, std::span<const PlacedButton> shown) {
  const Rect& area = label.seat >= 0 ? kSeats[static_cast<std::size_t>(label.seat)] : label.cell;
  return ClearOfPictures(area, shown) && !area.closeTo(kFeltCorner, 0);
}

std::optional<PictureSet> PictureSet::Decode(std::span<const NamedTemplate> files,
                                             std::string& error) {
  PictureSet set;
  std::array<bool, kButtonCount> found{};
  for (const NamedTemplate& file : files) {
    const std::optional<Button> button = ButtonFromName(file.name);
    if (!button) continue;
    std::optional<BgraImage> image = DecodeBmp(file.bytes);
    if (!image || image->empty()) {
      error = "button picture " + std::string(file.name) + " does not decode";
      return std::nullopt;
    }
    if (image->width > kFrameWidth - 2 * kEdgeMargin ||
        image->height > kFrameHeight - 2 * kEdgeMargin) {
      error = "button picture " + std::string(file.name) + " is too large for the table";
      return std::nullopt;
    }
    set.pictures_[static_cast<std::size_t>(*button)] = std::move(*image);
    found[static_cast<std::size_t>(*button)] = true;
  }
  for (std::size_t i = 0; i < kButtonCount; ++i) {
    if (!found[i]) {
      error = "no button picture " + std::string(ButtonName(static_cast<Button>(i)));
      return std::nullopt;
    }
  }
  return set;
}

Size PictureSet::size(Button button) const {
  const BgraImage& image = picture(button);
  return Size{image.width, image.height};
}

PictureSet PictureSet::Restyled(const std::function<BgraImage(const BgraImage&)>& restyle) const {
  PictureSet set = *this;
  for (BgraImage& picture : set.pictures_) {
    BgraImage other = restyle(picture);
    if (other.width == picture.width && other.height == picture.height &&
        other.pixels.size() == picture.pixels.size()) {
      picture = std::move(other);
    }
  }
  return set;
}

BgraImage RenderFrame(std::span<const PlacedButton> shown, const PictureSet& pictures,
                      const Colour& felt, std::span<const PaintedText> texts) {
  BgraImage frame;
  frame.width = kFrameWidth;
  frame.height = kFrameHeight;
  frame.pixels.assign(frame.stride() * kFrameHeight, 0);
  FillRect(frame, Rect{0, 0, kFrameWidth, kFrameHeight}, felt);

  for (const Decoration& piece : TableFurniture()) {
    if (!ClearOfPictures(piece.rect, shown) || piece.rect.closeTo(kFeltCorner, 0)) continue;
    FillRect(frame, piece.rect, piece.fill);
    if (piece.inner) {
      const Rect inset{piece.rect.x + kCardEdge, piece.rect.y + kCardEdge,
                       piece.rect.width - 2 * kCardEdge, piece.rect.height - 2 * kCardEdge};
      FillRect(frame, inset, *piece.inner);
    }
  }
  for (const PaintedText& text : texts) DrawGlyphs(frame, text);
  for (const PlacedButton& placed : shown) {
    const BgraImage& picture = pictures.picture(placed.button);
    const Rect whole{placed.rect.x, placed.rect.y, picture.width, picture.height};
    if (InsideFrame(whole) && !picture.empty()) CopyPicture(frame, picture, whole.x, whole.y);
  }
  return frame;
}

}  // namespace yunfan::table_sim
