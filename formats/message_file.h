// The message library file (RIDGE-C.SLB): reading its index and entry texts,
// and splitting an entry's text into runs, control codes and tokens.
//
// The file starts with an index of 28-byte records, one per entry: the text's
// position (1-based, signed 32-bit little-endian), its length (the same) and
// a 20-byte label. The texts follow the index. Entry n's record lies at byte
// (n - 1) * 28. The index holds no count: as the library compiler lays the
// file out, the text area starts where entry 1's text starts, so everything
// before that position is index. Both the game and the setup program read the
// file through here, and both refuse a damaged record instead of reading past
// the end of the file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/env.h"

namespace formats {

inline constexpr int kIndexRecordSize = 28;
inline constexpr int kLabelSize = 20;
inline constexpr int kMaxEntryText = 32767;
inline constexpr char kEscape = 27;

struct IndexRecord {
  int32_t position = 0;  // 1-based; 1 is the first byte of the file
  int32_t length = 0;
  std::string label;  // the 20 bytes as stored
};

// Encodes and decodes one 28-byte index record (the label is cut or padded
// with blanks to 20 bytes).
std::string EncodeIndexRecord(const IndexRecord& record);
IndexRecord DecodeIndexRecord(std::string_view bytes);  // at least 28 bytes

// One entry as the library compiler lays it out.
struct LibraryEntry {
  int number = 0;  // 1 or more
  std::string label;
  std::string text;
};

// The bytes of a library file: an index record for every number from 1 to
// the highest entry (numbers without an entry get length 0 and a blank label),
// then the texts in number order. An empty text's position is where the next
// text starts, so entry 1's position always marks the end of the index.
std::string LayOutLibrary(const std::vector<LibraryEntry>& entries);

// How many index records the file holds: the bytes before entry 1's text
// divided by 28. When entry 1's record does not describe a sound layout, the
// whole file is taken as the index (each record is still checked on its own).
int IndexCount(platform::File& file);

// Entry `number`'s index record, or nothing when the number is below 1 or
// beyond the index.
std::optional<IndexRecord> ReadIndexRecord(platform::File& file, int number);

// True when the record's text lies inside a file of `file_length` bytes and
// is at most 32767 bytes long.
bool TextInsideFile(const IndexRecord& record, int64_t file_length);

// Entry `number`'s text, with one read of the index record and one of the
// text. Nothing when the entry lies beyond the index or its record points
// outside the file: a damaged entry shows nothing.
std::optional<std::string> ReadEntryText(platform::File& file, int number);

// One piece of an entry's text, in the order the display walks it.
struct EntryPiece {
  enum Kind {
    kText,        // ordinary bytes (line ends included)
    kForeground,  // ESC F c: value = the colour ("0" stands for 0)
    kBackground,  // ESC B c: value = the colour ("0" stands for 0)
    kSkip,        // ESC J n: value = n
    kPosition,    // ESC P r c: value = r, value2 = c
    kEscape,      // an escape that is no complete code: it is dropped
    kToken,       // "@...@" (game only): text holds the whole token
    kOpenToken,   // an "@" with no closing "@": text holds the rest
  };
  Kind kind = kText;
  std::string text;
  int value = 0;
  int value2 = 0;
  size_t offset = 0;  // where the piece starts in the entry text
};

// Splits an entry's text. With `tokens` (the game) "@" starts and ends a
// token; without (the setup program) "@" is an ordinary byte. An escape
// followed by anything but F, B, J or P is dropped and the byte after it is
// read as text (or as the next escape or token). An escape whose parameters
// run past the end gives a kEscape piece and ends the walk; so does the last
// byte being an escape. An "@" with no closing "@" gives a kOpenToken piece
// and ends the walk.
std::vector<EntryPiece> SplitEntryText(std::string_view text, bool tokens);

// The colour a parameter byte of F or B stands for: the character "0" is 0,
// any other byte its own value.
inline int ColourParameter(unsigned char c) { return c == '0' ? 0 : c; }

}  // namespace formats
