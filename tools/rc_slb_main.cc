// rc_slb: builds the message library RIDGE-C.SLB from its text source, and
// dumps a library back to source.
//
//   rc_slb build SOURCE LIBRARY
//   rc_slb dump LIBRARY [SOURCE]
//   rc_slb --version
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "formats/installation.h"
#include "tools/slb_source.h"

namespace {

// Replaces whatever `out` held with the whole file. Binary mode keeps every byte as it stands,
// which matters because a library's index records give byte positions and lengths that a line-end
// translation would shift.
bool ReadFile(const std::string& name, std::string& out) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // Reaching the end of the file is the normal finish, so only a real read error counts as
  // failure.
  return !in.bad();
}

// Opening with trunc empties an existing file at once, so callers have their complete output ready
// before they come here.
bool WriteFile(const std::string& name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffered bytes, so a write that fails this late, as on a full disk, still
  // shows in the state returned below.
  out.close();
  return static_cast<bool>(out);
}

int Usage() {
  std::cerr << "usage: rc_slb build SOURCE LIBRARY   builds a message library from its source\n"
               "       rc_slb dump LIBRARY [SOURCE]  writes a library back as source\n"
               "       rc_slb --version              tells the version\n";
  // Status 2 marks a wrong command line; failures in the work itself return 1.
  return 2;
}

int Build(const std::string& source_name, const std::string& library_name) {
  std::string source;
  if (!ReadFile(source_name, source)) {
    std::cerr << "rc_slb: cannot read " << source_name << "\n";
    return 1;
  }
  std::vector<slb::SourceError> errors;
  std::vector<slb::Entry> entries = slb::ParseSource(source, errors);
  // ParseSource gathers all its errors and still returns entries, so this test must come before
  // anything is built or an existing library is overwritten.
  if (!errors.empty()) {
    for (const slb::SourceError& e : errors)
      std::cerr << source_name << ":" << e.line << ": " << e.message << "\n";
    std::cerr << "rc_slb: " << errors.size() << (errors.size() == 1 ? " error" : " errors")
              << "; " << library_name << " not written\n";
    return 1;
  }
  if (!WriteFile(library_name, slb::BuildLibrary(entries))) {
    std::cerr << "rc_slb: cannot write " << library_name << "\n";
    return 1;
  }
  return 0;
}

int Dump(const std::string& library_name, const std::string& source_name) {
  std::string library;
  if (!ReadFile(library_name, library)) {
    std::cerr << "rc_slb: cannot read " << library_name << "\n";
    return 1;
  }
  // DumpLibrary also parses its own dump again, which fills `errors` and `same_layout`. None of
  // these findings changes the exit status or holds back the source.
  slb::LibraryDump dump = slb::DumpLibrary(library);
  for (const std::string& p : dump.problems) std::cerr << library_name << ": " << p << "\n";
  for (const std::string& d : dump.damage)
    std::cerr << library_name << ": damaged: " << d << "\n";
  const std::string& source = dump.source;
  for (const slb::SourceError& e : dump.errors)
    std::cerr << library_name << ": the dump does not build back: line " << e.line << ": "
              << e.message << "\n";
  // `same_layout` is also false whenever there are errors, so the note is kept for dumps that do
  // build back.
  if (dump.errors.empty() && !dump.same_layout)
    std::cerr << library_name
              << ": note: the file is not laid out as rc_slb lays out a library; building "
                 "the dump gives the same texts in rc_slb's layout\n";

  // Messages went to standard error, so redirected standard output holds the source alone.
  if (source_name.empty()) {
    std::cout << source;
    return std::cout ? 0 : 1;
  }
  if (!WriteFile(source_name, source)) {
    std::cerr << "rc_slb: cannot write " << source_name << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The program name is left out, so "build a b" counts as 3 arguments.
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "build") return Build(args[1], args[2]);
  if ((args.size() == 2 || args.size() == 3) && args[0] == "dump")
    return Dump(args[1], args.size() == 3 ? args[2] : "");
  if (args.size() == 1 && args[0] == "--version") return formats::PrintVersion("rc_slb");
  return Usage();
}
