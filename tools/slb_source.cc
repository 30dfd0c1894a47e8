#include "tools/slb_source.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>

#include "formats/message_file.h"
#include "formats/text.h"
#include "tools/source_characters.h"

namespace slb {

namespace {

using formats::Lower;
using formats::Trim;

constexpr char kEsc = formats::kEscape;

const char* const kColourNames[16] = {
    "black",     "blue",       "green",     "cyan",     "red",          "magenta",
    "brown",     "grey",       "darkgrey",  "lightblue", "lightgreen",  "lightcyan",
    "lightred",  "lightmagenta", "yellow",  "white"};

// The blanks of the source, trimmed around its codes and words.
constexpr char kBlanks[] = " \t";

// A whole decimal number, or nothing.
std::optional<long> Number(std::string_view s) {
  if (s.empty() || s.size() > 6) return std::nullopt;
  long v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

std::optional<int> Colour(std::string_view word) {
  std::string w = Lower(word);
  if (w == "gray" || w == "lightgrey" || w == "lightgray") return 7;
  if (w == "darkgray") return 8;
  for (int k = 0; k < 16; ++k)
    if (w == kColourNames[k]) return k;
  if (auto n = Number(w)) return static_cast<int>(*n);
  return std::nullopt;
}

bool IsCodeLetter(char c) { return c == 'F' || c == 'B' || c == 'J' || c == 'P'; }

// True when the game's walk of `text` stops short at `piece`: an "@" that no
// other "@" closes, or an escape code cut off by the end of the text. Such a
// piece is always the walk's last.
bool EndsShort(std::string_view text, const formats::EntryPiece& piece) {
  if (piece.kind == formats::EntryPiece::kOpenToken) return true;
  if (piece.kind != formats::EntryPiece::kEscape) return false;
  return piece.offset + 1 >= text.size() || IsCodeLetter(text[piece.offset + 1]);
}

// One entry while it is being read: its header and its lines.
struct PendingEntry {
  Entry entry;
  std::vector<std::pair<int, std::string>> lines;  // source line, text
};

class Compiler {
 public:
  explicit Compiler(std::vector<SourceError>& errors) : errors_(errors) {}

  // Compiles an entry's lines into its text; `line_of` gets the source line
  // of every byte.
  void CompileEntry(PendingEntry& pending) {
    auto& lines = pending.lines;
    while (!lines.empty() && lines.back().second.empty()) lines.pop_back();
    std::string& out = pending.entry.text;
    line_of_.clear();
    damage_marks_.clear();
    for (size_t k = 0; k < lines.size(); ++k) {
      bool runs_on = CompileLine(lines[k].first, lines[k].second, out);
      if (k + 1 < lines.size() && !runs_on) Emit(out, "\r\n", lines[k].first);
    }
    if (out.size() > static_cast<size_t>(formats::kMaxEntryText)) {
      Error(pending.entry.line, "entry " + std::to_string(pending.entry.number) + " is " +
                                    std::to_string(out.size()) +
                                    " bytes long; an entry holds at most 32767");
      return;
    }
    CheckWalk(out);
  }

  void Error(int line, std::string message) { errors_.push_back({line, std::move(message)}); }

 private:
  void Emit(std::string& out, std::string_view bytes, int line) {
    out += bytes;
    line_of_.insert(line_of_.end(), bytes.size(), line);
  }

  // Returns true when the line ends in {+}.
  bool CompileLine(int line, const std::string& text, std::string& out) {
    size_t i = 0;
    while (i < text.size()) {
      char c = text[i];
      if (c == '{') {
        if (i + 1 < text.size() && text[i + 1] == '{') {
          Emit(out, "{", line);
          i += 2;
          continue;
        }
        size_t close = text.find('}', i + 1);
        if (close == std::string::npos) {
          Error(line, "\"{\" without a closing \"}\" (write {{ for the character itself)");
          return false;
        }
        std::string code = Trim(std::string_view(text).substr(i + 1, close - i - 1), kBlanks);
        i = close + 1;
        if (code == "+") {
          if (i != text.size()) {
            Error(line, "{+} must stand at the end of its line");
            continue;
          }
          return true;
        }
        CompileCode(line, code, out);
        continue;
      }
      if (c == '\t') {
        Error(line, "a tab character: write blanks (or {9} for the byte itself)");
        ++i;
        continue;
      }
      const size_t at = i;
      const std::optional<char32_t> ch = platform::DecodeUtf8(text, i);
      if (!ch) {
        Error(line, "the text is not valid UTF-8 at byte " + std::to_string(at + 1) +
                        " of the line");
        continue;
      }
      int byte = SourceCharacterByte(*ch);
      if (byte < 0) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(*ch));
        Error(line, std::string("the character ") + buf +
                        " has no code-page-437 form (write {n} for a raw byte)");
        continue;
      }
      Emit(out, std::string(1, static_cast<char>(byte)), line);
    }
    return false;
  }

