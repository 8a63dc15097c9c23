/*
 * Checks the two functions the simulator's options rest on: ParseSimOptions, which turns an
 * argument list into a SimOptions, and EditAnswer, which alters the text of an SDP answer. One
 * long command line is parsed and read back field by field, a sample answer is compared with its
 * edited forms byte for byte, and a table of bad command lines must be refused. A parse reports
 * through its return value and an error string. The tests share no state, and each parse starts
 * from a fresh SimOptions.
 */
#include "tools/receiver-sim/sim_options.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Mixes the two ways of giving a value, as the next argument or after an equals sign, with flags
// that take none. A flag must not swallow what follows it: --silent stands right before
// --drop-acks, whose 3 is checked below.
TEST(SimOptionsTest, ParsesEveryOptionForm) {
  SimOptions options;
  std::string error;
  ASSERT_TRUE(ParseSimOptions({"--name",
                               "客厅",
                               "--guid=G7",
                               "--model",
                               "KTR-5",
                               "--width",
                               "1280",
                               "--height=720",
                               "--reply",
                               "busy",
                               "--busy-reason",
                               "2",
                               "--silent",
                               "--drop-acks",
                               "3",
                               "--wrong-sid",
                               "--end-after-ms",
                               "2500",
                               "--end-reason",
                               "2",
                               "--timeout-instead",
                               "--log",
                               "/tmp/x.log",
                               "--bind-ip",
                               "10.231.1.2",
                               "--port",
                               "30002",
                               "--report-interval-ms",
                               "200",
                               "--report-active-to",
                               "unicast",
                               "--answer-edit",
                               "unoffered",
                               "--pli-storm",
                               "1000",
                               "--nack-storm=500",
                               "--nack-entries",
                               "250"},
                              &options, &error))
      << error;
  EXPECT_EQ("客厅", options.name);
  EXPECT_EQ("G7", options.guid);
  EXPECT_EQ("KTR-5", options.model);
  EXPECT_EQ(1280, options.width);
  EXPECT_EQ(720, options.height);
  // The word given to --reply is not kept as text: busy turns into accept being false.
  EXPECT_FALSE(options.accept);
  // Stays a string, while --end-reason, also given as 2, is read back as a number.
  EXPECT_EQ("2", options.busy_reason);
  EXPECT_TRUE(options.silent);
  EXPECT_EQ(3, options.drop_acks);
  EXPECT_TRUE(options.wrong_sid);
  EXPECT_EQ(2500, options.end_after_ms);
  EXPECT_EQ(2, options.end_reason);
  EXPECT_TRUE(options.timeout_instead);
  EXPECT_EQ("/tmp/x.log", options.log_path);
  EXPECT_EQ("10.231.1.2", options.bind_ip);
  EXPECT_EQ(30002, options.port);
  EXPECT_EQ(200, options.report_interval_ms);
  EXPECT_EQ(SimOptions::ReportTarget::kUnicast, options.report_active_to);
  EXPECT_EQ(AnswerEdit::kUnoffered, options.answer_edit);
  EXPECT_EQ(1000, options.pli_storm);
  EXPECT_EQ(500, options.nack_storm);
  // 250 is the upper limit: the rejection table below holds 251.
  EXPECT_EQ(250, options.nack_entries);
}

TEST(AnswerEditTest, SpoilsTheFirstVideoPayloadType) {
  // Both payload types are H264, so an edit that strayed from 96, the first on the m= line, to 97
  // would show in the comparison.
  const std::string answer =
      "v=0\r\nm=video 9 UDP/TLS/RTP/SAVPF 96 97\r\na=rtpmap:96 H264/90000\r\n"
      "a=fmtp:96 packetization-mode=1\r\na=rtpmap:97 H264/90000\r\n";
  EXPECT_EQ(EditAnswer(answer, AnswerEdit::kNone), answer);
  // Just the codec name in the rtpmap line changes; the fmtp line keeps its H264 parameter.
  EXPECT_EQ(EditAnswer(answer, AnswerEdit::kRecodec),
            "v=0\r\nm=video 9 UDP/TLS/RTP/SAVPF 96 97\r\na=rtpmap:96 VP8/90000\r\n"
            "a=fmtp:96 packetization-mode=1\r\na=rtpmap:97 H264/90000\r\n");
  // The second rtpmap for 96 goes straight after the first one, so the same number maps to two
  // codecs.
  EXPECT_EQ(EditAnswer(answer, AnswerEdit::kDuplicateRtpmap),
            "v=0\r\nm=video 9 UDP/TLS/RTP/SAVPF 96 97\r\na=rtpmap:96 H264/90000\r\n"
            "a=rtpmap:96 VP8/90000\r\na=fmtp:96 packetization-mode=1\r\n"
            "a=rtpmap:97 H264/90000\r\n");
  // The number has to change in three places, the m= line, rtpmap and fmtp, or the answer would
  // contradict itself. 120 is not among the payload types of the input.
  EXPECT_EQ(EditAnswer(answer, AnswerEdit::kUnoffered),
            "v=0\r\nm=video 9 UDP/TLS/RTP/SAVPF 120 97\r\na=rtpmap:120 H264/90000\r\n"
            "a=fmtp:120 packetization-mode=1\r\na=rtpmap:97 H264/90000\r\n");
}

TEST(SimOptionsTest, RejectsBadInputWithTheOptionNamed) {
  // Covers trailing characters after a number, values out of range, unknown words, an unknown
  // option, a missing value (--height) and a value given to a flag (--silent=yes).
  const std::vector<std::vector<std::string>> bad = {{"--width", "12px"},
                                                     {"--width", "0"},
                                                     {"--port", "70000"},
                                                     {"--reply", "maybe"},
                                                     {"--bind-ip", "10.1"},
                                                     {"--drop-acks", "-1"},
                                                     {"--guid", ""},
                                                     {"--frobnicate"},
                                                     {"--height"},
                                                     {"--silent=yes"},
                                                     {"--report-active-to", "everyone"},
                                                     {"--answer-edit", "nicely"},
                                                     {"--pli-storm", "-5"},
                                                     {"--nack-entries", "251"}};
  for (const auto& args : bad) {
    SimOptions options;
    std::string error;
    EXPECT_FALSE(ParseSimOptions(args, &options, &error)) << args[0];
    // The message must hold the option's name without its value: --silent=yes is cut to --silent.
    // Without an equals sign find gives npos, and substr then keeps the whole argument.
    EXPECT_NE(std::string::npos, error.find(args[0].substr(0, args[0].find('=')))) << error;
  }
}

}  // namespace
