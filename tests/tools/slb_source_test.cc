/*
 * Converts message libraries between their binary form and a readable source, and checks that
 * nothing is lost either way. ParseSource turns source into entries and BuildLibrary turns those
 * into bytes; ReadLibrary and DumpSource go the other way. DumpLibrary takes a whole library and
 * also reports problems, errors, damaged texts and whether the layout is kept. Errors are
 * collected in a vector that the caller passes in, so a test can check them or demand that there
 * are none. Random texts come from fixed seeds, which makes a failing round repeatable.
 */
#include "tools/slb_source.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "formats/message_file.h"
#include "tools/source_characters.h"

namespace slb {
namespace {

using namespace std::string_literals;

// A std::string, so that + joins it to literals, and so that a following "F" or "B" is not taken
// as further digits of the hex escape.
const std::string kEsc = "\x1b";

// For sources that must be free of errors: an error fails the test, yet the entries are still
// returned. Tests that expect errors call ParseSource themselves.
std::vector<Entry> Parse(const std::string& source) {
  std::vector<SourceError> errors;
  std::vector<Entry> entries = ParseSource(source, errors);
  for (const SourceError& e : errors) ADD_FAILURE() << "line " << e.line << ": " << e.message;
  return entries;
}

// The empty result avoids indexing an empty vector after the size check has failed, as EXPECT_EQ
// does not stop the test.
std::string TextOf(const std::string& source) {
  std::vector<Entry> entries = Parse(source);
  EXPECT_EQ(entries.size(), 1u);
  return entries.empty() ? "" : entries[0].text;
}

// Builds, dumps and builds again; both libraries must be the same bytes.
void ExpectRoundTrip(const std::string& library) {
  std::vector<std::string> problems;
  std::vector<Entry> read = ReadLibrary(library, problems);
  // Problems concern the index, not the texts: a text with broken codes may be passed in, but a
  // record reaching past the end of the file may not.
  EXPECT_TRUE(problems.empty());
  std::string source = DumpSource(read);
  std::vector<SourceError> errors;
  std::vector<Entry> again = ParseSource(source, errors);
  for (const SourceError& e : errors)
    ADD_FAILURE() << "line " << e.line << ": " << e.message << "\n" << source;
  // Comparing the bytes rather than the entries covers labels, gaps and positions as well. The
  // dumped source is printed on failure.
  EXPECT_EQ(BuildLibrary(again), library) << source;
}

// Up to 40 random bytes, biased towards codes, line ends and what the source
// writes in its own ways.
std::string RandomText(std::mt19937& random) {
  const std::string pieces[] = {"\x1b", "F", "B", "J", "P", "\r\n", "\r",
                                "\n",   "0", " ", "{", "%", "@"};
  std::string text;
  // Gives 0 to 39 pieces. "\r\n" is one piece of two bytes, so the text can be longer than the
  // number of pieces.
  int length = static_cast<int>(random() % 40);
  for (int k = 0; k < length; ++k) {
    if (random() % 2)
      text += pieces[random() % std::size(pieces)];
    else
      text += static_cast<char>(random() % 256);
  }
  return text;
}

TEST(SlbSourceTest, CodesBecomeTheirBytes) {
  // The expected bytes are a std::string because "{27}{255}{0}" ends in a zero byte, which a C
  // string would lose. Colours go by name or number, and {cls} yields the same bytes as {fg 16}. A
  // doubled "{" stands for one brace, while a single "}" needs no doubling. Picture characters
  // become their code page 437 bytes, such as 0x03 for the heart.
  struct Case {
    const char* source;
    std::string bytes;
  } cases[] = {
      {"{fg yellow}", kEsc + "F\x0e"},
      {"{FG 14}", kEsc + "F\x0e"},
      {"{fg black}", kEsc + "F0"},  // colour 0 is stored as the character "0"
      {"{bg 0}", kEsc + "B0"},
      {"{bg grey}", kEsc + "B\x07"},
      {"{fg 200}", kEsc + "F\xc8"},
      {"{cls}", kEsc + "F\x10"},
      {"{fg 16}", kEsc + "F\x10"},
      {"{at 23,1}", kEsc + "P\x17\x01"},
      {"{at 5 80}", kEsc + "P\x05\x50"},
      {"{skip 12}", kEsc + "J\x0c"},
      {"{27}{255}{0}", std::string("\x1b\xff\0", 3)},
      {"{{GAMENAME}", "{GAMENAME}"},
      {"a}b", "a}b"},
      {"@~BBS~    @", "@~BBS~    @"},
      {"♥♦♣♠ ═║ ½ é", "\x03\x04\x05\x06 \xcd\xba \xab \x82"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TextOf(std::string("%% 1\n") + c.source), c.bytes) << c.source;
}

TEST(SlbSourceTest, LineEnds) {
  // Line ends become CR LF, {+} runs on, empty lines at the end are dropped,
  // comments are no text, a CR LF source reads like an LF one.
  EXPECT_EQ(TextOf("%% 1 x\none\n\ntwo{+}\nthree\n%# a note\nfour\n\n\n"),
            "one\r\n\r\ntwothree\r\nfour");
  EXPECT_EQ(TextOf("%% 1\r\nA\r\nB\r\n"), "A\r\nB");
  // Raw bytes are not subject to the dropping of line ends: {13}{10} stays, while the plain line
  // end after it goes.
  EXPECT_EQ(TextOf("%% 1\nlast{13}{10}\n"), "last\r\n");
  EXPECT_EQ(TextOf("%% 1\n\nfirst line empty"), "\r\nfirst line empty");
}

TEST(SlbSourceTest, LibraryLayout) {
  std::vector<Entry> entries = Parse(
      "%# before the first entry\n\n"
      "%% 3 Third\nccc\n"
      "%% 1 First entry label\nA\n"
      "%% 5\n");
  std::string lib = BuildLibrary(entries);
  // The highest number sets the size of the index: 5 records of 28 bytes make 140, and the texts
  // "A" and "ccc" add 4.
  ASSERT_EQ(lib.size(), 5u * 28 + 4);
  // Entry numbers start at 1, so record n begins at (n - 1) * 28.
  auto record = [&](int n) { return formats::DecodeIndexRecord(lib.substr((n - 1) * 28, 28)); };
  // Texts follow the index in number order; positions count from 1.
  EXPECT_EQ(record(1).position, 141);
  EXPECT_EQ(record(1).length, 1);
  EXPECT_EQ(record(1).label, "First entry label   ");
  // An absent number still gets a record, holding the position that the next text takes: 141 + 1 =
  // 142, the same as entry 3.
  EXPECT_EQ(record(2).position, 142);  // not in the source: length 0
  EXPECT_EQ(record(2).length, 0);
  EXPECT_EQ(record(2).label, std::string(20, ' '));
  EXPECT_EQ(record(3).position, 142);
  EXPECT_EQ(record(3).length, 3);
  EXPECT_EQ(record(5).length, 0);
  EXPECT_EQ(lib.substr(140), "Accc");
  EXPECT_EQ(lib.find('\0', 140), std::string::npos);
}

TEST(SlbSourceTest, ErrorsNameTheirLines) {
  // The line is where the mistake begins or is found: an open token is reported at its "@", a
  // repeated number at its second header. {fg 48} is refused because 48 is the character "0",
  // which already stands for colour 0 in the stored code.
  struct Case {
    std::string source;
    int line;
    const char* words;
  } cases[] = {
      {"%% 1\nok\n{fg pink}\n", 3, "colour"},
      {"%% 1\n{blink}\n", 2, "unknown code"},
      {"%% 1\n{fg 48}\n", 2, "48"},
      {"%% 1\n{at 24,81}\n", 2, "position"},
      {"%% 1\n{at 0,1}\n", 2, "position"},
      {"%% 1\n{skip 0}\n", 2, "skip"},
      {"%% 1\n{256}\n", 2, "raw byte"},
      {"%% 1\nopen {fg 1\n", 2, "closing"},
      {"%% 1\n{+} here\n", 2, "end of its line"},
      {"%% 1\nA\n%% 2\nB\n%% 1\nC\n", 5, "twice (first at line 1)"},
      {"%% 1\nline\nthe @BBS token\nis open\n", 3, "left open"},
      {"%% 1\nends with {27}F\n", 2, "past the end"},
      {"%% 1\nends with {27}\n", 2, "past the end"},
      {"%% 1\nsound\ntext{damaged} here\n", 3, "marks no damage"},
      {"%% 1\n\xe2\x82\xac for the euro\n", 2, "U+20AC"},
      {"%% 1\nbad \xff utf-8\n", 2, "UTF-8"},
      {"%% 1\na\ttab\n", 2, "tab"},
      {"text first\n%% 1\n", 1, "before the first entry"},
      {"%% 0\n", 1, "1-32767"},
      {"%% x\n", 1, "1-32767"},
      {"%% 1 a label of more than twenty\n", 1, "20 characters"},
      {"%% 7\n" + std::string(32768, 'x') + "\n", 1, "at most 32767"},
  };
  for (const Case& c : cases) {
    std::vector<SourceError> errors;
    ParseSource(c.source, errors);
    // One mistake must give one error, with no follow-ups. ASSERT also keeps the next lines from
    // indexing an empty vector.
    ASSERT_EQ(errors.size(), 1u) << c.source.substr(0, 60);
    EXPECT_EQ(errors[0].line, c.line) << c.source.substr(0, 60);
    EXPECT_NE(errors[0].message.find(c.words), std::string::npos)
        << errors[0].message << " / " << c.words;
  }
  // A text of exactly 32767 bytes is fine.
  std::vector<SourceError> errors;
  ParseSource("%% 7\n" + std::string(32767, 'x'), errors);
  EXPECT_TRUE(errors.empty());
}

TEST(SlbSourceTest, TokensPairAcrossLines) {
  // The check follows the game's walk: a parameter byte that happens to be
  // "@" (column 64) is no token.
  std::vector<SourceError> errors;
  // Column 64 is stored as the byte 0x40, the same as "@". Counted as a sign it would make three
  // and leave one unpaired; skipped as a parameter, the other two pair up across the line end.
  ParseSource("%% 1\n{at 2,64}@BBS\n      @\n", errors);
  EXPECT_TRUE(errors.empty());
}

TEST(SlbSourceTest, DumpOfAnOrdinaryLibraryReadsWell) {
  // Written just as the dump is expected to write it, with colour names and {cls}. {+} leaves no
  // trace in the library, so the dump has to choose the break before {at 4,10} by itself.
  std::string source =
      "%% 25 Main menu\n"
      "{cls}{at 2,10}{fg yellow}{bg blue}Main Menu{+}\n"
      "{at 4,10}{fg lightcyan}[1] Play @GAMENAME@\n"
      "second line{skip 3}♥\n";
  std::string lib = BuildLibrary(Parse(source));
  std::vector<std::string> problems;
  std::string dump = DumpSource(ReadLibrary(lib, problems));
  // A search rather than a comparison, which leaves room for whatever else the dump writes around
  // the entry.
  EXPECT_NE(dump.find("%% 25 Main menu\n{cls}{at 2,10}{fg yellow}{bg blue}Main Menu{+}\n"
                      "{at 4,10}{fg lightcyan}[1] Play @GAMENAME@\nsecond line{skip 3}♥\n"),
            std::string::npos)
      << dump;
  ExpectRoundTrip(lib);
}

TEST(SlbSourceTest, RoundTripOfAwkwardTexts) {
  // These texts would change if they were dumped naively: a final line end would be dropped, "%%"
  // and "%#" at the start of a line would read as header and comment, and "{" would open a code.
  // The s suffix keeps the zero bytes in the literals. Numbers 8, 10 and 11 are left out to bring
  // gaps into the index.
  std::vector<Entry> entries = {
      {1, "ends in a line end", "text\r\n", 0},
      {2, "", "\r\n\r\n", 0},
      {3, "blanks", "trailing blanks   \r\nmore  ", 0},
      {4, "%%", "%% not a header\r\n%# not a comment\r\n%x", 0},
      {5, "raw", "\x1b" "F\0 \x1bJ\0 \x1bP\x1e\x05 \x1bP\x05\x51 \x1bX \r lone \n lf"s, 0},
      {6, "colours", "\x1b" "F0\x1b" "F\x10\x1b" "B\x07\x1b" "F\x90\x1b" "B" "0", 0},
      {7, "bytes", "\x07\x08\x09\xff\x7f{{}\x03\x1a"s, 0},
      {9, "label only", "", 0},
      {12, "position first", "\x1bP\x01\x01" "a\x1bP\x02\x01" "b", 0},
  };
  ExpectRoundTrip(BuildLibrary(entries));

  // Many texts of random bytes, biased towards codes and line ends. Tokens
  // are left out: an "@" must be closed in a built library.
  std::mt19937 random(1994);
  for (int round = 0; round < 200; ++round) {
    std::vector<Entry> many;
    for (int n = 1; n <= 8; ++n) {
      std::string text = RandomText(random);
      for (char& c : text)
        if (c == '@') c = 'a';
      // The longest code, a position, needs two bytes after its letter, so three dots complete
      // whatever the random text has begun.
      text += "...";  // no escape runs past the end
      many.push_back({n, "entry " + std::to_string(n), text, 0});
    }
    ExpectRoundTrip(BuildLibrary(many));
    // Stops at the first failing round, since later ones would bury its output under more long
    // sources.
    if (HasFailure()) break;
  }
}

TEST(SlbSourceTest, EveryLibraryBuiltFromSourceDumpsBackToItsOwnBytes) {
  struct Case {
    const char* source;
    // Equals the highest entry number, not the number of headers: "%% 2" and "%% 6" alone make 6
    // records.
    int records;
  } cases[] = {
      {"%% 1 a\nhello\n%% 2\n", 2},                   // the last entry empty
      {"%% 1 a\nhello\n%% 2\n%% 3\n%% 4\n", 4},       // several empty at the end
      {"%% 1\n", 1},                                  // the only entry empty
      {"%% 1\n%% 2\n%% 3\n", 3},                       // every entry empty
      {"%% 2 b\nsecond\n%% 6\n", 6},                  // a gap, then an empty last entry
      {"%% 1 last labelled\nx\n%% 3 kept\n", 3},
      {"%% 1 ♥ Hearts ☺\nhello\n%% 2 ⌂◘▲\n", 2},       // picture characters in labels
  };
  for (const Case& c : cases) {
    std::string lib = BuildLibrary(Parse(c.source));
    ASSERT_GE(lib.size(), c.records * 28u) << c.source;
    // Record 1 points just past the index even if its text is empty or absent. With 2 records that
    // is 2 * 28 + 1 = 57.
    EXPECT_EQ(formats::DecodeIndexRecord(lib.substr(0, 28)).position, c.records * 28 + 1)
        << c.source;
    LibraryDump dump = DumpLibrary(lib);
    EXPECT_TRUE(dump.problems.empty()) << c.source;
    EXPECT_TRUE(dump.errors.empty()) << c.source;
    EXPECT_TRUE(dump.same_layout) << c.source << "\n" << dump.source;
    // Checks the dump's own verdict on the layout against a rebuild, byte for byte.
    ExpectRoundTrip(lib);
  }
}

TEST(SlbSourceTest, DumpNamesDamagedEntriesAndBuildsThemBackAsTheyStand) {
  // Notes count bytes from 1, so the escape after "abc" is byte 4. An open token takes in the rest
  // of the text: "@open" followed by an unfinished colour code gives the token's note alone. Codes
  // that are complete but have bad parameters do not stop the walk, so the last case gets two
  // notes.
  struct Case {
    std::string text;
    std::vector<std::string> notes;  // each note's start, in order
  } cases[] = {
      {"abc" + kEsc, {"byte 4: the text ends with an escape"}},
      {"abc" + kEsc + "F", {"byte 4: the text ends inside a colour code"}},
      {"abc" + kEsc + "B", {"byte 4: the text ends inside a background code"}},
      {kEsc + "J", {"byte 1: the text ends inside a skip code"}},
      {"x\r\n" + kEsc + "P", {"byte 4: the text ends inside a position code"}},
      {"x" + kEsc + "P\x05", {"byte 2: the text ends inside a position code"}},
      {"Hello @BBS and more\r\n{fg x}\x1b" "F\x0e lines", {"byte 7: a token opened with"}},
      {"@GAMENAME@ then @open", {"byte 17: a token opened with"}},
      {"%% @open\r\n%# line two", {"byte 4: a token opened with"}},
      {"@open" + kEsc + "F", {"byte 1: a token opened with"}},
      {"\x1bP\x05\x40@tail", {"byte 5: a token opened with"}},  // column 64, then the "@"
      {"a" + kEsc + "Xb", {"byte 2: an escape before \"X\" starts no code"}},
      {kEsc + kEsc + "F\x01", {"byte 1: an escape before the byte 27 starts no code"}},
      {kEsc + "F\0"s, {"byte 1: a colour code with a zero byte"}},
      {"z" + kEsc + "B\0"s, {"byte 2: a background code with a zero byte"}},
      {kEsc + "J\0"s, {"byte 1: a skip code of 0 columns"}},
      {kEsc + "P\x1e\x05", {"byte 1: a position code off the screen (row 30, column 5)"}},
      {kEsc + "P\x05\x51", {"byte 1: a position code off the screen (row 5, column 81)"}},
      {kEsc + "J\0 text @x"s,
       {"byte 1: a skip code of 0 columns", "byte 10: a token opened with"}},
  };
  for (const Case& c : cases) {
    // The hurt text stands between two sound ones, so damage that spills over into a neighbour
    // shows up when the library is rebuilt.
    std::vector<Entry> entries = {{1, "fine", "sound text", 0}, {2, "hurt", c.text, 0},
                                  {3, "after", "@BBS@ more", 0}};
    std::string lib = BuildLibrary(entries);
    LibraryDump dump = DumpLibrary(lib);
    ASSERT_EQ(dump.damage.size(), c.notes.size()) << dump.source;
    // Counts the comments separately, as a repeated or surplus one would escape the search for the
    // expected notes below.
    size_t comments = 0;
    for (size_t at = dump.source.find("%# damaged: "); at != std::string::npos;
         at = dump.source.find("%# damaged: ", at + 1))
      ++comments;
    EXPECT_EQ(comments, c.notes.size()) << dump.source;
    for (size_t k = 0; k < c.notes.size(); ++k) {
      // rfind with position 0 tests for a prefix; the notes in the table give just the beginning
      // of the message.
      EXPECT_EQ(dump.damage[k].rfind("entry 2, " + c.notes[k], 0), 0u) << dump.damage[k];
      EXPECT_NE(dump.source.find("%# damaged: entry 2, " + c.notes[k]), std::string::npos)
          << dump.source;
    }
    std::vector<SourceError> errors;
    std::vector<Entry> again = ParseSource(dump.source, errors);
    for (const SourceError& e : errors)
      ADD_FAILURE() << "line " << e.line << ": " << e.message << "\n" << dump.source;
    ASSERT_EQ(again.size(), 3u) << dump.source;
    EXPECT_EQ(again[1].text, c.text) << dump.source;
    EXPECT_EQ(BuildLibrary(again), lib) << dump.source;
    // Damage is reported apart from errors: a damaged library must still yield a source that
    // builds.
    EXPECT_TRUE(dump.errors.empty());
    EXPECT_TRUE(dump.same_layout) << dump.source;
  }
}

TEST(SlbSourceTest, DumpNamesALabelWithAZeroByte) {
  // The zero byte's character is the blank's: the source cannot tell them
  // apart, so the dump says where a label loses its zero bytes.
  std::vector<Entry> entries = {{1, "AB\0C\0"s, "text", 0}, {2, "fine", "more", 0}};
  LibraryDump dump = DumpLibrary(BuildLibrary(entries));
  ASSERT_EQ(dump.damage.size(), 1u) << dump.source;
  EXPECT_EQ(dump.damage[0],
            "entry 1: its label holds a zero byte, which the source writes as a blank");
  // The note stands between the entry's header and its text, where it reads as a comment and adds
  // nothing to the text.
  EXPECT_NE(dump.source.find("%# damaged: " + dump.damage[0] + "\ntext\n"), std::string::npos)
      << dump.source;
  EXPECT_TRUE(dump.errors.empty());
  std::vector<SourceError> errors;
  std::vector<Entry> again = ParseSource(dump.source, errors);
  EXPECT_TRUE(errors.empty());
  ASSERT_EQ(again.size(), 2u);
  // The inner zero byte comes back as a blank, and the one at the end is lost with the label's
  // padding. This label therefore does not return to its old bytes.
  EXPECT_EQ(again[0].label, "AB C");
  EXPECT_EQ(again[0].text, "text");
  EXPECT_EQ(again[1].label, "fine");
}

TEST(SlbSourceTest, DamagedStandsOnlyWhereTheWalkStopsShort) {
  // Where the game's walk stops short, {damaged} keeps the text as it stands.
  EXPECT_EQ(TextOf("%% 1\nabc{damaged}{27}F\n"), "abc" + kEsc + "F");
  EXPECT_EQ(TextOf("%% 1\n@A@ {damaged}@open\nline two\n"), "@A@ @open\r\nline two");
  EXPECT_EQ(TextOf("%% 1\n{damaged}{27}\n"), kEsc);

  struct Case {
    const char* source;
    std::vector<int> lines;  // of the errors, in order
  } cases[] = {
      {"%% 1\nsound{damaged} text\n", {2}},
      {"%% 1\nA\n{damaged}{27}F more\n", {3}},   // the code is whole: no damage
      {"%% 1\n{damaged}abc\nxyz{27}F\n", {3, 2}},  // not where the walk stops
      {"%% 1\n{damaged}@open\n%% 2\n{damaged}@x@\n", {4}},
  };
  for (const Case& c : cases) {
    std::vector<SourceError> errors;
    ParseSource(c.source, errors);
    ASSERT_EQ(errors.size(), c.lines.size()) << c.source;
    for (size_t k = 0; k < c.lines.size(); ++k) EXPECT_EQ(errors[k].line, c.lines[k]) << c.source;
  }
}

TEST(SlbSourceTest, AnyTextAndLabelDumpsAndBuildsBackToTheSameBytes) {
  // Random texts, damage and open tokens included, and random labels of
  // code-page bytes.
  std::mt19937 random(2718);
  for (int round = 0; round < 300; ++round) {
    std::vector<Entry> many;
    for (int n = 1; n <= 6; ++n) {
      std::string label(random() % 21, ' ');
      // Gives 1 to 255. Zero is left out because the source writes it as a blank, so such a label
      // could not come back unchanged.
      for (char& c : label) c = static_cast<char>(1 + random() % 255);
      // About one text in four is empty, which mixes records of length 0 in between the others.
      many.push_back({n, label, random() % 4 ? RandomText(random) : "", 0});
    }
    std::string lib = BuildLibrary(many);
    LibraryDump dump = DumpLibrary(lib);
    // Damage and its notes are not checked here, as random texts may well contain some; the bytes
    // must come back regardless.
    EXPECT_TRUE(dump.same_layout) << dump.source;
    ExpectRoundTrip(lib);
    if (HasFailure()) break;
  }
}

TEST(SlbSourceTest, DamagedLibrariesAreReportedNotRead) {
  std::vector<Entry> entries = {{1, "a", "first", 0}, {2, "b", "second", 0}};
  // The library has 2 * 28 + 5 + 6 = 67 bytes. Record 2 starts at byte 28 and its length at byte 4
  // of the record, so a length of 100 cannot fit.
  std::string lib = BuildLibrary(entries);
  // Entry 2's length now reaches past the end of the file.
  lib[28 + 4] = 100;
  std::vector<std::string> problems;
  std::vector<Entry> read = ReadLibrary(lib, problems);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("entry 2"), std::string::npos);
  // The sound entry is still read; the bad one is left out rather than cut to what the file holds.
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].text, "first");
}

TEST(Cp437Test, EveryByteHasOneCharacter) {
  // Starts at 1 because the zero byte shares its character with the blank and could not be mapped
  // back.
  for (int b = 1; b < 256; ++b) {
    char32_t ch = Cp437ToUnicode(static_cast<uint8_t>(b));
    // Control characters are passed over, as the source does not take them all as text: a tab
    // gives -1 below.
    if (ch < 0x20 || ch == 0x7F) continue;
    EXPECT_EQ(SourceCharacterByte(ch), b) << b;
  }
  EXPECT_EQ(SourceCharacterByte(U'\u2665'), 3);  // heart
  // Two characters may lead to the same byte, so the way back from a byte yields just one of them.
  EXPECT_EQ(SourceCharacterByte(U'\u2661'), 3);  // the outlined heart too
  EXPECT_EQ(SourceCharacterByte(U'\u2302'), 127);
  EXPECT_EQ(SourceCharacterByte(U'\t'), -1);
  EXPECT_EQ(SourceCharacterByte(U'\u20AC'), -1);
}

}  // namespace
}  // namespace slb
