/*
 * Feeds Decide a session device, a session id, the sender's and the receiving socket's addresses,
 * and a message's command, sid and msgid, then checks the four flags it returns. The table test
 * makes a new gate for each row, so no remembered msgid can affect the next one. The repeat tests
 * keep one gate across calls, because what the gate remembers is what they check.
 */
#include "app/engine/incoming_message_gate.h"

#include <gtest/gtest.h>

#include "engine_fakes.h"

namespace {

using enginetest::Addr;

// The two addresses matter separately: a message counts as the device's when its sender matches ip
// and the socket it arrived on matches local_ip. The table varies one at a time.
STRU_Peer Device() {
  STRU_Peer device;
  device.guid = "G";
  device.ip = "192.168.1.7";
  device.local_ip = "192.168.1.20";
  return device;
}

const sockaddr_in kLocal = Addr("192.168.1.20", 30001);

struct GateCase {
  const char* label;
  const char* from;
  const char* local;
  const char* cmd;
  const char* sid;
  const char* msgid;
  bool accepted, acknowledge, refuse, handle;
};

TEST(IncomingMessageGateTest, DecidesEachFirstStepInOrder) {
  const GateCase cases[] = {
      {"session reply", "192.168.1.7", "192.168.1.20", "ScreenSharedRS", "S", "1", true, true,
       false, true},
      {"ack is handled, never acked", "192.168.1.7", "192.168.1.20", "ACK", "S", "2", true, false,
       false, true},
      {"empty msgid: handled, not acked", "192.168.1.7", "192.168.1.20", "answer", "S", "", true,
       false, false, true},
      {"wrong sid: acked then refused", "192.168.1.7", "192.168.1.20", "answer", "OTHER", "3", true,
       true, true, false},
      {"empty sid: refused", "192.168.1.7", "192.168.1.20", "answer", "", "4", true, true, true,
       false},
      {"stranger with the right sid", "192.168.1.99", "192.168.1.20", "ScreenSharedEndRQ", "S", "5",
       false, false, false, false},
      {"stranger with another sid", "10.0.0.1", "192.168.1.20", "answer", "X", "6", false, false,
       false, false},
      {"the device's address on another network", "192.168.1.7", "10.9.0.1", "ScreenSharedEndRQ",
       "S", "7", false, false, false, false},
  };
  for (const GateCase& c : cases) {
    SCOPED_TRACE(c.label);
    IncomingMessageGate gate;
    // Both ports are 30001 here, while later tests send from port 1 and are accepted too, so the
    // sender's port plays no part in the match.
    IncomingMessageGate::Decision d = gate.Decide(Device(), "S", Addr(c.from, 30001),
                                                  Addr(c.local, 30001), c.cmd, c.sid, c.msgid);
    EXPECT_EQ(d.accepted, c.accepted);
    EXPECT_EQ(d.acknowledge, c.acknowledge);
    EXPECT_EQ(d.refuse_session, c.refuse);
    EXPECT_EQ(d.handle, c.handle);
  }
}

TEST(IncomingMessageGateTest, RepeatIsAcknowledgedAgainButHandledOnce) {
  IncomingMessageGate gate;
  auto first = gate.Decide(Device(), "S", Addr("192.168.1.7", 1), kLocal, "ICECandidate", "S", "9");
  auto again = gate.Decide(Device(), "S", Addr("192.168.1.7", 1), kLocal, "ICECandidate", "S", "9");
  EXPECT_TRUE(first.acknowledge && first.handle);
  EXPECT_TRUE(again.acknowledge);
  EXPECT_FALSE(again.handle);
  // The ACK reuses msgid 9, already seen twice, and must still be handled: the repeat check does
  // not apply to an ACK.
  auto ack = gate.Decide(Device(), "S", Addr("192.168.1.7", 1), kLocal, "ACK", "S", "9");
  EXPECT_TRUE(ack.handle);

  // A reset forgets the msgids, so 9 counts as new again.
  gate.ResetSession();
  EXPECT_TRUE(
      gate.Decide(Device(), "S", Addr("192.168.1.7", 1), kLocal, "ICECandidate", "S", "9").handle);
}

TEST(IncomingMessageGateTest, RefusedMessageIsRefusedAgainWhenResent) {
  IncomingMessageGate gate;
  // A refused message must not be dropped as a repeat; the second round has the same msgid 7 and
  // still gets refuse_session.
  for (int i = 0; i < 2; ++i)
    EXPECT_TRUE(gate.Decide(Device(), "S", Addr("192.168.1.7", 1), kLocal, "answer", "OLD", "7")
                    .refuse_session);
}

TEST(IncomingMessageGateTest, WithoutASessionDeviceNothingHappens) {
  IncomingMessageGate gate;
  STRU_Peer none;
  // An empty guid stands for having no session device.
  none.guid.clear();
  auto d = gate.Decide(none, "", Addr("192.168.1.7", 1), kLocal, "ScreenSharedEndRS", "S", "8");
  EXPECT_FALSE(d.accepted || d.acknowledge || d.refuse_session || d.handle);
}

}  // namespace
