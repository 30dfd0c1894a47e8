// The title screen files RIDGE-C.ANS (colour) and RIDGE-C.ASC (monochrome),
// the wipe of the local screen after them, and the help pages.
#pragma once

#include <string>

#include "door/session.h"

namespace door {

inline constexpr int kScreenFilePieces = 23;

// How a screen file of `length` shown bytes goes out: 23 pieces of
// `piece` bytes each, then `rest` bytes.
struct ScreenFileSplit {
  size_t piece = 0;
  size_t rest = 0;
};
ScreenFileSplit SplitScreenFile(size_t length);

// The file's bytes as they are shown: without the end-of-file character that
// DOS editors leave as the last byte (a file written without one keeps its
// last byte) and without the first clear-screen sequence.
std::string ScreenFileBytes(std::string file);

// Shows the title screen for the caller's display mode, piece by piece; "S"
// skips the rest. Then waits up to 5 seconds and wipes the local screen.
void DisplayAnsAsc(Session& s);

// Wipes rows 1-23 of the local screen in ten bands scrolling up and down.
void ScrollTen(Session& s);

// Pages through `pages` help entries of the message library from `first`.
void ViewHelp(Session& s, int pages, int first);

}  // namespace door