  void CompileCode(int line, const std::string& code, std::string& out) {
    std::string lower = Lower(code);
    if (auto n = Number(lower)) {
      if (*n > 255) {
        Error(line, "{" + code + "}: a raw byte is 0-255");
        return;
      }
      Emit(out, std::string(1, static_cast<char>(*n)), line);
      return;
    }
    if (lower == "cls") {
      Emit(out, std::string{kEsc, 'F', 16}, line);
      return;
    }
    if (lower == "damaged") {
      damage_marks_.push_back({out.size(), line});
      return;
    }
    size_t space = lower.find(' ');
    std::string word = lower.substr(0, space);
    std::string arg = space == std::string::npos ? "" : Trim(lower.substr(space + 1), kBlanks);
    if (word == "fg" || word == "bg") {
      std::optional<int> colour = Colour(arg);
      if (!colour || *colour > 255) {
        Error(line, "{" + code + "}: a colour is a name or a number 0-255");
        return;
      }
      if (*colour == '0') {
        Error(line, "{" + code + "}: colour 48 cannot be stored (its byte, the character "
                                 "\"0\", stands for colour 0)");
        return;
      }
      char param = *colour == 0 ? '0' : static_cast<char>(*colour);
      Emit(out, std::string{kEsc, word == "fg" ? 'F' : 'B', param}, line);
      return;
    }
    if (word == "skip") {
      auto n = Number(arg);
      if (!n || *n < 1 || *n > 255) {
        Error(line, "{" + code + "}: a skip is 1-255 columns");
        return;
      }
      Emit(out, std::string{kEsc, 'J', static_cast<char>(*n)}, line);
      return;
    }
    if (word == "at") {
      std::string a = arg;
      std::replace(a.begin(), a.end(), ',', ' ');
      size_t sep = a.find(' ');
      auto r = Number(Trim(a.substr(0, sep), kBlanks));
      auto c = sep == std::string::npos ? std::nullopt : Number(Trim(a.substr(sep + 1), kBlanks));
      if (!r || !c || *r < 1 || *r > 25 || *c < 1 || *c > 80) {
        Error(line, "{" + code + "}: a position is {at ROW,COLUMN} with row 1-25, column 1-80");
        return;
      }
      Emit(out, std::string{kEsc, 'P', static_cast<char>(*r), static_cast<char>(*c)}, line);
      return;
    }
    Error(line, "unknown code {" + code + "}");
  }

