// Runs a fuzz target over saved inputs, without libFuzzer: every file of each
// directory named on the command line (in name order), and every file named
// itself. A target that crashes or throws ends the run with the input named;
// otherwise the exit status is 0. An empty directory is a failure, so that a
// corpus that has gone missing is not taken for one that passes.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::vector<std::string> Inputs(const std::string& path) {
  namespace fs = std::filesystem;
  std::vector<std::string> inputs;
  if (fs::is_directory(path)) {
    for (const fs::directory_entry& entry : fs::directory_iterator(path))
      if (entry.is_regular_file()) inputs.push_back(entry.path().string());
    std::sort(inputs.begin(), inputs.end());
  } else {
    inputs.push_back(path);
  }
  return inputs;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s CORPUS_DIRECTORY_OR_FILE...\n", argv[0]);
    return 2;
  }
  for (int a = 1; a < argc; ++a) {
    const std::vector<std::string> inputs = Inputs(argv[a]);
    if (inputs.empty()) {
      std::fprintf(stderr, "%s: no inputs\n", argv[a]);
      return 1;
    }
    for (const std::string& name : inputs) {
      std::ifstream in(name, std::ios::binary);
      if (!in) {
        std::fprintf(stderr, "%s: cannot be read\n", name.c_str());
        return 1;
      }
      const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      std::fprintf(stderr, "%s (%zu bytes)\n", name.c_str(), bytes.size());
      LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    std::fprintf(stderr, "%zu inputs of %s ran\n", inputs.size(), argv[a]);
  }
  return 0;
}
