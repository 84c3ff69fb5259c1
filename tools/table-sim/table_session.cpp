/*
 * Joins the game's rules to a picture of the table and a log. Start checks the options and every
 * button set, then enters the first phase; after that, a click that OnMouse accepts advances the
 * game and EnterPhase rebuilds the positions, labels and frame and logs the phase. Positions are
 * kept twice: layout_ at 100 %, used for drawing and hit tests, and shown_ stretched to the
 * window, used for the log and for varying the buttons. StartLoggedSession wraps this with a log
 * stream and decoded pictures.
 */
#include "tools/table-sim/table_session.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <utility>

#include "tools/table-sim/button_skin.h"
#include "tools/table-sim/frame_scaling.h"

namespace yunfan::table_sim {

// The sink must be callable, since entering the first phase already logs a line. The options are
// checked before the session is built, so a bad scale or noise logs nothing.
std::optional<TableSession> TableSession::Start(const Options& options, PictureSet pictures,
                                                LineSink sink, std::string& error,
                                                TextPainter painter) {
  const int scale = options.scalePercent.value_or(100);
  if (scale < kMinScalePercent || scale > kMaxScalePercent) {
    error = "the scale must be from 100 to 200 percent, not " + std::to_string(scale);
    return std::nullopt;
  }
  const int noise = options.noise.value_or(0);
  if (noise < 0 || noise > kMaxNoiseAmount) {
    error = "the noise must be from 0 to " + std::to_string(kMaxNoiseAmount) + ", not " +
            std::to_string(noise);
    return std::nullopt;
  }
  // A seeded layout falls back to the fixed one, so checking the fixed layout
  // of every phase here means no later phase change can fail.
  for (const std::vector<Button>& buttons : AllButtonSets(options.mode)) {
    std::vector<Size> sizes;
    for (const Button button : buttons) sizes.push_back(pictures.size(button));
    if (!FixedLayout(sizes)) {
      // front() needs a set that is not empty; each set from AllButtonSets holds at least one
      // button.
      error = "the buttons of the phase showing " + std::string(ButtonName(buttons.front())) +
              " do not fit in the table";
      return std::nullopt;
    }
  }
  TableSession session(options, std::move(pictures), std::move(sink), std::move(painter));
  if (!session.EnterPhase(error)) return std::nullopt;
  return session;
}

// pictures_ is built from skin_, which works because skin_ is declared before it in the class:
// members are initialised in declaration order, not in the order listed here. Keep that order when
// moving fields.
TableSession::TableSession(const Options& options, PictureSet pictures, LineSink sink,
                           TextPainter painter)
    : game_(options.mode, options.seed),
      seed_(options.seed),
      roundsWanted_(options.rounds),
      felt_(options.felt.value_or(kFeltColour)),
      skin_(options.skin.value_or(Skin::kClassic)),
      scalePercent_(options.scalePercent.value_or(100)),
      pictures_(SkinnedPictures(pictures, skin_)),
      sink_(std::move(sink)),
      painter_(std::move(painter)),
      text_(options.seed, options.rounds),
      variation_{options.glow, options.noise.value_or(0), options.seed.value_or(0)} {}

// Rebuilds all that depends on the phase. The game must already be in the new phase, and text_
// must already include a round that has just ended.
bool TableSession::EnterPhase(std::string& error) {
  const std::vector<Button> buttons = game_.ShownButtons();
  std::vector<Size> sizes;
  for (const Button button : buttons) sizes.push_back(pictures_.size(button));
  // Each phase of each round gets its own positions, so a bot that remembers
  // where a button was last time is caught out.
  const std::optional<std::vector<Rect>> rects =
      seed_ ? SeededLayout(sizes, MixKey(*seed_, static_cast<uint64_t>(game_.round()),
                                         static_cast<uint64_t>(game_.phase())))
            : FixedLayout(sizes);
  // Returning here leaves the previous phase's layout, labels and frame as they were, because none
  // of them has been touched yet.
  if (!rects) {
    error = "the buttons of the " + std::string(PhaseName(game_.phase())) +
            " phase do not fit in the table";
    return false;
  }
  layout_.clear();
  shown_.clear();
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    layout_.push_back({buttons[i], (*rects)[i]});
    shown_.push_back({buttons[i], ScaleRect((*rects)[i], scalePercent_)});
  }
  // Needs the new layout_, since labels are tested against the buttons placed in it.
  const std::vector<PaintedText> texts = PaintLabels();
  BgraImage clean = ScaleFrame(RenderFrame(layout_, pictures_, felt_, texts), scalePercent_);
  if (variation_.varies()) {
    cleanFrame_ = std::move(clean);
    // The variation is always worked out from cleanFrame_, so glow and noise do not pile up from
    // one frame to the next.
    frame_ = cleanFrame_;  // the last phase's buttons go with it
    VaryButtons(cleanFrame_, shown_, variation_, elapsed_, frameNumber_, frame_);
  } else {
    frame_ = std::move(clean);
  }
  // Only now are the labels stretched: PaintLabels compares their cells with layout_, and both
  // must be at 100 % for that. The labels are made afresh for each phase, so the scale is applied
  // once.
  for (TextLabel& label : labels_) label.cell = ScaleRect(label.cell, scalePercent_);
  pressed_.reset();
  sink_(PhaseLine(game_.phase(), game_.round(), shown_, labels_));
  return true;
}

