#include "door/options.h"

#include <cstring>

const char doorHelpText[] =
    "Usage: quorvalis-door [options] DROPFILE\n"
    "       quorvalis-door --stdio [options]\n"
    "\n"
    "Quorvalis Magazine as a BBS door: one process for one caller.\n"
    "\n"
    "DROPFILE is the BBS's DOOR32.SYS or DOOR.SYS for this caller. From\n"
    "DOOR32.SYS with comm type 2 (telnet) the door serves the socket handle\n"
    "it names, an inherited descriptor, as raw telnet; otherwise, and with\n"
    "DOOR.SYS, it serves standard input and output.\n"
    "\n"
    "Options:\n"
    "  --stdio              serve standard input and output (inetd, systemd,\n"
    "                       sshd, or a BBS that runs doors on stdio); a\n"
    "                       drop file is then optional\n"
    "  --telnet             standard input and output are a raw telnet\n"
    "                       connection the door answers itself (inetd,\n"
    "                       systemd or socat on a telnet port); it asks for\n"
    "                       the caller's window size\n"
    "  --download-dir DIR   let F2 save articles into DIR, each file named\n"
    "                       after the caller (alias, else node, else the\n"
    "                       door's process number), a hyphen and the name\n"
    "                       typed; without it F2 saves nothing\n"
    "  --charset cp437|utf8|probe\n"
    "                       the caller's character set (cp437, for BBS\n"
    "                       terminals); probe asks the terminal, taking\n"
    "                       cp437 if no answer in 1 s (for telnet callers)\n"
    "  --colors bbs|16|256|24bit\n"
    "                       colours sent: bbs, the 16 with bold for the\n"
    "                       bright ones and only the sequences of the PC's\n"
    "                       ANSI driver, as every BBS terminal takes them\n"
    "                       (the default); 16 with SGR 90-97 instead; or\n"
    "                       the 256 palette or 24-bit colour\n"
    "  --minutes N          end after N minutes at most (without a drop\n"
    "                       file: 60)\n"
    "  --node N             the node number, for file names without a drop\n"
    "                       file\n"
    "  --escape-delay MS    how long a lone ESC waits for the rest of a key\n"
    "                       (200)\n"
    "  --test-seconds-per-minute N\n"
    "                       for tests: a minute of the time limit lasts N\n"
    "                       seconds\n"
    "  --help               this text\n"
    "\n"
    "One minute before the caller's time is up a notice says so; at the\n"
    "end the closing screen is shown and the door ends with status 0. A\n"
    "caller whose terminal has no ANSI is told so and the door ends. A\n"
    "drop file that cannot be read or parsed is named on standard error\n"
    "with its line, and the status is 2, as for a wrong option.\n";

namespace {

// A whole number from low to high.
bool wholeNumber(const char* text, int low, int high, int& value) {
  if (!text || !*text || std::strlen(text) > 9) return false;
  long n = 0;
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    n = n * 10 + (*p - '0');
  }
  if (n < low || n > high) return false;
  value = static_cast<int>(n);
  return true;
}

struct Parser {
  int argc;
  char** argv;
  int at = 1;
  std::string& error;

  bool fail(const std::string& message) {
    error = message;
    return false;
  }
};

bool takeValue(Parser& p, const char* option, const char* inlineValue, const char*& value) {
  if (inlineValue) {
    value = inlineValue;
    return true;
  }
  if (p.at + 1 >= p.argc) return p.fail(std::string(option) + " needs a value");
  value = p.argv[++p.at];
  return true;
}

bool numberOption(Parser& p, const char* option, const char* inlineValue, int low, int high, int& value) {
  const char* text = nullptr;
  if (!takeValue(p, option, inlineValue, text)) return false;
  if (!wholeNumber(text, low, high, value))
    return p.fail(std::string(option) + " takes a whole number from " + std::to_string(low) + " to " +
                  std::to_string(high));
  return true;
}

bool charsetOption(Parser& p, const char* inlineValue, DoorOptions& o) {
  const char* v = nullptr;
  if (!takeValue(p, "--charset", inlineValue, v)) return false;
  if (std::strcmp(v, "cp437") == 0) o.charset = CharsetChoice::Cp437;
  else if (std::strcmp(v, "utf8") == 0) o.charset = CharsetChoice::Utf8;
  else if (std::strcmp(v, "probe") == 0) o.charset = CharsetChoice::Probe;
  else return p.fail("--charset takes cp437, utf8 or probe");
  return true;
}

bool coloursOption(Parser& p, const char* inlineValue, DoorOptions& o) {
  const char* v = nullptr;
  if (!takeValue(p, "--colors", inlineValue, v)) return false;
  if (std::strcmp(v, "bbs") == 0) o.colours = con::ColourMode::AnsiBbs;
  else if (std::strcmp(v, "16") == 0) o.colours = con::ColourMode::Ansi16;
  else if (std::strcmp(v, "256") == 0) o.colours = con::ColourMode::Palette256;
  else if (std::strcmp(v, "24bit") == 0) o.colours = con::ColourMode::Direct;
  else return p.fail("--colors takes bbs, 16, 256 or 24bit");
  return true;
}

bool oneOption(Parser& p, DoorOptions& o) {
  std::string arg = p.argv[p.at];
  const char* inlineValue = nullptr;
  std::size_t equals = arg.find('=');
  if (equals != std::string::npos) {
    inlineValue = p.argv[p.at] + equals + 1;
    arg.resize(equals);
  }
  const char* name = arg.c_str();
  bool flag = arg == "--stdio" || arg == "--telnet" || arg == "--help" || arg == "-h";
  if (flag && inlineValue) return p.fail(arg + " takes no value");
  if (arg == "--stdio") o.stdio = true;
  else if (arg == "--telnet") o.telnet = true;
  else if (arg == "--help" || arg == "-h") o.help = true;
  else if (arg == "--download-dir") return takeValue(p, name, inlineValue, o.downloadDir);
  else if (arg == "--charset") return charsetOption(p, inlineValue, o);
  else if (arg == "--colors") return coloursOption(p, inlineValue, o);
  else if (arg == "--minutes") return numberOption(p, name, inlineValue, 1, 65535, o.minutes);
  else if (arg == "--node") return numberOption(p, name, inlineValue, 0, 65535, o.node);
  else if (arg == "--escape-delay") return numberOption(p, name, inlineValue, 0, 5000, o.escapeDelayMs);
  else if (arg == "--test-seconds-per-minute") return numberOption(p, name, inlineValue, 1, 60, o.secondsPerMinute);
  else return p.fail("unknown option " + arg);
  return true;
}

}  // namespace

bool parseDoorOptions(int argc, char** argv, DoorOptions& o, std::string& error) {
  Parser p{argc, argv, 1, error};
  bool optionsEnded = false;
  for (; p.at < argc; ++p.at) {
    const char* arg = argv[p.at];
    if (!optionsEnded && std::strcmp(arg, "--") == 0) {
      optionsEnded = true;
    } else if (!optionsEnded && arg[0] == '-' && arg[1] != '\0') {
      if (!oneOption(p, o)) return false;
    } else if (o.dropFile) {
      return p.fail("one drop file only");
    } else {
      o.dropFile = arg;
    }
  }
  if (o.help) return true;
  if (!o.dropFile && !o.stdio) return p.fail("a drop file is needed (or --stdio)");
  if (o.telnet && !o.stdio) return p.fail("--telnet goes with --stdio");
  if (o.downloadDir && !*o.downloadDir) return p.fail("--download-dir needs a folder");
  return true;
}