  // The entry must read to its end the way the game walks it, unless a
  // {damaged} stands where the walk stops short.
  void CheckWalk(const std::string& text) {
    auto pieces = formats::SplitEntryText(text, true);
    std::optional<size_t> stop;
    if (!pieces.empty() && EndsShort(text, pieces.back())) {
      const formats::EntryPiece& last = pieces.back();
      stop = last.offset;
      bool marked = std::any_of(damage_marks_.begin(), damage_marks_.end(),
                                [&](const DamageMark& m) { return m.offset == last.offset; });
      int line = last.offset < line_of_.size() ? line_of_[last.offset] : 0;
      if (marked) {
        // Kept as it stands: the sysop has been told.
      } else if (last.kind == formats::EntryPiece::kOpenToken) {
        Error(line, "an \"@\" is left open: a token is written @NAME@ on one entry");
      } else {
        Error(line, "an escape code runs past the end of the entry");
      }
    }
    for (const DamageMark& m : damage_marks_)
      if (m.offset != stop)
        Error(m.line, "{damaged} marks no damage: the game reads the text on past it "
                      "(take the {damaged} out)");
  }

  // Where a {damaged} stands: the byte of the text that follows it.
  struct DamageMark {
    size_t offset = 0;
    int line = 0;
  };

  std::vector<SourceError>& errors_;
  std::vector<int> line_of_;
  std::vector<DamageMark> damage_marks_;
};

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// A library held in memory, read through the same code as the programs use.
class StringFile : public platform::File {
 public:
  explicit StringFile(std::string_view data) : data_(data) {}
  int64_t Length() override { return static_cast<int64_t>(data_.size()); }
  std::string ReadAt(int64_t offset, size_t count) override {
    if (offset < 0 || static_cast<size_t>(offset) >= data_.size()) return "";
    return std::string(data_.substr(static_cast<size_t>(offset), count));
  }
  void WriteAt(int64_t, std::string_view) override {}
  void Append(std::string_view) override {}
  void Truncate(int64_t) override {}
  void Close() override {}

 private:
  std::string_view data_;
};

}  // namespace

std::vector<Entry> ParseSource(std::string_view source, std::vector<SourceError>& errors) {
  if (StartsWith(source, "\xEF\xBB\xBF")) source.remove_prefix(3);
  Compiler compiler(errors);
  std::vector<PendingEntry> pending;
  std::map<int, int> seen;  // entry number -> header line

  int line_no = 0;
  size_t start = 0;
  while (start < source.size()) {
    size_t end = source.find('\n', start);
    if (end == std::string_view::npos) end = source.size();
    std::string line(source.substr(start, end - start));
    start = end + 1;
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.pop_back();

    if (StartsWith(line, "%#")) continue;
    if (StartsWith(line, "%%")) {
      std::string rest = line.substr(2);
      size_t b = rest.find_first_not_of(' ');
      size_t e = b == std::string::npos ? std::string::npos : rest.find(' ', b);
      std::string num = b == std::string::npos ? "" : rest.substr(b, e == std::string::npos
                                                                        ? std::string::npos
                                                                        : e - b);
      auto n = Number(num);
      if (!n || *n < 1 || *n > 32767) {
        compiler.Error(line_no, "an entry header is \"%% NUMBER LABEL\" with a number 1-32767");
        pending.push_back({});  // the lines that follow belong to no entry
        pending.back().entry.number = 0;
        continue;
      }
      PendingEntry p;
      p.entry.number = static_cast<int>(*n);
      p.entry.line = line_no;
      if (auto it = seen.find(p.entry.number); it != seen.end()) {
        compiler.Error(line_no, "entry " + num + " is defined twice (first at line " +
                                    std::to_string(it->second) + ")");
        p.entry.number = 0;
      } else {
        seen[p.entry.number] = line_no;
      }
      std::string label = e == std::string::npos ? "" : rest.substr(e + 1);
      while (!label.empty() && label.back() == ' ') label.pop_back();
      for (size_t i = 0; i < label.size();) {
        const std::optional<char32_t> ch = platform::DecodeUtf8(label, i);
        const int byte = ch ? SourceCharacterByte(*ch) : -1;
        if (byte < 0) {
          compiler.Error(line_no, "the label holds a character with no code-page-437 form");
          break;
        }
        p.entry.label += static_cast<char>(byte);
      }
      if (p.entry.label.size() > static_cast<size_t>(formats::kLabelSize))
        compiler.Error(line_no, "the label is longer than 20 characters");
      pending.push_back(std::move(p));
      continue;
    }
    if (pending.empty()) {
      if (Trim(line, kBlanks).empty()) continue;
      compiler.Error(line_no, "text before the first entry header (\"%% NUMBER LABEL\")");
      continue;
    }
    pending.back().lines.emplace_back(line_no, line);
  }

  std::vector<Entry> entries;
  for (PendingEntry& p : pending) {
    if (p.entry.number == 0) continue;
    compiler.CompileEntry(p);
    entries.push_back(std::move(p.entry));
  }
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.number < b.number; });
  return entries;
}

