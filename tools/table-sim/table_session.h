#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/bgra_image.h"
#include "tools/table-sim/frame_renderer.h"
#include "tools/table-sim/frame_variation.h"
#include "tools/table-sim/log_lines.h"
#include "tools/table-sim/mouse_message.h"
#include "tools/table-sim/options.h"
#include "tools/table-sim/table_game.h"
#include "tools/table-sim/table_text.h"

namespace yunfan::table_sim {

// Receives each finished log line (without its newline).
using LineSink = std::function<void(const std::string&)>;

// One table as a window shows it: the game, where its buttons are, the frame
// image, and the log. The window code feeds it mouse messages and paints
// frame(); nothing here touches the OS.
class TableSession {
 public:
  // Lays out the first phase and logs it. std::nullopt (and `error`) when the
  // pictures cannot be laid out. Without a painter the table shows no text
  // (its labels are still logged, as not drawn).
  static std::optional<TableSession> Start(const Options& options, PictureSet pictures,
                                           LineSink sink, std::string& error,
                                           TextPainter painter = {});

  struct Reaction {
    bool redraw = false;    // the phase changed, frame() is new
    bool finished = false;  // the requested number of rounds has completed
  };

  // Logs the message; a left button released over the same shown button it
  // went down on presses that button.
  Reaction OnMouse(const MouseMessage& message);

  void LogReady(uint64_t window, uint32_t process);
  void LogExit();

  // Whether the buttons change from frame to frame (--glow, --noise): the
  // window then calls ShowNextFrame every kVaryingFrameInterval and repaints
  // the shown buttons, which is all that changes.
  bool varies() const { return variation_.varies(); }
  // Makes frame() the next frame, `elapsed` into the table's life (the glow's
  // clock); the noise differs in every frame. Nothing else changes.
  void ShowNextFrame(std::chrono::milliseconds elapsed);
  uint64_t frameNumber() const { return frameNumber_; }

  // The frame as the window shows it, stretched by the scale, with the
  // buttons as they are in this frame.
  const BgraImage& frame() const { return frame_; }
  const TableGame& game() const { return game_; }
  // The shown buttons and the table's text as the current frame has them, in
  // the window's (stretched) client coordinates, as the log gives them.
  const std::vector<PlacedButton>& shown() const { return shown_; }
  const std::vector<TextLabel>& labels() const { return labels_; }
  // The table's background, blue, green, red; windows fill with it too.
  const std::array<uint8_t, 3>& felt() const { return felt_; }
  Skin skin() const { return skin_; }
  int scalePercent() const { return scalePercent_; }
  // The button under a point of the window's client area.
  std::optional<Button> ButtonAt(int x, int y) const;

 private:
  TableSession(const Options& options, PictureSet pictures, LineSink sink, TextPainter painter);
  bool EnterPhase(std::string& error);
  std::vector<PaintedText> PaintLabels();

  TableGame game_;
  std::optional<uint64_t> seed_;
  std::optional<int> roundsWanted_;
  std::array<uint8_t, 3> felt_;
  Skin skin_;
  int scalePercent_;
  PictureSet pictures_;
  LineSink sink_;
  TextPainter painter_;
  TableText text_;
  std::vector<PlacedButton> layout_;  // where the frame is drawn at 100 %
  std::vector<PlacedButton> shown_;
  std::vector<TextLabel> labels_;
  FrameVariation variation_;
  uint64_t frameNumber_ = 0;
  std::chrono::milliseconds elapsed_{0};
  BgraImage cleanFrame_;  // the phase's frame without variation, when it varies
  BgraImage frame_;
  std::optional<Button> pressed_;  // the button the left button went down on
};

// The session a table-sim window runs: the pictures decoded from `files`, the
// text drawn by `painter`, and a log written to the file the options name
// (UTF-8), or else to standard output, each line flushed as it is written.
// std::nullopt and `error` when the log cannot be opened or the pictures not
// decoded or laid out.
std::optional<TableSession> StartLoggedSession(const Options& options,
                                               std::span<const NamedTemplate> files,
                                               TextPainter painter, std::string& error);

}  // namespace yunfan::table_sim
