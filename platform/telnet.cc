/*
 * Steps the caller's bytes through a state machine whose place is kept in members, so a command
 * cut off at the end of one Receive resumes in the next. Start and Negotiate share the two option
 * tables: Start marks its requests as pending, and Negotiate reads that mark to tell an answer,
 * which gets no reply, from a new request. Replies are only appended; the calling code has to send
 * them.
 */
#include "platform/telnet.h"

namespace platform {

namespace {

using namespace telnet;

bool WeWill(unsigned char option) {
  return option == kEcho || option == kSuppressGoAhead || option == kBinary;
}

// ECHO is left out, so a caller's WILL ECHO gets DONT.
bool TheyMay(unsigned char option) { return option == kSuppressGoAhead || option == kBinary; }

void Say(std::string* out, unsigned char verb, unsigned char option) {
  out->push_back(static_cast<char>(kIac));
  out->push_back(static_cast<char>(verb));
  out->push_back(static_cast<char>(option));
}

}  // namespace

std::string TelnetFilter::Start() {
  std::string out;
  for (unsigned char option : {kEcho, kSuppressGoAhead}) {
    // An option pending or agreed is skipped, so a second Start does not repeat the request; a
    // refused one is back at kNo and is asked again.
    if (us_[option] != Q::kNo) continue;
    us_[option] = Q::kWantYes;
    Say(&out, kWill, option);
  }
  if (him_[kSuppressGoAhead] == Q::kNo) {
    him_[kSuppressGoAhead] = Q::kWantYes;
    Say(&out, kDo, kSuppressGoAhead);
  }
  return out;
}

void TelnetFilter::Negotiate(unsigned char verb, unsigned char option, std::string* replies) {
  const bool enable = verb == kWill || verb == kDo;
  // WILL and WONT speak of the caller's side, DO and DONT of ours. After Start, DO ECHO finds
  // us_[kEcho] at kWantYes and turns it to kYes without a reply.
  const bool theirs = verb == kWill || verb == kWont;
  Q& q = theirs ? him_[option] : us_[option];
  const unsigned char yes = theirs ? kDo : kWill;
  const unsigned char no = theirs ? kDont : kWont;
  if (enable) {
    switch (q) {
      case Q::kNo:
        if (theirs ? TheyMay(option) : WeWill(option)) {
          q = Q::kYes;
          Say(replies, yes, option);
        } else {
          Say(replies, no, option);
        }
        break;
      case Q::kYes:
        break;  // in effect already: no answer
      case Q::kWantNo:
        q = Q::kNo;  // our refusal was answered by an offer: it stays off
        break;
      case Q::kWantYes:
        q = Q::kYes;  // our request granted
        break;
    }
    return;
  }
  switch (q) {
    case Q::kNo:
      break;
    case Q::kYes:
      // Acknowledged once: DONT ECHO gets WONT ECHO, and a repeat finds kNo and gets nothing.
      q = Q::kNo;
      Say(replies, no, option);
      break;
    case Q::kWantNo:
    case Q::kWantYes:
      q = Q::kNo;  // confirmed, or our request refused
      break;
  }
}

TelnetReceived TelnetFilter::Receive(std::string_view bytes) {
  TelnetReceived got;
  Receive(bytes, &got.data, &got.replies);
  return got;
}

void TelnetFilter::Receive(std::string_view bytes, std::string* data, std::string* replies) {
  const size_t n = bytes.size();
  size_t i = 0;
  while (i < n) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    switch (state_) {
      case State::kData: {
        // after_cr_ outlives the call and any command in between, so the LF of a split CR LF is
        // still dropped. Clearing it lets only one byte go: CR LF LF gives CR LF.
        if (after_cr_ && (b == '\n' || b == '\0')) {
          after_cr_ = false;
          ++i;
          break;
        }
        // The data up to the next IAC or CR goes over in one piece.
        size_t end = i;
        while (end < n && static_cast<unsigned char>(bytes[end]) != kIac && bytes[end] != '\r')
          ++end;
        if (end > i) {
          if (data) data->append(bytes.data() + i, end - i);
          after_cr_ = false;
          i = end;
        }
        // Without this the next test would read past the end of the input.
        if (i == n) break;
        if (bytes[i] == '\r') {
          if (data) data->push_back('\r');
          after_cr_ = true;
        } else {
          state_ = State::kIac;
        }
        ++i;
        break;
      }
      case State::kIac:
        if (b == kIac) {
          after_cr_ = false;
          if (data) data->push_back(static_cast<char>(b));
          state_ = State::kData;
        } else if (b >= kWill && b <= kDont) {
          verb_ = b;
          state_ = State::kOption;
        } else if (b == kSb) {
          state_ = State::kSub;
          sub_length_ = 0;
        } else {
          state_ = State::kData;  // NOP, GA, AYT, IP ...: nothing to do
        }
        ++i;
        break;
      case State::kOption:
        Negotiate(verb_, b, replies);
        state_ = State::kData;
        ++i;
        break;
      case State::kSub:
        // The byte after an IAC is not counted. Counted byte 1025 ends the state and is itself
        // dropped; data resumes after it.
        if (b == kIac) state_ = State::kSubIac;
        else if (++sub_length_ > kLongestSubnegotiation) state_ = State::kData;
        ++i;
        break;
      case State::kSubIac:
        // IAC SE ends it; IAC IAC is a 255 inside it.
        state_ = b == kSe ? State::kData : State::kSub;
        ++i;
        break;
    }
  }
}

std::string TelnetFilter::Escape(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    out.push_back(ch);
    if (static_cast<unsigned char>(ch) == kIac) out.push_back(ch);
  }
  return out;
}

}  // namespace platform
