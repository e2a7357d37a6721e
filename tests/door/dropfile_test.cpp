// Drop files: both layouts read from their lines, either line ending; every
// field the door uses checked, and the line at fault named.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/dropfile.h"
#include "tests/door/door_session.h"

namespace {

std::vector<std::string> door32Fields() {
  return {"2", "5", "38400", "A BBS 1.0", "7", "Ada Real", "Ada L", "20", "45", "1", "3"};
}

// DOOR.SYS in the long layout; fields 1, 4, 10, 18, 19, 20, 36 matter.
std::vector<std::string> doorSysFields() { return ::doorSysFields(4, 2700); }

std::vector<std::string> with(std::vector<std::string> f, int line, const std::string& value) {
  f[static_cast<std::size_t>(line - 1)] = value;
  return f;
}

TEST(DropFile, ReadsTheCallerFromEitherLayoutWithEitherLineEnding) {
  for (const char* end : {"\r\n", "\n"}) {
    Caller c;
    DropError e;
    ASSERT_TRUE(parseDropFile(DropKind::Door32, dropFileLines(door32Fields(), end), c, e))
        << e.line << " " << e.message;
    EXPECT_EQ(c.commType, CommType::Telnet);
    EXPECT_EQ(c.handle, 5);
    EXPECT_EQ(c.alias, "Ada L");
    EXPECT_EQ(c.secondsLeft, 45 * 60);
    EXPECT_TRUE(c.ansi);
    EXPECT_EQ(c.node, 3);

    Caller d;
    ASSERT_TRUE(parseDropFile(DropKind::DoorSys, dropFileLines(doorSysFields(), end), d, e))
        << e.line << " " << e.message;
    EXPECT_EQ(d.commType, CommType::Serial);
    EXPECT_EQ(d.handle, -1);
    EXPECT_EQ(d.alias, "Amazing Grace");
    EXPECT_EQ(d.node, 4);
    EXPECT_EQ(d.secondsLeft, 2700);
    EXPECT_TRUE(d.ansi);
  }
}

TEST(DropFile, TheShortDoorSysLayoutGivesTheFullName) {
  std::vector<std::string> f = doorSysFields();
  f.resize(31);
  Caller c;
  DropError e;
  ASSERT_TRUE(parseDropFile(DropKind::DoorSys, dropFileLines(f) + "\x1a", c, e)) << e.line << " " << e.message;
  EXPECT_EQ(c.alias, "Grace Hopper");
}

struct Meaning {
  const char* what;
  DropKind kind;
  std::vector<std::string> fields;
  CommType commType;
  bool ansi;
};

TEST(DropFile, CommTypesAndGraphicsModes) {
  const std::vector<Meaning> cases = {
      {"DOOR32 local", DropKind::Door32, with(door32Fields(), 1, "0"), CommType::Local, true},
      {"DOOR32 serial", DropKind::Door32, with(door32Fields(), 1, "1"), CommType::Serial, true},
      {"DOOR32 ASCII", DropKind::Door32, with(door32Fields(), 10, "0"), CommType::Telnet, false},
      {"DOOR32 RIP speaks ANSI", DropKind::Door32, with(door32Fields(), 10, "3"), CommType::Telnet, true},
      {"DOOR.SYS local", DropKind::DoorSys, with(doorSysFields(), 1, "COM0:"), CommType::Local, true},
      {"DOOR.SYS no graphics", DropKind::DoorSys, with(doorSysFields(), 20, "NG"), CommType::Serial, false},
      {"DOOR.SYS seven-bit", DropKind::DoorSys, with(doorSysFields(), 20, "7E"), CommType::Serial, false},
      {"DOOR.SYS lower case", DropKind::DoorSys, with(with(doorSysFields(), 1, "com2"), 20, "gr"), CommType::Serial,
       true},
  };
  for (const Meaning& m : cases) {
    Caller c;
    DropError e;
    ASSERT_TRUE(parseDropFile(m.kind, dropFileLines(m.fields), c, e)) << m.what << ": " << e.message;
    EXPECT_EQ(c.commType, m.commType) << m.what;
    EXPECT_EQ(c.ansi, m.ansi) << m.what;
  }
}

struct Fault {
  const char* what;
  DropKind kind;
  std::string text;
  int line;
  const char* message;  // a part of it
};

TEST(DropFile, AFaultNamesItsLine) {
  const std::string longName(65, 'n');
  const std::vector<Fault> cases = {
      {"empty", DropKind::Door32, "", 1, "the file ends after 0 lines"},
      {"short DOOR32", DropKind::Door32, dropFileLines({"2", "5", "38400"}), 4, "DOOR32.SYS has at least 11"},
      {"short DOOR.SYS", DropKind::DoorSys, dropFileLines(std::vector<std::string>(30, "1")), 31,
       "DOOR.SYS has at least 31"},
      {"comm type 3", DropKind::Door32, dropFileLines(with(door32Fields(), 1, "3")), 1, "comm type"},
      {"handle not a number", DropKind::Door32, dropFileLines(with(door32Fields(), 2, "fd5")), 2, "handle"},
      {"handle too large", DropKind::Door32, dropFileLines(with(door32Fields(), 2, "70000")), 2, "from 0 to 65535"},
      {"negative minutes", DropKind::Door32, dropFileLines(with(door32Fields(), 9, "-5")), 9, "minutes left"},
      {"minutes with many digits", DropKind::Door32, dropFileLines(with(door32Fields(), 9, "99999999999999999999")), 9,
       "minutes left"},
      {"emulation 5", DropKind::Door32, dropFileLines(with(door32Fields(), 10, "5")), 10, "emulation"},
      {"empty node", DropKind::Door32, dropFileLines(with(door32Fields(), 11, "")), 11, "node"},
      {"alias too long", DropKind::Door32, dropFileLines(with(door32Fields(), 7, longName)), 7, "longer than 64"},
      {"alias with an escape", DropKind::Door32, dropFileLines(with(door32Fields(), 7, "Ada\x1b[2J")), 7,
       "control character"},
      {"COM port", DropKind::DoorSys, dropFileLines(with(doorSysFields(), 1, "LPT1:")), 1, "COM port"},
      {"node", DropKind::DoorSys, dropFileLines(with(doorSysFields(), 4, "four")), 4, "node"},
      {"name with a tab", DropKind::DoorSys, dropFileLines(with(doorSysFields(), 10, "Grace\tH")), 10,
       "control character"},
      {"seconds", DropKind::DoorSys, dropFileLines(with(doorSysFields(), 18, "1e3")), 18, "seconds left"},
      {"minutes", DropKind::DoorSys, dropFileLines(with(doorSysFields(), 19, "")), 19, "minutes left"},
      {"graphics", DropKind::DoorSys, dropFileLines(with(doorSysFields(), 20, "ANSI")), 20, "graphics mode"},
      {"alias too long", DropKind::DoorSys, dropFileLines(with(doorSysFields(), 36, longName)), 36, "longer than 64"},
      {"a zero byte", DropKind::Door32, std::string("2\r\n\0", 4) + dropFileLines(door32Fields()), 0, "zero byte"},
  };
  for (const Fault& f : cases) {
    Caller c;
    DropError e;
    EXPECT_FALSE(parseDropFile(f.kind, f.text, c, e)) << f.what;
    EXPECT_EQ(e.line, f.line) << f.what << ": " << e.message;
    EXPECT_NE(e.message.find(f.message), std::string::npos) << f.what << ": " << e.message;
  }
}

TEST(DropFile, TheLayoutComesFromTheNameElseTheFirstLine) {
  EXPECT_EQ(dropKindOf("/bbs/node1/DOOR32.SYS", "COM1:"), DropKind::Door32);
  EXPECT_EQ(dropKindOf("/bbs/node1/door.sys", "2"), DropKind::DoorSys);
  for (const char* port : {"COM0:\r\n", "com1:\r\n", "Com1:\r\n", "cOM2"})
    EXPECT_EQ(dropKindOf("/tmp/caller.txt", port), DropKind::DoorSys) << port;
  EXPECT_EQ(dropKindOf("/tmp/caller.txt", "2\r\n"), DropKind::Door32);
}

}  // namespace