std::string BuildLibrary(const std::vector<Entry>& entries) {
  std::vector<formats::LibraryEntry> laid;
  laid.reserve(entries.size());
  for (const Entry& e : entries) laid.push_back({e.number, e.label, e.text});
  return formats::LayOutLibrary(laid);
}

std::vector<Entry> ReadLibrary(std::string_view library, std::vector<std::string>& problems) {
  StringFile file(library);
  std::vector<Entry> entries;
  const int count = formats::IndexCount(file);
  for (int n = 1; n <= count; ++n) {
    std::optional<formats::IndexRecord> record = formats::ReadIndexRecord(file, n);
    if (!record) break;
    Entry e;
    e.number = n;
    e.label = record->label;
    while (!e.label.empty() && e.label.back() == ' ') e.label.pop_back();
    if (!formats::TextInsideFile(*record, file.Length())) {
      problems.push_back("entry " + std::to_string(n) + ": its text (position " +
                         std::to_string(record->position) + ", length " +
                         std::to_string(record->length) + ") lies outside the file");
      continue;
    }
    if (record->length > 0)
      e.text = std::string(library.substr(record->position - 1, record->length));
    // An empty record says nothing, except the last one: it sets how many
    // records the index holds, which the source says by naming that number.
    if (e.text.empty() && e.label.empty() && n < count) continue;
    entries.push_back(std::move(e));
  }
  return entries;
}

namespace {

// The source form of one text byte.
void AppendByte(std::string& out, unsigned char b) {
  switch (b) {
    case 0:
    case 7:
    case 8:
    case 9:
    case 10:
    case 13:
    case 27:
    case 255:
      out += "{" + std::to_string(b) + "}";
      return;
    case '{':
      out += "{{";
      return;
    default:
      AppendUtf8(out, Cp437ToUnicode(b));
  }
}

std::string ColourWord(int c) { return c < 16 ? kColourNames[c] : std::to_string(c); }

// The readable form of the code at text[i] (an escape), or nothing when the
// source has none for it: the code is cut off by the end of the text, or its
// parameters are ones no readable form writes (a zero byte for a colour or a
// skip, a position off the screen), or the byte after the escape is no code.
std::optional<std::string> CodeForm(std::string_view text, size_t i) {
  if (i + 2 >= text.size()) return std::nullopt;
  char code = text[i + 1];
  auto p = [&](size_t k) { return static_cast<unsigned char>(text[i + k]); };
  if ((code == 'F' || code == 'B') && p(2) != 0) {
    int colour = formats::ColourParameter(p(2));
    if (code == 'F' && colour == 16) return "{cls}";
    return std::string(code == 'F' ? "{fg " : "{bg ") + ColourWord(colour) + "}";
  }
  if (code == 'J' && p(2) != 0) return "{skip " + std::to_string(p(2)) + "}";
  if (code == 'P' && i + 3 < text.size() && p(2) >= 1 && p(2) <= 25 && p(3) >= 1 &&
      p(3) <= 80)
    return "{at " + std::to_string(p(2)) + "," + std::to_string(p(3)) + "}";
  return std::nullopt;
}

// How many bytes a code starting with `letter` covers, the escape included.
size_t CodeLength(char letter) { return letter == 'P' ? 4 : 3; }

const char* CodeName(char letter) {
  switch (letter) {
    case 'F': return "a colour code";
    case 'B': return "a background code";
    case 'J': return "a skip code";
    default: return "a position code";
  }
}

// A byte named in a note: a visible character in quotes, anything else by
// its number.
std::string ByteName(unsigned char b) {
  if (b > 32 && b < 127) return std::string("\"") + static_cast<char>(b) + "\"";
  return "the byte " + std::to_string(b);
}

}  // namespace

