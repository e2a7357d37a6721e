// The door's command line, and the reading of the probe's answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/options.h"
#include "door/probe.h"

namespace {

// The options keep pointers into the arguments, which must outlive them.
bool parse(std::vector<std::string>& args, DoorOptions& o, std::string& error) {
  std::vector<char*> argv;
  static char name[] = "quorvalis-door";
  argv.push_back(name);
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return parseDoorOptions(static_cast<int>(argv.size() - 1), argv.data(), o, error);
}

TEST(DoorOptions, ReadsEveryOptionInBothForms) {
  DoorOptions o;
  std::string error;
  std::vector<std::string> args = {"--download-dir", "/srv/dl", "--charset=probe", "--colors", "256", "--minutes=5",
                                   "--node", "7", "--escape-delay", "0", "--test-seconds-per-minute", "2",
                                   "/bbs/node7/door32.sys"};
  ASSERT_TRUE(parse(args, o, error)) << error;
  EXPECT_STREQ(o.downloadDir, "/srv/dl");
  EXPECT_EQ(o.charset, CharsetChoice::Probe);
  EXPECT_EQ(o.colours, con::ColourMode::Palette256);
  EXPECT_EQ(o.minutes, 5);
  EXPECT_EQ(o.node, 7);
  EXPECT_EQ(o.escapeDelayMs, 0);
  EXPECT_EQ(o.secondsPerMinute, 2);
  EXPECT_STREQ(o.dropFile, "/bbs/node7/door32.sys");
  EXPECT_FALSE(o.stdio);

  DoorOptions d;
  std::vector<std::string> stdio = {"--stdio", "--telnet"};
  ASSERT_TRUE(parse(stdio, d, error)) << error;
  EXPECT_TRUE(d.stdio && d.telnet && !d.dropFile);
  EXPECT_EQ(d.charset, CharsetChoice::Cp437);
  EXPECT_EQ(d.colours, con::ColourMode::AnsiBbs);
  DoorOptions h;
  std::vector<std::string> help = {"--help"};
  ASSERT_TRUE(parse(help, h, error));
  EXPECT_TRUE(h.help);
  DoorOptions dash;
  std::vector<std::string> odd = {"--", "-odd-name.sys"};
  ASSERT_TRUE(parse(odd, dash, error)) << error;
  EXPECT_STREQ(dash.dropFile, "-odd-name.sys");
}

struct Wrong {
  std::vector<std::string> args;
  const char* message;
};

TEST(DoorOptions, AWrongCommandLineIsNamed) {
  const std::vector<Wrong> cases = {
      {{}, "a drop file is needed"},
      {{"--telnet", "door32.sys"}, "--telnet goes with --stdio"},
      {{"--bogus", "door32.sys"}, "unknown option --bogus"},
      {{"a.sys", "b.sys"}, "one drop file only"},
      {{"--charset", "latin1", "d.sys"}, "--charset takes"},
      {{"--colors", "8", "d.sys"}, "--colors takes"},
      {{"--minutes", "0", "d.sys"}, "from 1 to 65535"},
      {{"--minutes", "12x", "d.sys"}, "--minutes takes"},
      {{"--escape-delay", "9999", "d.sys"}, "from 0 to 5000"},
      {{"--test-seconds-per-minute", "61", "d.sys"}, "from 1 to 60"},
      {{"d.sys", "--download-dir"}, "--download-dir needs a value"},
      {{"--download-dir=", "d.sys"}, "--download-dir needs a folder"},
      {{"--stdio=yes"}, "--stdio takes no value"},
  };
  for (const Wrong& w : cases) {
    DoorOptions o;
    std::string error;
    std::vector<std::string> args = w.args;
    EXPECT_FALSE(parse(args, o, error)) << w.message;
    EXPECT_NE(error.find(w.message), std::string::npos) << error;
  }
}

TEST(Probe, ReadsTheColumnOfTheCursorReport) {
  EXPECT_EQ(reportedColumn("\x1b[12;2R"), 2);
  EXPECT_EQ(reportedColumn("typed\x1b[1;3Rmore"), 3);
  EXPECT_EQ(reportedColumn("\x1b[A\x1b[5;2R"), 2);  // a key first
  EXPECT_EQ(reportedColumn("\x1b[5;2"), -1);        // not yet complete
  EXPECT_EQ(reportedColumn("\x1b[;2R"), -1);
  EXPECT_EQ(reportedColumn(""), -1);
  EXPECT_TRUE(probeFoundUtf8("\x1b[1;2R"));
  EXPECT_FALSE(probeFoundUtf8("\x1b[1;3R"));
  EXPECT_FALSE(probeFoundUtf8(""));
}

}  // namespace
