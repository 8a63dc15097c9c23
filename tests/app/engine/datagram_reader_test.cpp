/*
 * Checks how raw datagram text becomes a DatagramContent with a kind, ids and report fields, and
 * how ReadNumberField reads a number from parsed JSON. The tables pair each input with its
 * expected result, and SCOPED_TRACE names the row that fails. Malformed, oversized and too deeply
 * nested input is expected to yield a kind, not an error.
 */
#include "app/engine/datagram_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "app/engine/json_fields.h"

namespace {

using Kind = DatagramContent::Kind;

struct ReadCase {
  const char* label;
  // A std::string rather than a C string, because one row holds a NUL byte and others are built at
  // run time.
  std::string data;
  Kind kind;
  const char* guid;
  const char* sid;
  const char* msgid;
};

// Text that parses but has no non-empty string CMD is kNoCommand; text that is rejected outright
// is kUnknown. A command other than the find and report ones counts as kSession, even "x". Ids are
// filled only when there is a command, so the "no cmd" row loses its GUID. Scalar ids become text,
// 5 giving "5" and true giving "true", while an object gives an empty string.
TEST(DatagramReaderTest, ClassifiesEveryKindOfInput) {
  // The "binary" row passes its length of 4, since the string would otherwise end at its leading
  // NUL and repeat the "empty" row.
  const ReadCase cases[] = {
      {"find device", "{ \"CMD\":\"FindDevice\" }", Kind::kFindDevice, "", "", ""},
      {"report", R"({"CMD":"ReportDevice","GUID":"A"})", Kind::kReport, "A", "", ""},
      {"report active", R"({"CMD":"ReportDeviceActive","GUID":"B"})", Kind::kReport, "B", "", ""},
      {"ack without guid", R"({"CMD":"ACK","MSGID":5})", Kind::kSession, "", "", "5"},
      {"share reply", R"({"CMD":"ScreenSharedRS","SID":"s1","MSGID":"7","GUID":"G"})",
       Kind::kSession, "G", "s1", "7"},
      {"numeric guid", R"({"CMD":"ReportDevice","GUID":42})", Kind::kReport, "42", "", ""},
      {"bool sid", R"({"CMD":"x","SID":true})", Kind::kSession, "", "true", ""},
      {"object msgid", R"({"CMD":"x","MSGID":{"a":1}})", Kind::kSession, "", "", ""},
      {"empty cmd", R"({"CMD":""})", Kind::kNoCommand, "", "", ""},
      {"no cmd", R"({"GUID":"A"})", Kind::kNoCommand, "", "", ""},
      {"cmd array", R"({"CMD":["ReportDevice"]})", Kind::kNoCommand, "", "", ""},
      {"cmd null", R"({"CMD":null})", Kind::kNoCommand, "", "", ""},
      {"top array", R"([{"CMD":"ReportDevice"}])", Kind::kNoCommand, "", "", ""},
      {"top string", R"("ReportDevice")", Kind::kNoCommand, "", "", ""},
      {"top number", "12", Kind::kNoCommand, "", "", ""},
      {"not json", "hello", Kind::kUnknown, "", "", ""},
      {"empty", "", Kind::kUnknown, "", "", ""},
      {"truncated", R"({"CMD":"ReportDevice","GUID":"A)", Kind::kUnknown, "", "", ""},
      {"binary", std::string("\x00\xff\xfe{", 4), Kind::kUnknown, "", "", ""},
      {"deep nesting", std::string(5000, '[') + std::string(5000, ']'), Kind::kUnknown, "", "", ""},
      {"over the limit",
       R"({"CMD":"ReportDevice","GUID":"A","pad":")" + std::string(kMaxDatagramBytes, 'x') + "\"}",
       Kind::kUnknown, "", "", ""},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.label);
    DatagramContent content = ReadDatagram(c.data);
    EXPECT_EQ(content.kind, c.kind);
    EXPECT_EQ(content.guid, c.guid);
    EXPECT_EQ(content.sid, c.sid);
    EXPECT_EQ(content.msgid, c.msgid);
  }
}

