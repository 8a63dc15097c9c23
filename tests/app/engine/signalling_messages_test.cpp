/*
 * Checks the text and bookkeeping of the engine's signalling without opening a socket. Messages
 * are built from a fixed device and compared either as raw text, where layout and bytes matter, or
 * parsed back as JSON, where field types matter. The remaining tests feed plain values to the
 * rules for acknowledging, session ids and sender addresses, and to the id source, the list of
 * seen ids and the resend list. Those last three keep state between calls, so the order of calls
 * inside their tests is part of what is checked.
 */
#include "app/engine/signalling_messages.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "app/engine/datagram_reader.h"
#include "app/engine/json_fields.h"
#include "app/engine/message_ids.h"
#include "app/engine/seen_message_ids.h"
#include "app/engine/sent_message_list.h"
#include "app/engine/signalling_message.h"
#include "engine_fakes.h"

namespace {

using namespace signalling;

STRU_Peer Device() {
  // The local address and port differ from the remote ones, so a builder that mixed up the two
  // ends would fail the "to" and "from" checks.
  STRU_Peer device;
  device.guid = "GUID-1";
  device.ip = "192.168.1.7";
  device.port = 40000;
  device.local_ip = "192.168.1.20";
  device.local_port = 30001;
  return device;
}

TEST(SignallingMessageTest, WritesTheStyledLayoutWithUtf8Unescaped) {
  SignallingMessage message;
  // Set in a different order from the expected output: keys come out sorted by byte, so upper case
  // precedes lower case (CMD, MSGID, n, to).
  message.Set("to", "会议室").Set("CMD", "ACK").Set("n", int64_t{-3}).Set("MSGID", "1");
  EXPECT_EQ(message.Write(),
            "{\n   \"CMD\" : \"ACK\",\n   \"MSGID\" : \"1\",\n   \"n\" : -3,\n"
            "   \"to\" : \"会议室\"\n}\n");
  EXPECT_EQ(SignallingMessage().Write(), "{}\n");
}

TEST(SignallingMessageTest, EscapesOnlyQuotesBackslashesAndControlBytes) {
  EXPECT_EQ(QuoteJsonText("a\"b\\c\b\f\n\r\t\x01\x1f\x7f/\xff"),
            "\"a\\\"b\\\\c\\b\\f\\n\\r\\t\\u0001\\u001F\x7f/\xff\"");
  // The explicit length is needed because a string made from the bare literal would end at the NUL
  // and be empty.
  EXPECT_EQ(QuoteJsonText(std::string("\0", 1)), "\"\\u0000\"");
}

TEST(SignallingMessagesTest, IceCandidateListsKeysInByteOrder) {
  std::string text = BuildIceCandidate(Device(), "S", "9", "0", 1, "candidate:1 1 UDP").text;
  std::vector<std::string> keys;
  // The pattern is a newline, three spaces and a quote, five characters, so at + 5 is the first
  // letter of a key. Only top-level keys follow exactly that indent.
  for (size_t at = text.find("\n   \""); at != std::string::npos;
       at = text.find("\n   \"", at + 1)) {
    size_t start = at + 5;
    keys.push_back(text.substr(start, text.find('"', start) - start));
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"CMD", "MSGID", "SID", "candidate", "from",
                                            "sdpMLineIndex", "sdpMid", "to"}));
  EXPECT_NE(text.find("\"sdpMLineIndex\" : 1,"), std::string::npos);
  EXPECT_NE(text.find("\"from\" : \"192.168.1.20\""), std::string::npos);
}

// One row of the table below. Texts and numbers are kept apart because the same key changes type
// between messages: "from" is the local address as a string in a request, but the local port as an
// integer in an offer.
struct BuiltCase {
  const char* label;
  OutgoingMessage message;
  const char* cmd;
  std::vector<std::pair<const char*, const char*>> texts;  // key -> expected text
  std::vector<std::pair<const char*, int>> numbers;        // key -> expected JSON integer
  std::vector<const char*> absent;
};

