// The message library's text source and the library file built from it.
//
// The source is UTF-8 text. Each entry starts with a header line
//
//   %% 25 Main menu
//
// (the entry number, 1-32767, and a label of at most 20 characters), and its
// text is the lines that follow, up to the next header. Lines beginning with
// "%#" are comments, wherever they stand. Every line end inside an entry
// becomes CR LF in the library; empty lines at the end of an entry are left
// out, and a line ending in {+} runs on into the next without a line end.
// Characters are converted to code page 437 (box and block characters, the
// card suits ♥ ♦ ♣ ♠ ...). Codes are written in braces:
//
//   {fg yellow} {fg 14}  foreground colour (0-15, {cls} or 16 clears the
//                        screen, larger values change nothing)
//   {bg blue} {bg 1}     background colour
//   {cls}                clear the screen (the foreground code 16)
//   {at 5,20}            put the cursor at row 5, column 20
//   {skip 12}            move the cursor 12 columns right
//   {27} {255}           a raw byte by its number
//   {{                   a "{"
//   {+}                  at the end of a line: no line end here
//   {damaged}            the game stops reading the entry here: what follows
//                        is an escape code the end of the entry cuts off, or
//                        an "@" no other "@" closes. A dump writes it for a
//                        damaged entry so that the entry builds back as it
//                        stands; anywhere else it is refused.
//
// Colour names: black, blue, green, cyan, red, magenta, brown, grey, darkgrey,
// lightblue, lightgreen, lightcyan, lightred, lightmagenta, yellow, white.
// Colour 0 is stored as the character "0", so the library never holds a zero
// byte for it. Tokens stand as they are: @GAMENAME@, @~BBS~       @, ...;
// every "@" must be closed by another in the same entry (or follow a {damaged}).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace slb {

struct Entry {
  int number = 0;
  std::string label;  // code-page bytes, at most 20
  std::string text;   // code-page bytes, at most 32767
  int line = 0;       // the header's line in the source (0 when read from a library)
};

struct SourceError {
  int line = 0;
  std::string message;
};

// Compiles a source into entries, ascending by number. Errors are collected
// with their source lines; the entries are not to be used when any exist.
std::vector<Entry> ParseSource(std::string_view source, std::vector<SourceError>& errors);

// The library file: an index record for every entry number from 1 to the
// highest one (numbers without an entry get length 0 and a blank label), then
// the texts in number order. An empty text's position is where the next text
// starts.
std::string BuildLibrary(const std::vector<Entry>& entries);

// Reads a library file back: every index record with a non-empty text or a
// label, and the index's last record even when it holds neither (it sets the
// size of the index). Records that point outside the file are reported in
// `problems` and left out.
std::vector<Entry> ReadLibrary(std::string_view library, std::vector<std::string>& problems);

// The source form of `entries`: building it gives the same entries back.
std::string DumpSource(const std::vector<Entry>& entries);

// Something in an entry's text that the source has no readable form for.
struct Damage {
  size_t offset = 0;   // where it starts in the text
  std::string what;    // "the text ends inside a colour code", ...
  bool stops = false;  // the game reads the entry no further from here
};

// The damage in a text, in the order the game's walk meets it: at most one
// place where the walk stops short (an "@" never closed, an escape code cut
// off by the end), and any escape codes no readable form writes (an escape
// before a byte that is no code, a zero byte for a colour or a skip, a
// position off the screen), which the source keeps as raw bytes.
std::vector<Damage> FindDamage(std::string_view text);

// "entry 12, byte 40: the text ends inside a colour code" (bytes counted
// from 1).
std::string DamageNote(int number, const Damage& damage);

// A library read back to source, and what building that source gives. The
// source names each damaged entry in a comment line ("%# damaged: ...").
struct LibraryDump {
  std::string source;
  std::vector<std::string> problems;  // records left out, as ReadLibrary reports them
  std::vector<std::string> damage;    // a DamageNote for each fault of each entry, and a
                                      // note for each label with a byte the source cannot
                                      // write (a zero byte, written as a blank)
  std::vector<SourceError> errors;    // what building `source` refuses (none is expected)
  bool same_layout = false;           // building `source` gives the library's own bytes
};

LibraryDump DumpLibrary(std::string_view library);

}  // namespace slb
