// A library file dumped back to source: the input is the library. Whatever
// its damage, the dump builds back without an error, into the entries that
// were read from the library (a label changed only where the dump says so).
#include <algorithm>

#include "tests/fuzz/fuzz_support.h"
#include "tools/slb_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string library = fuzz::Bytes(data, size);
  const slb::LibraryDump dump = slb::DumpLibrary(library);
  for (const slb::SourceError& e : dump.errors)
    std::fprintf(stderr, "line %d: %s\n", e.line, e.message.c_str());
  FUZZ_CHECK(dump.errors.empty());

  std::vector<std::string> problems;
  const std::vector<slb::Entry> read = slb::ReadLibrary(library, problems);
  FUZZ_CHECK(problems == dump.problems);
  std::vector<slb::SourceError> errors;
  const std::vector<slb::Entry> again = slb::ParseSource(dump.source, errors);
  FUZZ_CHECK(again.size() == read.size());
  for (size_t i = 0; i < read.size(); ++i) {
    FUZZ_CHECK(again[i].number == read[i].number);
    if (again[i].label != read[i].label) {
      // Only a label the source cannot write comes back changed, and the
      // dump says so.
      const std::string note = "entry " + std::to_string(read[i].number) + ": its label";
      FUZZ_CHECK(std::any_of(dump.damage.begin(), dump.damage.end(), [&](const std::string& d) {
        return d.rfind(note, 0) == 0;
      }));
    }
    FUZZ_CHECK(again[i].text == read[i].text);
  }
  return 0;
}
