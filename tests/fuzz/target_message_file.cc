// The message library file as both programs read it: the input is the
// library; its index is counted, the first records read, each text that
// lies inside the file read and split into pieces (with and without tokens).
#include <algorithm>

#include "tests/fuzz/fuzz_support.h"

namespace {

void CheckPieces(const std::string& text, bool tokens) {
  size_t last = 0;
  for (const formats::EntryPiece& p : formats::SplitEntryText(text, tokens)) {
    FUZZ_CHECK(p.offset < text.size());
    FUZZ_CHECK(p.offset >= last);
    last = p.offset;
    if (p.kind == formats::EntryPiece::kText)
      FUZZ_CHECK(text.compare(p.offset, p.text.size(), p.text) == 0);
    if (!tokens) FUZZ_CHECK(p.kind != formats::EntryPiece::kToken &&
                            p.kind != formats::EntryPiece::kOpenToken);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::FakeEnv env;
  env.FileText("RIDGE-C.SLB") = fuzz::Bytes(data, size);
  auto file = env.Open("RIDGE-C.SLB", platform::OpenMode::kRead, platform::Sharing::kNoLocks);
  const int count = formats::IndexCount(*file);
  FUZZ_CHECK(count >= 0);
  FUZZ_CHECK(static_cast<int64_t>(count) * formats::kIndexRecordSize <= file->Length());
  for (int number : {-1, 0, count + 1}) {
    FUZZ_CHECK(!formats::ReadIndexRecord(*file, number));
    FUZZ_CHECK(!formats::ReadEntryText(*file, number));
  }
  for (int n = 1; n <= std::min(count, 64); ++n) {
    const std::optional<formats::IndexRecord> record = formats::ReadIndexRecord(*file, n);
    FUZZ_CHECK(record.has_value());
    FUZZ_CHECK(formats::EncodeIndexRecord(*record).size() ==
               static_cast<size_t>(formats::kIndexRecordSize));
    const std::optional<std::string> text = formats::ReadEntryText(*file, n);
    FUZZ_CHECK(text.has_value() == formats::TextInsideFile(*record, file->Length()));
    if (!text) continue;
    FUZZ_CHECK(text->size() == static_cast<size_t>(record->length));
    CheckPieces(*text, true);
    CheckPieces(*text, false);
  }
  return 0;
}
