// The library compiler's source: the input is a source text. A source that
// compiles gives a library whose dump builds back without an error into the
// very same bytes.
#include "tests/fuzz/fuzz_support.h"
#include "tools/slb_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<slb::SourceError> errors;
  const std::vector<slb::Entry> entries = slb::ParseSource(fuzz::Bytes(data, size), errors);
  for (const slb::SourceError& e : errors) FUZZ_CHECK(!e.message.empty());
  if (!errors.empty()) return 0;
  for (const slb::Entry& e : entries) {
    FUZZ_CHECK(e.number >= 1 && e.number <= 32767);
    FUZZ_CHECK(e.label.size() <= static_cast<size_t>(formats::kLabelSize));
    FUZZ_CHECK(e.text.size() <= static_cast<size_t>(formats::kMaxEntryText));
  }
  const std::string library = slb::BuildLibrary(entries);
  const slb::LibraryDump dump = slb::DumpLibrary(library);
  FUZZ_CHECK(dump.problems.empty());
  FUZZ_CHECK(dump.errors.empty());
  FUZZ_CHECK(dump.same_layout);
  return 0;
}
