/*
 * Runs MaskCredentials over a table of log lines and compares the whole result. A case therefore
 * fails when a password or key stays readable, and also when text around it is changed or lost.
 * User name fragments are expected to stay, as they help to match the two ends of a connection.
 */
#include "webrtc/base/log_secrets.h"

#include <gtest/gtest.h>

namespace rtc {
namespace {

// Lines as libnice and GStreamer print them at their debug levels (values made up).
TEST(LogSecretsTest, MasksWhatLibrariesPrintAtDebugLevels) {
  struct Case {
    const char* what;
    const char* in;
    const char* out;
  };
  // The cases differ in what stands before a value and what ends it. A type such as (string) or
  // (buffer) stays and only the value after it becomes three stars, up to the comma, or up to the
  // backslash where the caps are escaped. In JSON text the value ends at the backslash of \r, so
  // abc123\r\nx turns into ***\r\nx. Two values in one line are both masked. The last two cases
  // must come back unchanged: a name with an empty value gets no stars, and words such as key or
  // pwd in plain prose are no credentials.
  const Case cases[] = {
      {"ICE set-up",
       "Setting local ICE credentials on ICE stream 1 ufrag:YX1Oo1EfRkzk+RyUPau7jH5dTvZ "
       "pwd:PKE+qW8V21F6SayjFRSqLy3Rjv1mC/9O",
       "Setting local ICE credentials on ICE stream 1 ufrag:YX1Oo1EfRkzk+RyUPau7jH5dTvZ pwd:***"},
      {"SDP attributes as caps", "adding caps: a-ice-pwd=BK5izBJ422kHc6Rh/OgffBSppS5Vw1Gx",
       "adding caps: a-ice-pwd=***"},
      {"typed caps field", "a-ice-ufrag=(string)3lYAoD, a-ice-pwd=(string)BK7akRA957fNl8, x=1",
       "a-ice-ufrag=(string)3lYAoD, a-ice-pwd=(string)***, x=1"},
      {"connectivity check",
       "STUN-CC REQ [127.0.0.1]:58439 --> [127.0.0.1]:51404, username='3lYAoD:YX1Oo1' (13), "
       "password='BK5izBJ422kHc6Rh/Ogf' (20), prio=6e2003ff, controlling.",
       "STUN-CC REQ [127.0.0.1]:58439 --> [127.0.0.1]:51404, username='3lYAoD:YX1Oo1' (13), "
       "password='***' (20), prio=6e2003ff, controlling."},
      {"STUN look-up", "Found valid username, returning password: 'BK5izBJ422kHc6Rh/Ogf'",
       "Found valid username, returning password: '***'"},
      {"password change", "candidate password 'old+pass/1' is not allowed to change to 'new2' now",
       "candidate password '***' is not allowed to change to '***' now"},
      {"bundle error",
       "media 1 has different ice-pwd values in bundle. PKE+qW8V21F6SayjFRSqLy3Rjv1mC/9O != "
       "BK5izBJ422kHc6Rh/OgffBSppS5Vw1Gx",
       "media 1 has different ice-pwd values in bundle. *** != ***"},
      {"DTLS keys", "<dtlsenc0> received key: XuoIpLMpMAmYqCKDBzg7WnB8RFxfw9l1bEQARXVI",
       "<dtlsenc0> received key: ***"},
      {"SRTP caps",
       "caps application/x-srtp, srtp-key=(buffer)5eea08a4b3293009, srtp-cipher=(string)aes",
       "caps application/x-srtp, srtp-key=(buffer)***, srtp-cipher=(string)aes"},
      {"SRTP caps inside an event",
       R"x(caps=(GstCaps)"application/x-srtp\,\ srtp-key\=\(buffer\)5eea08a4b3293009\,\ srtp)x",
       R"x(caps=(GstCaps)"application/x-srtp\,\ srtp-key\=\(buffer\)***\,\ srtp)x"},
      {"SDP in JSON", R"({"sdp":"a=ice-ufrag:abcd\r\na=ice-pwd:abc123\r\nx"})",
       R"({"sdp":"a=ice-ufrag:abcd\r\na=ice-pwd:***\r\nx"})"},
      {"no value", "a=ice-pwd:", "a=ice-pwd:"},
      {"words only", "<srtpenc0> Generating random key; force key unit; keyframe; pwd of it",
       "<srtpenc0> Generating random key; force key unit; keyframe; pwd of it"},
  };
  // A failed case does not stop the loop, and its label says which kind of line broke.
  for (const Case& c : cases) EXPECT_EQ(MaskCredentials(c.in), c.out) << c.what;
}

}  // namespace
}  // namespace rtc
