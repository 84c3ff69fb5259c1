#pragma once

// The main window's captions set as the Win32 form sets them: one face with
// CJK coverage, lines one character cell apart, broken between characters.
// Installed into FLTK as a label type; the window host only names it.
#include <FL/Enumerations.H>

namespace yunfan::platform::x11 {

// The regular and bold caption faces, registered under these numbers.
inline constexpr Fl_Font kCaptionFont = FL_FREE_FONT;
inline constexpr Fl_Font kBoldCaptionFont = FL_FREE_FONT + 1;
// The character height of the Win32 default GUI font. At this size the face
// draws its hand-tuned bitmaps: unsmoothed, black on the window's face.
inline constexpr Fl_Fontsize kDefaultCaptionSize = 12;

// FLTK reads '@' in a label as a symbol name; captions are plain text, set by
// this label type.
inline constexpr Fl_Labeltype kPlainTextLabel = FL_FREE_LABELTYPE;

// Registers the faces and the label type with FLTK; once a process is
// enough, later calls do nothing.
void RegisterCaptionTypesetter();

// Win32 puts a caption's lines one character cell apart, and the cell of the
// face the layout was made with is as tall as its text size: 12-pixel lines at
// 12 pixels, which the boxes of the form are measured in. Xft's line height
// comes from the outline's ascent and descent (13 pixels for AR PL UMing at
// 12, 16 for WenQuanYi Zen Hei) and would push the last lines out of a box.
int LinePitch(Fl_Fontsize size);

}  // namespace yunfan::platform::x11