std::vector<Damage> FindDamage(std::string_view text) {
  std::vector<Damage> found;
  for (const formats::EntryPiece& piece : formats::SplitEntryText(text, true)) {
    const size_t at = piece.offset;
    if (EndsShort(text, piece)) {
      std::string what;
      if (piece.kind == formats::EntryPiece::kOpenToken)
        what = "a token opened with \"@\" is never closed";
      else if (at + 1 >= text.size())
        what = "the text ends with an escape, the start of a code";
      else
        what = std::string("the text ends inside ") + CodeName(text[at + 1]);
      found.push_back({at, std::move(what), true});
      continue;
    }
    if (piece.kind == formats::EntryPiece::kEscape) {
      std::string after = ByteName(static_cast<unsigned char>(text[at + 1]));
      found.push_back(
          {at, "an escape before " + after + " starts no code (the game drops the escape)", false});
      continue;
    }
    bool code = piece.kind == formats::EntryPiece::kForeground ||
                piece.kind == formats::EntryPiece::kBackground ||
                piece.kind == formats::EntryPiece::kSkip ||
                piece.kind == formats::EntryPiece::kPosition;
    if (!code || CodeForm(text, at)) continue;
    std::string what = std::string(CodeName(text[at + 1]));
    if (piece.kind == formats::EntryPiece::kSkip)
      what += " of 0 columns";
    else if (piece.kind == formats::EntryPiece::kPosition)
      what += " off the screen (row " + std::to_string(piece.value) + ", column " +
              std::to_string(piece.value2) + ")";
    else
      what += " with a zero byte for its colour (colour 0 is written as the character \"0\")";
    found.push_back({at, std::move(what), false});
  }
  return found;
}

std::string DamageNote(int number, const Damage& damage) {
  return "entry " + std::to_string(number) + ", byte " + std::to_string(damage.offset + 1) +
         ": " + damage.what;
}

namespace {

// A label byte that the source cannot write: the zero byte, whose character
// is the blank's.
std::optional<std::string> LabelNote(const Entry& e) {
  if (e.label.find('\0') == std::string::npos) return std::nullopt;
  return "entry " + std::to_string(e.number) +
         ": its label holds a zero byte, which the source writes as a blank";
}

}  // namespace

namespace {

class Dumper {
 public:
  explicit Dumper(std::string& out) : out_(out) {}

  // Writes `text`; `stop` is where the game's walk of it stops short, marked
  // {damaged} so that the text builds back as it stands.
  void Text(const std::string& text, std::optional<size_t> stop) {
    line_.clear();
    stop_ = stop;
    size_t i = 0;
    while (i < text.size()) {
      unsigned char b = static_cast<unsigned char>(text[i]);
      if (i == stop_) {
        line_ += "{damaged}";
        if (b == static_cast<unsigned char>(kEsc)) {
          // A code cut off by the end: its bytes stay raw.
          line_ += "{27}";
          if (i + 1 < text.size()) AppendByte(line_, static_cast<unsigned char>(text[i + 1]));
          for (size_t k = i + 2; k < text.size(); ++k)
            line_ += "{" + std::to_string(static_cast<unsigned char>(text[k])) + "}";
          break;
        }
      }
      if (b == static_cast<unsigned char>(kEsc) && i + 1 < text.size()) {
        i += Code(text, i);
        continue;
      }
      if (b == 13 && i + 1 < text.size() && text[i + 1] == 10) {
        if (i + 2 == text.size()) {
          line_ += "{13}{10}";  // a line end at the very end of the entry
        } else {
          EndLine(false);
        }
        i += 2;
        continue;
      }
      if (b == '%' && line_.empty() && i + 1 < text.size() &&
          (text[i + 1] == '%' || text[i + 1] == '#')) {
        line_ += "{37}";  // would read as a header or a comment
        text_in_line_ = true;
        ++i;
        continue;
      }
      AppendByte(line_, b);
      text_in_line_ = true;
      ++i;
    }
    if (!line_.empty()) EndLine(false);
  }

