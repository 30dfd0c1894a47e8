#include "door/session.h"

#include <algorithm>

#include "door/output.h"

namespace door {

platform::ShareRetryPolicy Session::RetryPolicy() {
  // The pause before a retry is no wait for the caller: the output so far
  // goes out, and the line is left to the next real wait.
  return platform::ShareRetryPolicy{settings.MultiNode, &end.ShareRetries, [this] {
                                      FlushOutput(*this);
                                      env.Sleep(1.0);
                                    }};
}

std::string ReadDataFile(Session& s, const std::string& name, size_t limit) {
  return platform::WithShareRetries(s.RetryPolicy(), [&] {
    auto file = s.env.Open(name, platform::OpenMode::kRead, s.SharedReading());
    const int64_t length = file->Length();
    std::string text =
        file->ReadAt(0, std::min(static_cast<size_t>(length < 0 ? 0 : length), limit));
    file->Close();
    return text;
  });
}

}  // namespace door
