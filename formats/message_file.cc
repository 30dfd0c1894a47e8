/*
 * Reads and checks the message library, lays out a new one, and cuts entry texts into display
 * pieces. A lookup goes from ReadEntryText to ReadIndexRecord, which asks IndexCount for its
 * bound, and TextInsideFile must accept the record before its text is read. Nothing is kept
 * between calls, so the size of the index is worked out from record 1 at each lookup.
 * LayOutLibrary writes positions from which IndexCount can find the end of the index again.
 */
#include "formats/message_file.h"

#include <algorithm>

#include "formats/text.h"

namespace formats {

namespace {

void PutInt32(std::string& out, int32_t v) {
  // Shifting an unsigned copy gives the bytes of a negative number unchanged, lowest byte first.
  uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

int32_t GetInt32(std::string_view bytes, size_t at) {
  uint32_t u = 0;
  // The caller must supply four bytes from `at` on. The cast to unsigned char keeps a byte of 128
  // or more from spreading its sign over the higher bytes.
  for (int i = 0; i < 4; ++i)
    u |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  return static_cast<int32_t>(u);
}

}  // namespace

std::string EncodeIndexRecord(const IndexRecord& record) {
  std::string out;
  out.reserve(kIndexRecordSize);
  PutInt32(out, record.position);
  PutInt32(out, record.length);
  out += Padded(record.label, kLabelSize);
  return out;
}

IndexRecord DecodeIndexRecord(std::string_view bytes) {
  IndexRecord r;
  r.position = GetInt32(bytes, 0);
  r.length = GetInt32(bytes, 4);
  r.label = std::string(bytes.substr(8, kLabelSize));
  return r;
}

std::string LayOutLibrary(const std::vector<LibraryEntry>& entries) {
  int count = 0;
  for (const LibraryEntry& e : entries) count = std::max(count, e.number);
  std::vector<const LibraryEntry*> by_number(static_cast<size_t>(count) + 1, nullptr);
  // Of two entries with the same number the later one wins, and numbers below 1 are left out. The
  // pointers lead into `entries`.
  for (const LibraryEntry& e : entries)
    if (e.number >= 1) by_number[e.number] = &e;
  std::string index;
  std::string texts;
  // Positions are 1-based: with 3 entries the index takes 84 bytes and the first text starts at
  // 85.
  const int64_t text_start = static_cast<int64_t>(count) * kIndexRecordSize + 1;
  for (int n = 1; n <= count; ++n) {
    IndexRecord record;
    // Taken before this entry's text is appended, so an empty entry gets the place where the next
    // text starts.
    record.position = static_cast<int32_t>(text_start + static_cast<int64_t>(texts.size()));
    if (const LibraryEntry* e = by_number[n]) {
      record.length = static_cast<int32_t>(e->text.size());
      record.label = e->label;
      texts += e->text;
    }
    index += EncodeIndexRecord(record);
  }
  return index + texts;
}

bool TextInsideFile(const IndexRecord& record, int64_t file_length) {
  if (record.length < 0 || record.length > kMaxEntryText) return false;
  if (record.length == 0) return true;  // an empty text points nowhere
  if (record.position < 1) return false;
  // The sum is made in 64 bits, so a large position cannot overflow. Position 85 with length 10
  // needs a file of at least 94 bytes.
  return static_cast<int64_t>(record.position) - 1 + record.length <= file_length;
}

int IndexCount(platform::File& file) {
  int64_t length = file.Length();
  int64_t whole = length / kIndexRecordSize;
  // A file shorter than one record has no index, and the read of record 1 below relies on this.
  if (whole < 1) return 0;
  IndexRecord first = DecodeIndexRecord(file.ReadAt(0, kIndexRecordSize));
  int64_t index_bytes = static_cast<int64_t>(first.position) - 1;
  // A position of 85 means 84 index bytes and so 3 records. If any of these tests fails, `whole`
  // keeps the count taken from the file length.
  if (index_bytes >= kIndexRecordSize && index_bytes % kIndexRecordSize == 0 &&
      index_bytes <= length && TextInsideFile(first, length))
    whole = index_bytes / kIndexRecordSize;
  return static_cast<int>(std::min<int64_t>(whole, 0x7FFFFFFF));
}

std::optional<IndexRecord> ReadIndexRecord(platform::File& file, int number) {
  if (number < 1 || number > IndexCount(file)) return std::nullopt;
  std::string bytes =
      file.ReadAt(static_cast<int64_t>(number - 1) * kIndexRecordSize, kIndexRecordSize);
  // A short read ends here, because DecodeIndexRecord needs all 28 bytes.
  if (bytes.size() < static_cast<size_t>(kIndexRecordSize)) return std::nullopt;
  return DecodeIndexRecord(bytes);
}

std::optional<std::string> ReadEntryText(platform::File& file, int number) {
  std::optional<IndexRecord> record = ReadIndexRecord(file, number);
  if (!record || !TextInsideFile(*record, file.Length())) return std::nullopt;
  // An empty text is an entry that exists, unlike the missing value returned for a damaged one.
  if (record->length == 0) return std::string();
  std::string text = file.ReadAt(record->position - 1, static_cast<size_t>(record->length));
  if (text.size() != static_cast<size_t>(record->length)) return std::nullopt;
  return text;
}

std::vector<EntryPiece> SplitEntryText(std::string_view text, bool tokens) {
  std::vector<EntryPiece> pieces;
  size_t i = 0;
  size_t run_start = 0;
  // Turns the ordinary bytes from run_start up to `end` into a text piece, and adds none when the
  // run is empty. It leaves run_start alone, so the branches that go on must set it themselves.
  auto flush = [&](size_t end) {
    if (end > run_start) {
      EntryPiece p;
      p.kind = EntryPiece::kText;
      p.text = std::string(text.substr(run_start, end - run_start));
      p.offset = run_start;
      pieces.push_back(std::move(p));
    }
  };
  auto param = [&](size_t at) { return static_cast<unsigned char>(text[at]); };

  while (i < text.size()) {
    char c = text[i];
    if (c == kEscape) {
      flush(i);
      EntryPiece p;
      p.offset = i;
      char code = i + 1 < text.size() ? text[i + 1] : '\0';
      // The number of parameter bytes after the code letter. For P the byte at i + 3 must still be
      // inside the text, for F, B and J the one at i + 2.
      size_t params = code == 'P' ? 2 : (code == 'F' || code == 'B' || code == 'J') ? 1 : 0;
      if (i + 1 >= text.size() || (params > 0 && i + 1 + params >= text.size())) {
        // The code runs past the end of the entry: nothing more is sound.
        p.kind = EntryPiece::kEscape;
        pieces.push_back(std::move(p));
        return pieces;
      }
      switch (code) {
        case 'F':
          p.kind = EntryPiece::kForeground;
          p.value = ColourParameter(param(i + 2));
          break;
        case 'B':
          p.kind = EntryPiece::kBackground;
          p.value = ColourParameter(param(i + 2));
          break;
        case 'J':
          p.kind = EntryPiece::kSkip;
          p.value = param(i + 2);
          break;
        case 'P':
          p.kind = EntryPiece::kPosition;
          p.value = param(i + 2);
          p.value2 = param(i + 3);
          break;
        default:
          // Not a code: the escape is dropped, the next byte is read anew.
          p.kind = EntryPiece::kEscape;
          break;
      }
      pieces.push_back(std::move(p));
      // Steps over the escape, the letter and its parameters: 3 bytes for F, 4 for P. With no
      // parameters only the escape is skipped, so in ESC X the X starts the next run.
      i += 1 + (params > 0 ? 1 + params : 0);
      run_start = i;
    } else if (c == '@' && tokens) {
      flush(i);
      EntryPiece p;
      p.offset = i;
      // The search runs straight to the next "@", so an escape inside a token stays part of its
      // text, and "@@" is a token of two characters.
      size_t close = text.find('@', i + 1);
      if (close == std::string_view::npos) {
        p.kind = EntryPiece::kOpenToken;
        p.text = std::string(text.substr(i));
        pieces.push_back(std::move(p));
        return pieces;
      }
      p.kind = EntryPiece::kToken;
      p.text = std::string(text.substr(i, close - i + 1));
      pieces.push_back(std::move(p));
      i = close + 1;
      run_start = i;
    } else {
      ++i;
    }
  }
  // The last run has no code or token after it to flush it.
  flush(i);
  return pieces;
}

}  // namespace formats
