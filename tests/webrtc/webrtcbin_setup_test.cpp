/*
 * Feeds small SDP texts to the helpers that read and edit media sections and compares the whole
 * result, so a stray byte or a changed line ending fails a case. Each table row carries a name
 * that is printed on failure.
 */
#include "webrtc/webrtcbin_setup.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Keys are zero-based m-line indexes, so a section without a mid leaves a gap: in the last case
// audio is 0 and video's "1" sits under key 1. A mid before the first m-line belongs to no
// section.
TEST(WebrtcbinSetupTest, MediaIdsFollowTheirMLines) {
  const struct {
    const char* name;
    std::string sdp;
    std::map<int, std::string> mids;
    size_t mlines;
  } cases[] = {
      {"none", "v=0\r\ns=-\r\n", {}, 0},
      {"crlf",
       "v=0\r\na=mid:session\r\nm=video 9 UDP/TLS/RTP/SAVPF 96\r\na=mid:video0\r\n",
       {{0, "video0"}},
       1},
      {"lf only and a line without mid",
       "v=0\nm=audio 9 RTP/AVP 0\nm=video 9 RTP/AVP 96\na=mid:1\n",
       {{1, "1"}},
       2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.mids, webrtc::MediaIds(c.sdp)) << c.name;
    EXPECT_EQ(c.mlines, webrtc::MediaLineCount(c.sdp)) << c.name;
  }
}

// The new line goes after the mid, or straight after the m-line when there is none, and takes the
// line ending of its text.
TEST(WebrtcbinSetupTest, StreamIdGoesIntoEveryVideoSectionWithoutOne) {
  const struct {
    const char* name;
    std::string sdp;
    std::string expected;
  } cases[] = {
      {"after the mid",
       "v=0\r\nm=video 9 UDP/TLS/RTP/SAVPF 96\r\na=mid:video0\r\na=rtcp-mux-only\r\n",
       "v=0\r\nm=video 9 UDP/TLS/RTP/SAVPF 96\r\na=mid:video0\r\na=msid:s t\r\n"
       "a=rtcp-mux-only\r\n"},
      {"no mid, lf only, audio left alone",
       "v=0\nm=audio 9 RTP/AVP 0\nm=video 9 RTP/AVP 96\na=sendonly\n",
       "v=0\nm=audio 9 RTP/AVP 0\nm=video 9 RTP/AVP 96\na=msid:s t\na=sendonly\n"},
      {"one there already", "v=0\r\nm=video 9 RTP/AVP 96\r\na=msid:x y\r\n",
       "v=0\r\nm=video 9 RTP/AVP 96\r\na=msid:x y\r\n"},
      {"no media", "v=0\r\ns=-\r\n", "v=0\r\ns=-\r\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(webrtc::WithMediaStreamId(c.sdp, "s", "t"), c.expected) << c.name;
  }
}

}  // namespace
