// The telnet filter of a raw telnet line. The input is read twice:
//
// - as the bytes a caller sends, in pieces whose lengths the bytes
//   themselves give: every answer is a well-formed request or refusal the
//   door may make, only the options the door agrees to come into effect,
//   the data is drawn from the bytes in their order, and after any bytes at
//   all the filter reads data again within a bounded number of bytes;
// - as a script of the caller's data bytes and commands (negotiations,
//   subnegotiations, NOP, GA ...) between them: the data escaped for the
//   line with the commands put in, in pieces, comes out as the data again
//   (CR LF and CR NUL as CR), and no command ever comes out as data.
#include <string>
#include <string_view>

#include "platform/telnet.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using namespace platform::telnet;

bool WeAgree(unsigned char option) {
  return option == kEcho || option == kSuppressGoAhead || option == kBinary;
}
bool TheyMay(unsigned char option) { return option == kSuppressGoAhead || option == kBinary; }

// `replies` is a run of three-byte negotiations, and the door asks for or
// agrees to only the options it takes.
void CheckReplies(const std::string& replies) {
  FUZZ_CHECK(replies.size() % 3 == 0);
  for (size_t i = 0; i < replies.size(); i += 3) {
    const auto verb = static_cast<unsigned char>(replies[i + 1]);
    const auto option = static_cast<unsigned char>(replies[i + 2]);
    FUZZ_CHECK(static_cast<unsigned char>(replies[i]) == kIac);
    FUZZ_CHECK(verb >= kWill && verb <= kDont);
    if (verb == kWill) FUZZ_CHECK(WeAgree(option));
    if (verb == kDo) FUZZ_CHECK(TheyMay(option));
  }
}

void CheckOptions(const platform::TelnetFilter& filter) {
  for (int option = 0; option < 256; ++option) {
    const auto o = static_cast<unsigned char>(option);
    if (filter.Ours(o)) FUZZ_CHECK(WeAgree(o));
    if (filter.Theirs(o)) FUZZ_CHECK(TheyMay(o));
  }
}

// True when `part` is `whole` with some bytes left out.
bool Within(const std::string& part, std::string_view whole) {
  size_t at = 0;
  for (char c : part) {
    at = whole.find(c, at);
    if (at == std::string_view::npos) return false;
    ++at;
  }
  return true;
}

// Feeds `bytes` in pieces of 1 to 8 bytes, the lengths taken in turn from
// `lengths`; what they held, all together.
platform::TelnetReceived Receive(platform::TelnetFilter& filter, std::string_view bytes,
                                 std::string_view lengths) {
  platform::TelnetReceived got;
  size_t turn = 0;
  while (!bytes.empty()) {
    const size_t length =
        lengths.empty() ? bytes.size()
                        : 1 + static_cast<unsigned char>(lengths[turn++ % lengths.size()]) % 8;
    const std::string_view piece = bytes.substr(0, length);
    const platform::TelnetReceived part = filter.Receive(piece);
    got.data += part.data;
    got.replies += part.replies;
    bytes.remove_prefix(piece.size());
  }
  return got;
}

void AsCallerBytes(std::string_view bytes) {
  platform::TelnetFilter door;
  CheckReplies(door.Start());
  const platform::TelnetReceived got = Receive(door, bytes, bytes);
  CheckReplies(got.replies);
  CheckOptions(door);
  FUZZ_CHECK(Within(got.data, bytes));
  FUZZ_CHECK(got.replies.size() <= bytes.size());

  // Whatever state the bytes left, data is read again before a
  // subnegotiation's worth of bytes (and the option or command under way)
  // has passed.
  std::string replies = got.replies;
  replies += door.Receive(std::string(platform::kLongestSubnegotiation + 2, 'x')).replies;
  const platform::TelnetReceived after = door.Receive("key");
  replies += after.replies;
  FUZZ_CHECK(after.data == "key");
  CheckReplies(replies);
  CheckOptions(door);
}

// The script: pairs of bytes (op, arg). By op % 4: the data byte arg; the
// negotiation of option arg (WILL, WONT, DO, DONT by op / 4 % 4); a
// subnegotiation of op / 4 % 32 bytes arg (escaped); the command
// 240 + arg % 10 (SE, NOP, DM ... GA). The caller's data is every data byte
// in turn; the line carries it escaped with the commands between.
void AsScript(std::string_view bytes) {
  std::string plain, wire;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto op = static_cast<unsigned char>(bytes[i]);
    const char arg = bytes[i + 1];
    switch (op % 4) {
      case 0:
        plain.push_back(arg);
        wire += platform::TelnetFilter::Escape(std::string_view(&arg, 1));
        break;
      case 1:
        wire.push_back(static_cast<char>(kIac));
        wire.push_back(static_cast<char>(kWill + op / 4 % 4));
        wire.push_back(arg);
        break;
      case 2:
        wire.push_back(static_cast<char>(kIac));
        wire.push_back(static_cast<char>(kSb));
        wire += platform::TelnetFilter::Escape(std::string(op / 4 % 32, arg));
        wire.push_back(static_cast<char>(kIac));
        wire.push_back(static_cast<char>(kSe));
        break;
      default:
        wire.push_back(static_cast<char>(kIac));
        wire.push_back(static_cast<char>(kSe + static_cast<unsigned char>(arg) % 10));
        break;
    }
  }
  // CR LF and CR NUL are one CR.
  std::string expected;
  for (size_t i = 0; i < plain.size(); ++i)
    if (!(i > 0 && plain[i - 1] == '\r' && (plain[i] == '\n' || plain[i] == '\0')))
      expected.push_back(plain[i]);

  for (std::string_view lengths : {std::string_view(), std::string_view("\0", 1), bytes}) {
    platform::TelnetFilter door;
    door.Start();
    const platform::TelnetReceived got = Receive(door, wire, lengths);
    FUZZ_CHECK(got.data == expected);
    CheckReplies(got.replies);
    CheckOptions(door);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes = fuzz::Bytes(data, size);
  AsCallerBytes(bytes);
  AsScript(bytes);
  return 0;
}
