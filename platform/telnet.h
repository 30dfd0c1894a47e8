// The telnet protocol of a line that is a raw telnet connection (RFC 854),
// as a pure transformation of bytes: what the caller sends is split into
// data and negotiation, the negotiation is answered, and the data for the
// caller is escaped.
//
// The door offers to echo (ECHO) and to suppress go-ahead (SGA), and asks
// the caller's side to suppress go-ahead: with both the caller's client
// sends every key as it is typed and does not echo it itself. It agrees to
// BINARY both ways. Every other option is refused. An option's state
// changes at most once per request and a request that confirms the state in
// effect gets no answer, as RFC 1143 has it, so no two programs can
// negotiate for ever. Subnegotiations (IAC SB ... IAC SE) and the other
// commands (NOP, AYT, IP, GA ...) are dropped; none is ever data. A
// subnegotiation longer than kLongestSubnegotiation is line noise: it is
// taken as ended, so that no stray IAC SB swallows the caller's keys.
//
// Data: IAC IAC is the byte 255; CR NUL and CR LF are CR (a client in line
// mode ends its line with CR LF: one Enter), and a lone LF stays LF.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

namespace telnet {
inline constexpr unsigned char kIac = 255;
inline constexpr unsigned char kDont = 254;
inline constexpr unsigned char kDo = 253;
inline constexpr unsigned char kWont = 252;
inline constexpr unsigned char kWill = 251;
inline constexpr unsigned char kSb = 250;
inline constexpr unsigned char kSe = 240;
inline constexpr unsigned char kBinary = 0;
inline constexpr unsigned char kEcho = 1;
inline constexpr unsigned char kSuppressGoAhead = 3;
inline constexpr unsigned char kNaws = 31;
}  // namespace telnet

inline constexpr int kLongestSubnegotiation = 1024;

// What bytes received from the caller held.
struct TelnetReceived {
  std::string data;     // the caller's data
  std::string replies;  // the answers to the caller's negotiation
};

class TelnetFilter {
 public:
  // The door's opening requests: WILL ECHO, WILL SGA, DO SGA.
  std::string Start();

  // Takes bytes received from the caller: the data among them, and the
  // answers to the caller's negotiation. A command may be split over several
  // calls. Nothing is kept but a few bytes of state, whatever the caller
  // sends.
  TelnetReceived Receive(std::string_view bytes);
  // The same, appending the data to `data` (dropped when null, as a purge
  // drops it: the negotiation among it is still answered) and the answers
  // to `replies`. Runs of plain data are passed on whole.
  void Receive(std::string_view bytes, std::string* data, std::string* replies);

  // Data for the caller with every byte 255 doubled.
  static std::string Escape(std::string_view bytes);

  // True when the option is in effect on the door's side (WILL) or on the
  // caller's side (DO).
  bool Ours(unsigned char option) const { return us_[option] == Q::kYes; }
  bool Theirs(unsigned char option) const { return him_[option] == Q::kYes; }

 private:
  enum class Q : uint8_t { kNo, kYes, kWantNo, kWantYes };
  enum class State : uint8_t { kData, kIac, kOption, kSub, kSubIac };

  void Negotiate(unsigned char verb, unsigned char option, std::string* replies);

  State state_ = State::kData;
  unsigned char verb_ = 0;  // WILL, WONT, DO or DONT awaiting its option
  bool after_cr_ = false;   // the last data byte was CR
  int sub_length_ = 0;      // bytes of the subnegotiation under way
  std::array<Q, 256> us_{};
  std::array<Q, 256> him_{};
};

}  // namespace platform