TEST(DatagramReaderTest, ReadsNormallyAfterARejectedDeepNesting) {
  // Repeated so that anything a rejected text left behind would spoil a later read.
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(ReadDatagram(std::string(100, '{')).kind, Kind::kUnknown);
    // Balanced and valid JSON, so depth alone causes the rejection; a shallow top-level array
    // would be kNoCommand.
    EXPECT_EQ(ReadDatagram(std::string(40, '[') + std::string(40, ']')).kind, Kind::kUnknown);
    EXPECT_EQ(ReadDatagram(R"({"CMD":"ACK","MSGID":"1","x":[[[1]]]})").msgid, "1");
  }
}

TEST(DatagramReaderTest, ReadsAWholeDatagramOfExactlyTheLimit) {
  std::string head = R"({"CMD":"ReportDevice","GUID":"A","pad":")";
  // The 2 leaves room for the closing quote and brace. The head is 40 characters, so the padding
  // is the limit less 42.
  std::string data = head + std::string(kMaxDatagramBytes - head.size() - 2, 'x') + "\"}";
  ASSERT_EQ(data.size(), kMaxDatagramBytes);
  // The limit is inclusive: a datagram of exactly this size is still read.
  EXPECT_EQ(ReadDatagram(data).kind, Kind::kReport);
}

struct ReportCase {
  const char* label;
  const char* json;
  const char* name;
  const char* model;
  int width;
  int height;
};

// Sizes are read from numbers or from text with digits, so "1280px" gives 1280. Fractions are cut,
// 720.9 to 720, and values too large for an int stop at 2147483647. A missing field, a bool or
// text without digits gives 0. Names take scalars as text, and markup in them is kept unescaped.
TEST(DatagramReaderTest, ReadsReportFieldsLeniently) {
  const ReportCase cases[] = {
      {"plain", R"({"CMD":"ReportDevice","DeviceName":"Room","Device":"KTR-5",
        "RecvResolutionW":1280,"RecvResolutionH":720})",
       "Room", "KTR-5", 1280, 720},
      {"texts with digits", R"({"CMD":"ReportDevice","RecvResolutionW":"1280px",
        "RecvResolutionH":"720"})",
       "", "", 1280, 720},
      {"no digits", R"({"CMD":"ReportDevice","RecvResolutionW":"px","RecvResolutionH":true})", "",
       "", 0, 0},
      {"huge and real", R"({"CMD":"ReportDevice","RecvResolutionW":1e300,
        "RecvResolutionH":720.9})",
       "", "", 2147483647, 720},
      {"huge text", R"({"CMD":"ReportDevice","RecvResolutionW":"99999999999999999999"})", "", "",
       2147483647, 0},
      {"unicode name", R"({"CMD":"ReportDevice","DeviceName":"会议室 <b>&amp;#*"})",
       "会议室 <b>&amp;#*", "", 0, 0},
      {"numeric name", R"({"CMD":"ReportDevice","DeviceName":12.5,"Device":false})", "12.5",
       "false", 0, 0},
  };
  for (const ReportCase& c : cases) {
    SCOPED_TRACE(c.label);
    DatagramContent content = ReadDatagram(c.json);
    // Fatal, so a wrong kind ends the test here instead of going on to compare report fields.
    ASSERT_EQ(content.kind, Kind::kReport);
    EXPECT_EQ(content.report.name, c.name);
    EXPECT_EQ(content.report.model, c.model);
    EXPECT_EQ(content.report.recv_width, c.width);
    EXPECT_EQ(content.report.recv_height, c.height);
  }
}

// Stricter than the resolution fields: the text "2" gives 0 here, where "720" was read as 720.
// Numbers are still cut and clamped, 3.7 to 3 and -1e40 to the smallest int.
TEST(JsonFieldsTest, ReasonCountsOnlyJsonNumbers) {
  struct {
    const char* json;
    int reason;
  } const cases[] = {
      {R"({"Reason":2})", 2},
      {R"({"Reason":"2"})", 0},
      {R"({"Reason":null})", 0},
      {R"({"Reason":[1]})", 0},
      {R"({})", 0},
      {R"({"Reason":3.7})", 3},
      {R"({"Reason":true})", 0},
      {R"({"Reason":-1e40})", -2147483648},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    std::optional<Json::Value> value = ParseJsonText(c.json);
    // Must stay fatal, because the next line dereferences the optional.
    ASSERT_TRUE(value);
    EXPECT_EQ(ReadNumberField(*value, "Reason"), c.reason);
  }
}

}  // namespace
