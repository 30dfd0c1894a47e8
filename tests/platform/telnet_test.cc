// The telnet protocol of a raw telnet line: data and negotiation told apart,
// the negotiation answered once, the byte 255 escaped both ways.
#include "platform/telnet.h"

#include <string>

#include <gtest/gtest.h>

namespace platform {
namespace {

using namespace telnet;

// Builds a string from numeric byte values. A list keeps zero bytes, such as those in a window
// size, where a plain literal turned into a string would end at the first one.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

// Feeds `bytes` to the filter, adding what they held to `got`.
void Feed(TelnetFilter& f, std::string_view bytes, TelnetReceived& got) {
  // Receive returns only what this call produced, so the pieces are appended. State between calls,
  // such as half a command, lives in the filter itself.
  const TelnetReceived r = f.Receive(bytes);
  got.data += r.data;
  got.replies += r.replies;
}

// TTYPE is an option the filter refuses. The other three are two-byte commands without an option
// byte, so the byte after them is data again.
constexpr int kTtype = 24;
constexpr int kNop = 241;
constexpr int kAyt = 246;
constexpr int kGa = 249;

TEST(Telnet, OpensByOfferingEchoAndAskingForCharacterMode) {
  TelnetFilter f;
  EXPECT_EQ(f.Start(), Bytes({kIac, kWill, kEcho, kIac, kWill, kSuppressGoAhead, kIac, kDo,
                              kSuppressGoAhead}));
  EXPECT_FALSE(f.Ours(kEcho)) << "not in effect before the caller agrees";
  // The caller agrees to all three requests, and only now do the options count as in effect. A
  // reply here would invite another from the far side, and the two could go on without end.
  const TelnetReceived got = f.Receive(
      Bytes({kIac, kDo, kEcho, kIac, kDo, kSuppressGoAhead, kIac, kWill, kSuppressGoAhead}));
  EXPECT_EQ(got.data, "");
  EXPECT_EQ(got.replies, "") << "an answer to the door's own request is not answered again";
  EXPECT_TRUE(f.Ours(kEcho));
  EXPECT_TRUE(f.Ours(kSuppressGoAhead));
  EXPECT_TRUE(f.Theirs(kSuppressGoAhead));
  EXPECT_EQ(f.Start(), "") << "nothing asked twice";
}

// Each row goes through three fresh filters: whole, byte by byte, and with the data dropped. The
// started flag decides whether DO ECHO is a request, answered with WILL ECHO, or the answer to the
// door's own offer, which gets no reply. In the last row CR is followed by a whole negotiation and
// then NUL; the NUL still belongs to the CR and vanishes, leaving CR and q.
TEST(Telnet, DataAndCommandsToldApart) {
  struct Case {
    const char* what;
    bool started;  // after the door's opening requests
    std::string in;
    std::string data;
    std::string replies;
  } cases[] = {
      {"plain keys", false, "abc", "abc", ""},
      {"IAC IAC is the byte 255", false, Bytes({'a', kIac, kIac, 'b'}), "a\xff" "b", ""},
      {"CR NUL is CR", false, std::string("a\r\0b", 4), "a\rb", ""},
      {"CR LF is one Enter", false, "a\r\nb", "a\rb", ""},
      {"lone LF stays", false, "\n", "\n", ""},
      {"CR CR LF", false, "\r\r\n", "\r\r", ""},
      {"runs of data between line ends and 255s", false,
       std::string("ab\r\ncd\xff\xff" "ef\r\0g\r", 14), "ab\rcd\xff" "ef\rg\r", ""},
      {"NUL after other bytes stays", false, std::string("a\0", 2), std::string("a\0", 2), ""},
      {"DO ECHO offered", false, Bytes({kIac, kDo, kEcho}), "", Bytes({kIac, kWill, kEcho})},
      {"DO ECHO confirming the offer", true, Bytes({kIac, kDo, kEcho}), "", ""},
      {"WILL NAWS refused", false, Bytes({kIac, kWill, kNaws}), "", Bytes({kIac, kDont, kNaws})},
      {"DO TTYPE refused", false, Bytes({kIac, kDo, kTtype}), "", Bytes({kIac, kWont, kTtype})},
      {"WILL SGA accepted", false, Bytes({kIac, kWill, kSuppressGoAhead}), "",
       Bytes({kIac, kDo, kSuppressGoAhead})},
      {"WILL BINARY accepted", false, Bytes({kIac, kWill, kBinary}), "",
       Bytes({kIac, kDo, kBinary})},
      {"WONT for what is off already", false, Bytes({kIac, kWont, kNaws, kIac, kDont, kEcho}), "",
       ""},
      {"DONT ECHO refusing the offer", true, Bytes({kIac, kDont, kEcho}), "", ""},
      {"subnegotiation dropped", false,
       Bytes({'x', kIac, kSb, kNaws, 0, 80, 0, 25, kIac, kSe, 'y'}), "xy", ""},
      {"IAC IAC inside a subnegotiation", false,
       Bytes({kIac, kSb, kNaws, 0, kIac, kIac, 0, 25, kIac, kSe, 'z'}), "z", ""},
      {"other commands dropped", false, Bytes({kIac, kNop, 'a', kIac, kAyt, kIac, kGa, 'b'}), "ab",
       ""},
      {"a negotiation between CR and NUL", false,
       Bytes({'\r', kIac, kWill, kNaws, 0, 'q'}), "\rq", Bytes({kIac, kDont, kNaws})},
  };
  for (const Case& c : cases) {
    TelnetFilter f;
    if (c.started) f.Start();
    const TelnetReceived got = f.Receive(c.in);
    EXPECT_EQ(got.data, c.data) << c.what;
    EXPECT_EQ(got.replies, c.replies) << c.what;

    // The same bytes one at a time: a command split over reads is the same.
    TelnetFilter g;
    if (c.started) g.Start();
    TelnetReceived got1;
    // Every command and line end is cut at each possible place here, so the filter has to remember
    // a pending IAC, an open subnegotiation or a CR from one call to the next.
    for (char b : c.in) Feed(g, std::string_view(&b, 1), got1);
    EXPECT_EQ(got1.data, c.data) << c.what << ", byte by byte";
    EXPECT_EQ(got1.replies, c.replies) << c.what << ", byte by byte";

    // Read off and dropped, as a purge does: the negotiation is answered all
    // the same.
    TelnetFilter h;
    if (c.started) h.Start();
    std::string replies;
    // A null data pointer discards the keys, but the commands among them still have to be parsed,
    // or the far side would wait for answers that never come.
    h.Receive(c.in, nullptr, &replies);
    EXPECT_EQ(replies, c.replies) << c.what << ", the data dropped";
  }
}

TEST(Telnet, EachChangeAnsweredOnce) {
  TelnetFilter f;
  TelnetReceived got;
  Feed(f, Bytes({kIac, kWill, kSuppressGoAhead, kIac, kWill, kSuppressGoAhead}), got);
  EXPECT_EQ(got.replies, Bytes({kIac, kDo, kSuppressGoAhead})) << "the repeat confirms the state";
  // Feed appends, so the earlier DO would otherwise stand in front of the DONT expected next.
  got.replies.clear();
  Feed(f, Bytes({kIac, kWont, kSuppressGoAhead, kIac, kWont, kSuppressGoAhead}), got);
  EXPECT_EQ(got.replies, Bytes({kIac, kDont, kSuppressGoAhead}));
  EXPECT_FALSE(f.Theirs(kSuppressGoAhead));
  EXPECT_EQ(got.data, "");
}

TEST(Telnet, TwoDoorsTalkingToEachOtherFallQuiet) {
  // The hardest partner: one that wants and refuses exactly what the door
  // does. The exchange must end.
  TelnetFilter a, b;
  std::string to_b = a.Start(), to_a = b.Start();
  int rounds = 0;
  // Both sides read before either string is replaced, so the replies cross as on a real line. The
  // cap of 10 rounds turns an endless exchange into a failed expectation instead of a hang.
  while ((!to_a.empty() || !to_b.empty()) && rounds < 10) {
    const TelnetReceived at_b = b.Receive(to_b);
    const TelnetReceived at_a = a.Receive(to_a);
    EXPECT_EQ(at_b.data + at_a.data, "");
    to_a = at_b.replies;
    to_b = at_a.replies;
    ++rounds;
  }
  EXPECT_LT(rounds, 4);
  EXPECT_TRUE(a.Ours(kSuppressGoAhead) && a.Theirs(kSuppressGoAhead));
  EXPECT_FALSE(a.Ours(kEcho)) << "the other side refuses to let the door echo";
}

TEST(Telnet, EndlessSubnegotiationIsLineNoise) {
  TelnetFilter f;
  TelnetReceived got;
  // This opens a subnegotiation that no IAC SE ever closes. Past the limit the filter must go back
  // to passing data, or the caller's keys would be lost for good. Of the 2001 bytes after SB, the
  // limit plus one are swallowed and the rest come out.
  Feed(f, Bytes({kIac, kSb, kNaws}), got);
  Feed(f, std::string(2000, 'k'), got);
  // The option byte and the first bytes up to the limit are swallowed.
  EXPECT_EQ(got.data, std::string(2000 + 1 - (kLongestSubnegotiation + 1), 'k'));
  EXPECT_EQ(got.replies, "");
}

TEST(Telnet, FloodOfRequestsAnswersNoMoreThanItReads) {
  TelnetFilter f;
  f.Start();
  std::string flood;
  // Each turn adds 6 bytes and draws one 3-byte refusal, so 600000 bytes read give 300000 bytes of
  // replies. Refusing leaves TTYPE off, which is why every repeat is refused again.
  for (int i = 0; i < 100000; ++i) flood += Bytes({kIac, kDo, kEcho, kIac, kDo, kTtype});
  const TelnetReceived got = f.Receive(flood);
  EXPECT_EQ(got.data, "");
  // ECHO is answered never (the door asked for it), TTYPE once per request.
  EXPECT_EQ(got.replies.size(), 100000u * 3);
  // The flood begins with DO ECHO, so a TTYPE refusal in first place shows that ECHO drew no
  // reply.
  EXPECT_EQ(got.replies.substr(0, 3), Bytes({kIac, kWont, kTtype}));
}

TEST(Telnet, Byte255DoubledOnTheWayOutAndBackAgain) {
  // The literals are split after \xff because b is a hex digit and would be read as part of the
  // escape.
  EXPECT_EQ(TelnetFilter::Escape("a\xff" "b\xff\xff"), "a\xff\xff" "b\xff\xff\xff\xff");
  EXPECT_EQ(TelnetFilter::Escape(""), "");
  std::string all;
  // CR is left out because its meaning on the way in depends on the byte after it. NUL and LF can
  // stay, as neither follows a CR here.
  for (int b = 0; b < 256; ++b)
    if (b != '\r') all.push_back(static_cast<char>(b));
  TelnetFilter f;
  const TelnetReceived got = f.Receive(TelnetFilter::Escape(all));
  EXPECT_EQ(got.data, all);
  EXPECT_EQ(got.replies, "");
}

}  // namespace
}  // namespace platform