TEST(SignallingMessagesTest, BuildsEveryMessageWithItsFieldsAndTypes) {
  STRU_Peer device = Device();
  STRU_Peer manual = Device();
  // With no local address or port known, "from" must still be present, as "" in a request and 0 in
  // an offer.
  manual.local_ip.clear();
  manual.local_port = 0;
  const BuiltCase cases[] = {
      {"request",
       BuildScreenSharedRQ(device, "S", "1"),
       "ScreenSharedRQ",
       {{"to", "192.168.1.7"}, {"from", "192.168.1.20"}, {"SID", "S"}, {"MSGID", "1"}},
       {},
       {}},
      {"manual request",
       BuildScreenSharedRQ(manual, "S", "1"),
       "ScreenSharedRQ",
       {{"from", ""}},
       {},
       {}},
      {"offer",
       BuildDescription(device, "S", "2", "offer", "v=0\r\n"),
       "offer",
       {{"type", "offer"}, {"sdp", "v=0\r\n"}, {"to", "192.168.1.7"}},
       {{"from", 30001}},
       {}},
      {"manual offer",
       BuildDescription(manual, "S", "2", "offer", "v=0"),
       "offer",
       {},
       {{"from", 0}},
       {}},
      {"end request",
       BuildScreenSharedEndRQ(device, "S", "3"),
       "ScreenSharedEndRQ",
       {{"from", "192.168.1.20"}, {"SID", "S"}},
       {},
       {}},
      {"end reply",
       BuildScreenSharedEndRS(device, "S", "4"),
       "ScreenSharedEndRS",
       {{"from", "192.168.1.20"}, {"MSGID", "4"}},
       {},
       {}},
      {"invalid session",
       BuildInvalideSession(device, "CUR", "5"),
       "InvalideSession",
       {{"SID", "CUR"}},
       {{"from", 30001}, {"ec", 1}},
       {}},
      {"ack", BuildAck("77", ""), "ACK", {{"MSGID", "77"}, {"SID", ""}}, {}, {"to", "from"}},
  };
  for (const BuiltCase& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_EQ(c.message.text.back(), '\n');
    std::optional<Json::Value> json = ParseJsonText(c.message.text);
    ASSERT_TRUE(json);
    EXPECT_EQ((*json)["CMD"].asString(), c.cmd);
    for (const auto& [key, text] : c.texts) {
      // The type is checked first because asString() also turns a number into text, so 30001 sent
      // as an integer would otherwise pass for "30001".
      ASSERT_TRUE((*json)[key].isString()) << key;
      EXPECT_EQ((*json)[key].asString(), text) << key;
    }
    for (const auto& [key, number] : c.numbers) {
      ASSERT_TRUE((*json)[key].isInt()) << key;
      EXPECT_EQ((*json)[key].asInt(), number) << key;
    }
    // Looking up a missing key with [] on a non-const value inserts it as null, so a key listed as
    // absent must not also appear in the row's texts or numbers.
    for (const char* key : c.absent) EXPECT_FALSE(json->isMember(key)) << key;
  }
}

TEST(SignallingMessagesTest, InvalidSessionTextGoesOutAsCodePage936) {
  std::string text = BuildInvalideSession(Device(), "CUR", "5").text;
  EXPECT_NE(text.find("\"em\" : \"\xce\xde\xd0\xa7\xbb\xf2\xd5\xdf\xb9\xfd\xc6\xda\xb5\xc4"
                      "session ID\""),
            std::string::npos);
}

TEST(SignallingMessagesTest, AcknowledgesEveryMessageButAcksAndEmptyIds) {
  EXPECT_TRUE(NeedsAck("ScreenSharedRS", "1"));
  EXPECT_TRUE(NeedsAck("whatever", "1"));
  EXPECT_FALSE(NeedsAck("ACK", "1"));
  EXPECT_FALSE(NeedsAck("answer", ""));
}

TEST(SignallingMessagesTest, ChecksTheSessionId) {
  EXPECT_EQ(CheckSessionId("S1", "S1"), SessionCheck::kPass);
  EXPECT_EQ(CheckSessionId("S2", "S1"), SessionCheck::kRefuse);
  EXPECT_EQ(CheckSessionId("", "S1"), SessionCheck::kRefuse);
  EXPECT_EQ(CheckSessionId("S1", ""), SessionCheck::kRefuse);
  // Two empty ids are equal yet do not pass, so equality alone cannot decide the result.
  EXPECT_EQ(CheckSessionId("", ""), SessionCheck::kIgnore);
}

TEST(SignallingMessagesTest, AcceptsSessionMessagesOnlyFromTheDevicesAddressOnItsInterface) {
  using enginetest::Addr;
  STRU_Peer device = Device();
  const sockaddr_in local = Addr(device.local_ip.c_str(), 30001);
  EXPECT_TRUE(IsFromSessionDevice(device, Addr("192.168.1.7", 40000), local));
  // The sender's port is not compared, only its address.
  EXPECT_TRUE(IsFromSessionDevice(device, Addr("192.168.1.7", 1234), local));
  EXPECT_FALSE(IsFromSessionDevice(device, Addr("192.168.1.8", 40000), local));
  // The same address heard on another network is somebody else.
  EXPECT_FALSE(IsFromSessionDevice(device, Addr("192.168.1.7", 40000), Addr("10.9.0.1", 30001)));
  // A typed-in device not heard from yet may answer on any interface.
  STRU_Peer manual = device;
  manual.local_ip.clear();
  EXPECT_TRUE(IsFromSessionDevice(manual, Addr("192.168.1.7", 30001), Addr("10.9.0.1", 30001)));
  STRU_Peer gone;
  gone.guid.clear();
  EXPECT_FALSE(IsFromSessionDevice(gone, Addr("0.0.0.0", 0), local));
  device.ip = "not an address";
  EXPECT_FALSE(IsFromSessionDevice(device, Addr("255.255.255.255", 30001), local));
}

