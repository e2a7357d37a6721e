// The settings from the environment: what the terminal says, and what the
// program's own variables override.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "console/terminal.h"

namespace {

std::map<std::string, std::string> environment;

const char* lookUp(const char* name) {
  auto found = environment.find(name);
  return found == environment.end() ? nullptr : found->second.c_str();
}

con::TerminalSettings settingsFor(std::map<std::string, std::string> env) {
  environment = std::move(env);
  return con::settingsFromEnvironment(lookUp, "QUORVALIS_");
}

TEST(TerminalSettings, ColourModeFromTheTerminalAndTheSetting) {
  struct Case {
    std::map<std::string, std::string> env;
    con::ColourMode mode;
  };
  const Case cases[] = {
      {{{"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}}, con::ColourMode::Direct},
      {{{"TERM", "xterm"}, {"COLORTERM", "24bit"}}, con::ColourMode::Direct},
      {{{"TERM", "tmux-256color"}}, con::ColourMode::Palette256},
      {{{"TERM", "linux"}}, con::ColourMode::Ansi16},
      {{}, con::ColourMode::Ansi16},
      {{{"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}, {"QUORVALIS_COLOR", "16"}}, con::ColourMode::Ansi16},
      {{{"TERM", "vt220"}, {"QUORVALIS_COLOR", "256"}}, con::ColourMode::Palette256},
      {{{"TERM", "vt220"}, {"QUORVALIS_COLOR", "24bit"}}, con::ColourMode::Direct},
      {{{"TERM", "xterm"}, {"COLORTERM", "truecolor"}, {"QUORVALIS_COLOR", "palette"}}, con::ColourMode::VgaPalette},
      {{{"TERM", "xterm-256color"}, {"QUORVALIS_COLOR", "lots"}}, con::ColourMode::Palette256},
  };
  for (const Case& c : cases) EXPECT_EQ(settingsFor(c.env).render.colours, c.mode);
}

TEST(TerminalSettings, TheTerminalIsAskedWhenNothingSaysWhichColours) {
  struct Case {
    std::map<std::string, std::string> env;
    bool asked;
  };
  const Case cases[] = {
      {{{"TERM", "xterm"}}, true},
      {{{"TERM", "xterm-256color"}, {"COLORTERM", "gnome"}}, true},
      {{{"TERM", "xterm"}, {"COLORTERM", "truecolor"}}, false},
      {{{"TERM", "xterm"}, {"QUORVALIS_COLOR", "16"}}, false},
      {{{"TERM", "xterm"}, {"QUORVALIS_COLOR", "palette"}}, false},
      {{{"TERM", "xterm"}, {"QUORVALIS_COLOR", "lots"}}, true},
      {{{"TERM", "linux"}}, false},
      {{{"TERM", "screen"}, {"STY", "123.pts-0"}}, false},
      {{{"TERM", "tmux-256color"}, {"TMUX", "/tmp/x"}}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(settingsFor(c.env).askColours, c.asked) << c.env.begin()->second;
}

TEST(TerminalSettings, AnAnswerThatKeepsTheColourAsSet) {
  struct Case {
    const char* what;
    std::string answer;
    bool complete, keeps;
  };
  const std::string attributes = "\x1b[?62;22c";
  const Case cases[] = {
      {"colons, an empty colour space", "\x1bP1$r0;38:2::170:85:0m\x1b\\" + attributes, true, true},
      {"colons", "\x1bP1$r38:2:170:85:0m\x1b\\" + attributes, true, true},
      {"semicolons", "\x1bP1$r0;38;2;170;85;0m\x1b\\" + attributes, true, true},
      {"the nearest of 256", "\x1bP1$r0;38:5:130m\x1b\\" + attributes, true, false},
      {"not understood", "\x1bP0$r\x1b\\" + attributes, true, false},
      {"attributes alone", attributes, true, false},
      {"no attributes yet", "\x1bP1$r38:2:170:85:0m\x1b\\", false, true},
      {"another colour", "\x1bP1$r38:2:170:85:1m\x1b\\" + attributes, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(con::colourAnswerComplete(c.answer), c.complete) << c.what;
    EXPECT_EQ(con::colourAnswerKeepsRgb(c.answer), c.keeps) << c.what;
  }
}

TEST(TerminalSettings, ATerminalThatShowsNoColourUnlessTold) {
  struct Case {
    std::map<std::string, std::string> env;
    bool onTerminal;
    bool refused;
  };
  const Case cases[] = {
      {{{"TERM", "dumb"}}, true, true},
      {{{"TERM", "dumb"}}, false, true},
      {{}, true, true},
      {{{"TERM", ""}}, true, true},
      {{}, false, false},
      {{{"TERM", "dumb"}, {"QUORVALIS_COLOR", "16"}}, true, false},
      {{{"QUORVALIS_COLOR", "256"}}, true, false},
      {{{"TERM", "dumb"}, {"QUORVALIS_COLOR", "lots"}}, true, true},
      {{{"TERM", "vt100"}}, true, false},
  };
  for (const Case& c : cases) {
    environment = c.env;
    EXPECT_EQ(con::terminalShowsNoColour(lookUp, "QUORVALIS_", c.onTerminal), c.refused)
        << (c.env.count("TERM") ? c.env.at("TERM") : "no TERM") << (c.onTerminal ? " on a terminal" : "");
  }
}

TEST(TerminalSettings, CharsetDelayAndTerminalQuirks) {
  con::TerminalSettings plain = settingsFor({{"TERM", "xterm"}});
  EXPECT_EQ(plain.render.charset, con::Charset::Utf8);
  EXPECT_FALSE(plain.rawCp437Input);
  EXPECT_EQ(plain.escapeDelayMs, con::kDefaultEscapeDelayMs);
  EXPECT_LE(plain.escapeDelayMs, 100);
  EXPECT_TRUE(plain.render.textPresentation);
  EXPECT_TRUE(plain.render.eraseInColour);

  con::TerminalSettings bbs = settingsFor({{"QUORVALIS_CHARSET", "cp437"}, {"QUORVALIS_ESCDELAY", "250"}});
  EXPECT_EQ(bbs.render.charset, con::Charset::Cp437);
  EXPECT_TRUE(bbs.rawCp437Input);
  EXPECT_EQ(bbs.escapeDelayMs, 250);

  EXPECT_EQ(settingsFor({{"QUORVALIS_ESCDELAY", "soon"}}).escapeDelayMs, con::kDefaultEscapeDelayMs);
  EXPECT_EQ(settingsFor({{"QUORVALIS_ESCDELAY", "0"}}).escapeDelayMs, 0);
  EXPECT_FALSE(settingsFor({{"TERM", "linux"}}).render.textPresentation);
  EXPECT_FALSE(settingsFor({{"STY", "123.pts-0"}}).render.eraseInColour);
  EXPECT_TRUE(settingsFor({{"STY", "123.pts-0"}, {"TMUX", "/tmp/x"}}).render.eraseInColour);
}

}  // namespace
