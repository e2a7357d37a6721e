#include "console/telnet.h"

namespace con {
namespace {

using namespace telnet;

// What the program does for the caller, and lets the caller do.
bool weOffer(unsigned char option) { return option == OPT_BINARY || option == OPT_ECHO || option == OPT_SGA; }
bool weAccept(unsigned char option) { return option == OPT_BINARY || option == OPT_SGA || option == OPT_NAWS; }

void say(std::string& out, unsigned char verb, unsigned char option) {
  out += static_cast<char>(IAC);
  out += static_cast<char>(verb);
  out += static_cast<char>(option);
}

// The answers of RFC 1143, for a side that never asks for anything after
// its opening offer: a request to switch on is agreed to or refused, a
// request to switch off is agreed to, and nothing already so is answered.
void answer(TelnetFilter& f, unsigned char verb, unsigned char option, std::string& replies) {
  using Side = TelnetFilter::Side;
  bool forOurSide = verb == DO || verb == DONT;
  Side& side = forOurSide ? f.ours[option] : f.theirs[option];
  bool switchOn = verb == DO || verb == WILL;
  bool allowed = forOurSide ? weOffer(option) : weAccept(option);
  unsigned char yes = forOurSide ? WILL : DO, no = forOurSide ? WONT : DONT;
  if (side == Side::Offered) {  // the answer to our offer
    side = switchOn ? Side::On : Side::Off;
  } else if (switchOn && side == Side::Off) {
    if (allowed) side = Side::On;
    say(replies, allowed ? yes : no, option);
  } else if (!switchOn && side == Side::On) {
    side = Side::Off;
    say(replies, no, option);
  }
}

// The end of a subnegotiation: a window size report is the option and
// four bytes, width and height high byte first.
void endSubnegotiation(TelnetFilter& f) {
  if (f.subLength != 5 || f.sub[0] != OPT_NAWS) return;
  f.windowColumns = f.sub[1] * 256 + f.sub[2];
  f.windowRows = f.sub[3] * 256 + f.sub[4];
  f.windowReported = true;
}

// The bytes past the first five are only counted (a longer one is not a
// size report).
void keepSubnegotiationByte(TelnetFilter& f, unsigned char b) {
  if (f.subLength < sizeof f.sub) f.sub[f.subLength] = b;
  if (f.subLength < 255) ++f.subLength;
}

}  // namespace

void telnetInput(TelnetFilter& f, const unsigned char* bytes, std::size_t length, std::string& data,
                 std::string& replies) {
  using State = TelnetFilter::State;
  for (std::size_t i = 0; i < length; ++i) {
    unsigned char b = bytes[i];
    switch (f.state) {
      case State::Data:
        if (b == IAC)
          f.state = State::Command;
        else
          data += static_cast<char>(b);
        break;
      case State::Command:
        if (b == IAC) {
          data += static_cast<char>(IAC);
          f.state = State::Data;
        } else if (b >= WILL) {
          f.verb = b;
          f.state = State::Option;
        } else {
          f.state = b == SB ? State::Subnegotiation : State::Data;  // any other command has no argument
          f.subLength = 0;
        }
        break;
      case State::Option:
        if (f.answers) answer(f, f.verb, b, replies);
        f.state = State::Data;
        break;
      case State::Subnegotiation:
        if (b == IAC)
          f.state = State::SubnegotiationCommand;
        else
          keepSubnegotiationByte(f, b);
        break;
      case State::SubnegotiationCommand:
        if (b == SE) {
          endSubnegotiation(f);
          f.state = State::Data;
        } else {
          if (b == IAC) keepSubnegotiationByte(f, b);
          f.state = State::Subnegotiation;
        }
        break;
    }
  }
}

void telnetOpening(TelnetFilter& f, std::string& out) {
  for (unsigned char option : {OPT_ECHO, OPT_SGA, OPT_BINARY}) {
    say(out, WILL, option);
    f.ours[option] = TelnetFilter::Side::Offered;
  }
  for (unsigned char option : {OPT_SGA, OPT_BINARY, OPT_NAWS}) {
    say(out, DO, option);
    f.theirs[option] = TelnetFilter::Side::Offered;
  }
}

void telnetEscape(const char* bytes, std::size_t length, std::string& out) {
  for (std::size_t i = 0; i < length; ++i) {
    out += bytes[i];
    if (static_cast<unsigned char>(bytes[i]) == IAC) out += bytes[i];
  }
}

}  // namespace con
