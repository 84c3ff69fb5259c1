#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/cut_picture_file.h"
#include "app/cutter_layout.h"
#include "app/table_check.h"
#include "bot/button_pictures.h"
#include "bot/near_look.h"
#include "bot/near_options.h"
#include "bot/picture_check.h"
#include "core/bgra_image.h"
#include "core/geometry.h"
#include "platform/canvas_window.h"

namespace yunfan {

// The state of the cutter and the picture of its window, apart from the
// window system: the table's latest image (kept while frozen), the chosen
// row, the rectangle being cut, and what each picture's row says. The
// cutter never touches the table: it only looks at the images it is given.
class CutterSession {
 public:
  struct Setup {
    TableMode mode = TableMode::kFivePlayer;
    std::filesystem::path directory;  // where Save writes
    ButtonPictures pictures;          // the carried ones with DIR's in place of some
    // With near options: a picture the exact search misses is looked for
    // near, as a pass with them would, and its row says found near.
    std::optional<NearPlay> near;
    int32_t viewWidth = 800, viewHeight = 600;
  };
  // Each picture saved, in the order saved (a picture saved twice once).
  struct Saved {
    ButtonPicture picture{};
    std::filesystem::path path;
    Rect rectangle;  // in the table's image
    std::vector<std::filesystem::path> keptAs;
  };

  explicit CutterSession(Setup setup);

  const CutterLayout& layout() const { return layout_; }
  bool frozen() const { return frozen_; }
  const std::optional<Rect>& rectangle() const { return rectangle_; }
  std::optional<ButtonPicture> chosen() const;
  const std::vector<Saved>& saved() const { return saved_; }
  const std::string& message() const { return message_; }
  // What the list's row of the picture says of it on the shown image.
  std::string RowState(ButtonPicture picture) const;

  // A new image of the table and the words on its health; while frozen the
  // shown image stays and only the health changes.
  void OfferImage(BgraImage image, std::string health);
  // No table to show: why.
  void OfferNoTable(std::string why);
  // True when the window is to close.
  bool Handle(const platform::CanvasInput& input);
  // What the window shows now.
  BgraImage Render() const;
  // Said on closing: each picture saved and the command that plays with
  // them, or that nothing was saved.
  std::string ClosingNote() const;

  // Given every failure a person must know of (a folder that cannot be
  // written), which the window shows as well.
  std::function<void(const std::string&)> failed;

 private:
  void ChooseRow(int32_t index);
  void ToggleFreeze();
  void Save();
  void ChooseNextUnsaved();
  void Recheck();
  void Say(std::string words, bool failure = false);
  void HandleImagePress(const platform::CanvasInput& input);
  void HandleKey(const platform::CanvasInput& input);
  bool InView(Point at) const;

  Setup setup_;
  CutterLayout layout_;
  std::vector<ButtonPicture> mode_;
  void DecodePictures();

  std::vector<BgraImage> decoded_;      // by ButtonPicture, for the thumbnails
  std::unique_ptr<NearLook> nearLook_;  // made from decoded_, with near options
  BgraImage shown_;
  std::string health_;
  std::vector<PictureCheck> checks_;  // in the order of mode_
  bool frozen_ = false;
  int32_t chosenRow_ = -1;
  std::optional<Rect> rectangle_;
  std::optional<Point> pressedAt_;
  bool dragging_ = false;
  Point pointer_;
  std::string message_;
  bool messageIsFailure_ = false;
  std::vector<Saved> saved_;
};

}  // namespace yunfan
