// Drop files: what a BBS tells a door about its caller, in one of two
// layouts, one field a line, lines ending in CR LF or LF.
//
// DOOR32.SYS (11 lines): 1 comm type (0 local, 1 serial, 2 telnet), 2 the
// comm or socket handle (an inherited descriptor), 7 the caller's alias,
// 9 minutes left, 10 emulation (0 ASCII, 1 ANSI, 2 Avatar, 3 RIP, 4 all of
// them), 11 the node.
// DOOR.SYS (31 or 52 lines): 1 the COM port ("COM0:" when local), 4 the
// node, 10 the caller's full name, 18 seconds left, 19 minutes left, 20 the
// graphics mode (GR ANSI, NG none, 7E seven-bit), 36 the alias.
//
// Pure: the text in, the caller or the line at fault out. Every field read
// is bounded and checked; the lines not read are not looked at.
#pragma once
#include <cstddef>
#include <string>

// How the caller is connected, by the DOOR32.SYS comm type.
enum class CommType { Local = 0, Serial = 1, Telnet = 2 };

// The longest alias or name a drop file may give, in bytes.
constexpr std::size_t MAX_CALLER_NAME = 64;

enum class DropKind { Door32, DoorSys };

struct Caller {
  CommType commType = CommType::Local;
  int handle = -1;    // the descriptor to serve, for a serial or telnet caller
  std::string alias;  // may be empty
  int node = -1;      // -1 when not known
  long secondsLeft = 0;
  bool ansi = true;   // false: the caller's terminal has no ANSI (or only seven bits)
};

// What went wrong: the line (from 1; 0 when about the file as a whole) and
// a short description.
struct DropError {
  int line = 0;
  std::string message;
};

// The layout: by the file's own name (DOOR32.SYS, DOOR.SYS, either case),
// else by its first line ("COM..." in any case is DOOR.SYS).
DropKind dropKindOf(const std::string& fileName, const std::string& text);

// True with the caller filled in; false with the error.
bool parseDropFile(DropKind kind, const std::string& text, Caller& caller, DropError& error);

// Reads the file (at most 64 KiB) and parses it. False with the error when
// it cannot be read or does not parse.
bool readDropFile(const char* path, Caller& caller, DropError& error);