TEST(MessageIdSourceTest, IdsAreUniqueAndIncreasingWithinOneTick) {
  enginetest::FakeClock clock;
  MessageIdSource ids(clock);
  uint64_t first = std::stoull(ids.NewMsgId());
  uint64_t second = std::stoull(ids.NewMsgId());
  EXPECT_EQ(first, 17000000000000000ull);
  EXPECT_EQ(second, first + 1);
  std::string sid = ids.NewSid("GUID");
  // Session ids draw from the same sequence as message ids, so this one uses up first + 2.
  EXPECT_EQ(sid, "GUID" + std::to_string(first + 2));
  // Ids must keep rising from the last one handed out even when the clock reads earlier than
  // before.
  clock.Advance(-std::chrono::seconds(10));  // clock set back
  EXPECT_GT(std::stoull(ids.NewMsgId()), first + 2);
}

TEST(MessageIdSourceTest, ThreadsNeverShareAnId) {
  MessageIdSource& ids = ProcessMessageIds();
  // Sized before the threads start, so the references they hold stay valid; each thread fills its
  // own list and only the id source is shared.
  std::vector<std::vector<std::string>> made(4);
  std::vector<std::thread> threads;
  for (auto& list : made)
    threads.emplace_back([&ids, &list] {
      for (int i = 0; i < 2000; ++i) list.push_back(ids.NewMsgId());
    });
  for (auto& thread : threads) thread.join();
  std::set<std::string> all;
  for (const auto& list : made) {
    for (size_t i = 1; i < list.size(); ++i)
      EXPECT_LT(std::stoull(list[i - 1]), std::stoull(list[i]));
    all.insert(list.begin(), list.end());
  }
  // 4 threads times 2000 ids; a single duplicate would make the set smaller.
  EXPECT_EQ(all.size(), 8000u);
  EXPECT_EQ(all.begin()->size(), 17u);
}

TEST(SeenMessageIdsTest, ReportsRepeatsUntilCleared) {
  SeenMessageIds seen;
  EXPECT_TRUE(seen.Record("1"));
  EXPECT_FALSE(seen.Record("1"));
  EXPECT_TRUE(seen.Record("2"));
  // An empty id is never reported as a repeat, so messages without one are not mistaken for each
  // other.
  EXPECT_TRUE(seen.Record(""));
  EXPECT_TRUE(seen.Record(""));
  seen.Clear();
  EXPECT_TRUE(seen.Record("1"));
}

TEST(SentMessageListTest, ResendsTheOldestThreeTimesThenDropsIt) {
  SentMessageList sent;
  sent.Append({"1", "first", 0});
  sent.Append({"2", "second", 0});
  std::vector<std::string> resent;
  // Each message takes four ticks: three return its text and the fourth drops it and returns
  // nothing. "first" uses ticks 0 to 3, "second" waits behind it and uses 4 to 7, and tick 8 finds
  // the list empty.
  for (int tick = 0; tick < 9; ++tick) {
    std::optional<std::string> text = sent.TakeResend();
    resent.push_back(text ? *text : "-");
  }
  EXPECT_EQ(resent, (std::vector<std::string>{"first", "first", "first", "-", "second", "second",
                                              "second", "-", "-"}));
  EXPECT_EQ(sent.size(), 0u);
}

TEST(SentMessageListTest, AcknowledgementRemovesOnlyItsMessage) {
  SentMessageList sent;
  sent.Append({"1", "a", 0});
  sent.Append({"2", "b", 0});
  EXPECT_FALSE(sent.Acknowledge("3"));
  // The match is by id, not position: "2" is removed while the older "1" stays, and a second
  // acknowledgement of "2" finds nothing.
  EXPECT_TRUE(sent.Acknowledge("2"));
  EXPECT_FALSE(sent.Acknowledge("2"));
  EXPECT_EQ(sent.size(), 1u);
  sent.Clear();
  EXPECT_EQ(sent.size(), 0u);
  EXPECT_FALSE(sent.TakeResend());
}

}  // namespace