 private:
  // A code at text[i] (an escape); returns the bytes it covers. A code with
  // no readable form, or one that would swallow the place of a {damaged},
  // goes out as the raw escape, and its other bytes one by one.
  size_t Code(const std::string& text, size_t i) {
    std::optional<std::string> form = CodeForm(text, i);
    size_t length = CodeLength(text[i + 1]);
    if (!form || (stop_ && *stop_ > i && *stop_ < i + length)) {
      line_ += "{27}";
      return 1;
    }
    if (text[i + 1] == 'P' && text_in_line_) EndLine(true);  // each placed line on its own
    line_ += *form;
    return length;
  }

  void EndLine(bool runs_on) {
    if (runs_on) {
      line_ += "{+}";
    } else if (!line_.empty() && line_.back() == ' ') {
      line_.pop_back();
      line_ += "{32}";  // a blank at the end of a line would be easy to lose
    }
    out_ += line_;
    out_ += '\n';
    line_.clear();
    text_in_line_ = false;
  }

  std::string& out_;
  std::string line_;
  bool text_in_line_ = false;
  std::optional<size_t> stop_;
};

}  // namespace

std::string DumpSource(const std::vector<Entry>& entries) {
  std::string out =
      "%# Ridgecard message library source (RIDGE-C.SLB); build it with\n"
      "%#   rc_slb build SOURCE RIDGE-C.SLB\n"
      "%# Each entry starts with \"%% NUMBER LABEL\". Codes: {fg COLOUR} {bg COLOUR}\n"
      "%# {cls} {at ROW,COL} {skip N} {N} (a raw byte) {{ (a brace); a line ending in\n"
      "%# {+} runs on without a line end. Tokens: @GAMENAME@ @VERSION@ @COPYRIGHT@\n"
      "%# @BBSTYPE@ @COMMENT@ @ADJ@ @CONFIGSYSOP@ @CONFIGBBS@ @BBS@ @SYSOP@ @FN@;\n"
      "%# blanks inside a token widen its field, a \"~\" centres the value.\n";
  for (const Entry& e : entries) {
    out += "\n%% " + std::to_string(e.number);
    if (!e.label.empty()) {
      out += ' ';
      for (unsigned char b : e.label) AppendUtf8(out, Cp437ToUnicode(b));
    }
    out += '\n';
    if (std::optional<std::string> note = LabelNote(e)) out += "%# damaged: " + *note + "\n";
    std::optional<size_t> stop;
    for (const Damage& d : FindDamage(e.text)) {
      out += "%# damaged: " + DamageNote(e.number, d) +
             (d.stops ? "; the game shows nothing from {damaged} on\n"
                      : "; written as raw bytes\n");
      if (d.stops) stop = d.offset;
    }
    Dumper(out).Text(e.text, stop);
  }
  return out;
}

LibraryDump DumpLibrary(std::string_view library) {
  LibraryDump dump;
  std::vector<Entry> entries = ReadLibrary(library, dump.problems);
  dump.source = DumpSource(entries);
  for (const Entry& e : entries) {
    if (std::optional<std::string> note = LabelNote(e)) dump.damage.push_back(*note);
    for (const Damage& d : FindDamage(e.text)) dump.damage.push_back(DamageNote(e.number, d));
  }
  std::vector<Entry> again = ParseSource(dump.source, dump.errors);
  dump.same_layout = dump.errors.empty() && BuildLibrary(again) == library;
  return dump;
}

}  // namespace slb
