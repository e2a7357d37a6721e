// Carrier loss in every wait: the connection closing, a hang-up signal, and
// the caller's side no longer reading (the door's next write fails). In
// each the door ends at once, without spinning, and nothing of it is left
// holding the socket.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>
#include <vector>

#include "tests/door/door_session.h"
#include "tests/door/door_walk.h"
#include "tests/support/case_name.h"

namespace {

struct Wait {
  const char* name;
  std::vector<Step> path;  // from the start to the wait
  std::string drawingKey;  // a key that makes the door draw there
  bool withDownloads;      // the save dialog needs a download folder
};

const std::vector<Step> kToArticle = {{" ", " "}, {" ", " "}, {"E", "E"}, {"A", "A"}};

std::vector<Step> then(std::vector<Step> path, const Step& step) {
  path.push_back(step);
  return path;
}

const Wait kWaits[] = {
    {"Cover", {}, " ", false},
    {"PageOne", {{" ", " "}, {" ", " "}}, "E", false},
    {"SectionMenu", {{" ", " "}, {" ", " "}, {"E", "E"}}, "R", false},
    {"ArticlePage", kToArticle, "D", false},
    {"HelpBox", {{" ", " "}, {" ", " "}, {"\x1bOP", kF1}}, " ", false},
    {"SaveDialog", then(kToArticle, {"\x1b[12~", kF2}), "x", true},
    {"CannotSavePopUp", then(kToArticle, {"\x1b[12~", kF2}), " ", false},
    {"ClosingScreen", {{" ", " "}, {" ", " "}, {"Q", "Q"}}, " ", false},
};

enum Loss { DROPPED, HUNG_UP, WRITE_FAILS };
const char* const kLossNames[] = {"the connection closes", "SIGHUP", "a write fails"};

class CarrierLoss : public ::testing::TestWithParam<Wait> {};

void expectEndAfter(DoorSession& door, Loss loss) {
  Ending e = door.waitForEnd(3000);
  ASSERT_TRUE(e.ended) << kLossNames[loss] << ": still running";
  bool signalled = loss == HUNG_UP && e.signal == SIGHUP;
  EXPECT_TRUE(signalled || (e.exited && e.status == 0)) << kLossNames[loss] << ": " << e.status << " " << e.signal;
  if (loss != WRITE_FAILS) {
    EXPECT_TRUE(door.socketReleased()) << kLossNames[loss];
  }
}

TEST_P(CarrierLoss, EndsTheDoorAtOnce) {
  const Wait& w = GetParam();
  for (Loss loss : {DROPPED, HUNG_UP, WRITE_FAILS}) {
    SCOPED_TRACE(kLossNames[loss]);
    TempFolder downloads;
    std::vector<std::string> options = {"--charset", "utf8"};
    if (w.withDownloads) options.insert(options.end(), {"--download-dir", downloads.path()});
    DoorSession door(onSocket(door32(), options, false));
    walk(door, w.path, !w.withDownloads, false);
    if (loss == DROPPED) door.dropCarrier();
    if (loss == HUNG_UP) door.signal(SIGHUP);
    if (loss == WRITE_FAILS) {
      door.stopReading();
      door.type(w.drawingKey);
    }
    expectEndAfter(door, loss);
    EXPECT_TRUE(downloads.names().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(EveryWait, CarrierLoss, ::testing::ValuesIn(kWaits),
                         CaseName());

// The notice of the time limit is a wait of its own (on a short clock: a
// minute lasts a second, three are left).
TEST(CarrierLossInTheTimeNotice, EndsTheDoorAtOnce) {
  for (Loss loss : {DROPPED, HUNG_UP, WRITE_FAILS}) {
    SCOPED_TRACE(kLossNames[loss]);
    DoorSession door(onSocket(door32("Ada", 3), {"--charset", "utf8", "--test-seconds-per-minute", "1"}, false));
    ASSERT_TRUE(door.waitForText("one minute left", 5000));
    if (loss == DROPPED) door.dropCarrier();
    if (loss == HUNG_UP) door.signal(SIGHUP);
    if (loss == WRITE_FAILS) {
      door.stopReading();
      door.type(" ");
    }
    Ending e = door.waitForEnd(500);  // well before the time is up
    EXPECT_TRUE(e.ended) << "still running";
    expectEndAfter(door, loss);
  }
}

// While the encoding probe waits for its answer.
TEST(CarrierLossInTheProbe, EndsTheDoorAtOnce) {
  for (Loss loss : {DROPPED, HUNG_UP}) {
    SCOPED_TRACE(kLossNames[loss]);
    DoorSession door(onSocket(door32(), {"--charset", "probe"}, true));
    ASSERT_TRUE(door.waitFor([&] { return door.received().find("\x1b[6n") != std::string::npos; }));
    if (loss == DROPPED) door.dropCarrier();
    if (loss == HUNG_UP) door.signal(SIGHUP);
    expectEndAfter(door, loss);
  }
}

}  // namespace
