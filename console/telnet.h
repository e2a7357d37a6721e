// Telnet: what a raw telnet connection mixes into the caller's bytes.
//
// Pure, like the key decoder: fed the bytes that arrived, it appends the
// data to one string and, when it answers for the session, its replies to
// another. Every command (IAC and the byte after it; WILL, WONT, DO and
// DONT with their option; a subnegotiation up to IAC SE) is taken out of
// the data, IAC IAC is one data byte 255. Nothing is buffered: a command cut
// between two reads is carried in the state alone.
//
// A program behind a BBS gets a connection whose options the BBS already
// agreed on, and only strips. A program that owns the connection (started
// by inetd on a telnet port) answers: it offers to echo and to suppress
// go-ahead (character at a time) and to send 8-bit data, asks for the
// caller's window size, accepts the caller's go-ahead suppression, 8-bit
// data and window size, and refuses every other option. A request for what
// already holds is not answered, so two parties can never loop.
//
// Either way a report of the caller's window size (a NAWS subnegotiation)
// is kept for the program to read.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace con {

namespace telnet {
constexpr unsigned char IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240;
constexpr unsigned char OPT_BINARY = 0, OPT_ECHO = 1, OPT_SGA = 3, OPT_NAWS = 31;
}  // namespace telnet

struct TelnetFilter {
  enum class State : uint8_t { Data, Command, Option, Subnegotiation, SubnegotiationCommand };
  State state = State::Data;
  unsigned char verb = 0;  // WILL, WONT, DO or DONT waiting for its option
  bool answers = false;    // reply to the caller's option requests
  // Each option on our side and on the caller's: off, on, or offered by
  // the opening and not yet answered.
  enum class Side : uint8_t { Off, On, Offered };
  Side ours[256] = {};
  Side theirs[256] = {};
  // The subnegotiation being read (IAC IAC as one byte), as far as a
  // window size report goes.
  unsigned char sub[5] = {};
  uint8_t subLength = 0;
  // The caller's window as its last report gave it: 0 until one came, and
  // 0 for a side the caller does not know. reported is set by each report
  // and left for the program to clear.
  int windowColumns = 0;
  int windowRows = 0;
  bool windowReported = false;
};

// Splits what arrived into data and commands; replies are appended only
// when the filter answers.
void telnetInput(TelnetFilter& filter, const unsigned char* bytes, std::size_t length, std::string& data,
                 std::string& replies);

// The offer made when the connection opens: will echo, will suppress
// go-ahead, will and do 8-bit data, do report the window size. Remembered,
// so the caller's agreement is not answered again.
void telnetOpening(TelnetFilter& filter, std::string& out);

// Appends the data for the connection: every byte 255 doubled.
void telnetEscape(const char* bytes, std::size_t length, std::string& out);

}  // namespace con