// A label that has no painter, is not clear of the buttons or gets no glyphs is left out of the
// returned texts but stays in labels_, so it is still logged.
std::vector<PaintedText> TableSession::PaintLabels() {
  labels_ = text_.Labels(game_.round());
  std::vector<PaintedText> texts;
  for (TextLabel& label : labels_) {
    if (!painter_ || !TextIsClear(label, layout_)) continue;
    std::optional<TextGrid> glyphs = painter_(label.text);
    if (!glyphs) continue;
    // Set before the label is copied into texts, so that both copies agree.
    label.drawn = true;
    texts.push_back({label, std::move(*glyphs)});
  }
  return texts;
}

void TableSession::ShowNextFrame(std::chrono::milliseconds elapsed) {
  if (!variation_.varies()) return;
  ++frameNumber_;
  elapsed_ = elapsed;
  VaryButtons(cleanFrame_, shown_, variation_, elapsed_, frameNumber_, frame_);
}

// The point is taken back to 100 % and tested against layout_, not shown_. Placed buttons keep a
// gap between them, so at most one can match.
std::optional<Button> TableSession::ButtonAt(int x, int y) const {
  const int unscaledX = UnscalePoint(x, scalePercent_);
  const int unscaledY = UnscalePoint(y, scalePercent_);
  for (const PlacedButton& placed : layout_) {
    if (placed.rect.contains(unscaledX, unscaledY)) return placed.button;
  }
  return std::nullopt;
}

TableSession::Reaction TableSession::OnMouse(const MouseMessage& message) {
  const std::optional<Button> hit = ButtonAt(message.x, message.y);
  // Logged before the message is acted on, so a click's line comes ahead of the phase line it
  // causes.
  sink_(MouseLine(message, hit));
  if (message.message == kWmLButtonDown) {
    pressed_ = hit;
    return {};
  }
  if (message.message != kWmLButtonUp) return {};
  // Any release ends the press, even one beside the button, so a later release cannot complete an
  // old click.
  const std::optional<Button> pressed = std::exchange(pressed_, std::nullopt);
  const int completedBefore = game_.completedRounds();
  // A release on bare felt with no press before it has both values empty and therefore equal, so
  // the empty case needs its own test. Press comes last because it changes the game.
  if (!pressed || hit != pressed || !game_.Press(*pressed)) return {};
  // Chips change before EnterPhase reads the labels. If completedBefore is 0, round 1 has just
  // ended, and the next phase line already carries its new chip counts.
  if (game_.completedRounds() != completedBefore) text_.CompleteRound(completedBefore + 1);

  std::string error;
  const bool laidOut = EnterPhase(error);  // cannot fail: Start checked every phase
  // With three rounds wanted, this turns true on the press that leaves the third results phase,
  // after round 4's first phase has been laid out and logged.
  const bool finished = roundsWanted_ && game_.completedRounds() >= *roundsWanted_;
  return Reaction{laidOut, finished};
}

void TableSession::LogReady(uint64_t window, uint32_t process) {
  sink_(ReadyLine(game_.mode(), window, process, skin_, scalePercent_, variation_.glow,
                  variation_.noise));
}

void TableSession::LogExit() { sink_(ExitLine(game_.completedRounds())); }

std::optional<TableSession> StartLoggedSession(const Options& options,
                                               std::span<const NamedTemplate> files,
                                               TextPainter painter, std::string& error) {
  // std::cout is not ours to delete, hence the deleter that does nothing; a log file below gets an
  // ordinary owning pointer.
  std::shared_ptr<std::ostream> log(&std::cout, [](std::ostream*) {});
  if (options.logPath) {
    // A path built from char8_t text is read as UTF-8 on every system, while plain char would
    // follow the platform's own encoding.
    const std::u8string path(options.logPath->begin(), options.logPath->end());
    // Binary: lines end in "\n" alone on every system.
    auto file = std::make_shared<std::ofstream>(std::filesystem::path(path), std::ios::binary);
    if (!*file) {
      error = "cannot write the log file " + *options.logPath;
      return std::nullopt;
    }
    log = std::move(file);
  }
  // The log is opened first, so a decoding failure leaves an empty log file behind, and an
  // existing file has already been truncated.
  std::optional<PictureSet> pictures = PictureSet::Decode(files, error);
  if (!pictures) return std::nullopt;
  // The sink holds its own share of the stream, which keeps the file open for as long as the
  // session lives.
  return TableSession::Start(
      options, std::move(*pictures),
      [log](const std::string& line) { *log << line << '\n'
                                            << std::flush; }, error,
      std::move(painter));
}

}  // namespace yunfan::table_sim
