// The door's command line: quorvalis-door [options] DROPFILE, or
// quorvalis-door --stdio [options] with no drop file.
#pragma once
#include <string>

#include "console/render.h"

enum class CharsetChoice { Cp437, Utf8, Probe };

struct DoorOptions {
  const char* dropFile = nullptr;
  bool stdio = false;      // serve standard input and output, whatever the drop file says
  bool telnet = false;     // standard input and output are a raw telnet connection the door owns
  const char* downloadDir = nullptr;
  CharsetChoice charset = CharsetChoice::Cp437;
  con::ColourMode colours = con::ColourMode::AnsiBbs;  // what every BBS terminal understands
  int minutes = -1;        // a limit of the door's own; -1 when not given
  int node = -1;
  int escapeDelayMs = 200; // callers come over networks: an ESC waits longer for the rest of its key
  int secondsPerMinute = 60;  // for tests: how long a minute of the time limit lasts
  bool help = false;
};

// True with the options; false with a message for standard error.
bool parseDoorOptions(int argc, char** argv, DoorOptions& options, std::string& error);

// What --help prints.
extern const char doorHelpText[];
