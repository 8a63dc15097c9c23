#pragma once

// Credentials kept out of the log whatever a library prints at its debug levels
// (G_MESSAGES_DEBUG, GST_DEBUG). In each line these values become "***":
//  - after "pwd" and ":" or "=": ICE passwords in SDP ("a=ice-pwd:<v>", also inside JSON text),
//    in caps ("a-ice-pwd=<v>") and in ICE set-up lines ("ufrag:<u> pwd:<v>"); without a
//    separator, every token of the line as long as an ICE password (22 characters or more);
//  - after "key" and ":" or "=": SRTP keys in caps ("srtp-key=(buffer)<hex>") and the keys
//    DTLS hands on ("received key: <base64>");
//  - after "password": its value and every quoted text after it on the same line, as libnice
//    prints them ("password='<v>'", "returning password: '<v>'", "password '<v>' ... to '<w>'").
// A type in parentheses ("(buffer)") and GStreamer's escapes of nested structures
// ("\=\(buffer\)") may stand between the separator and the value.
// ICE user fragments stay: every STUN packet carries them in the clear, and they tie the log's
// lines to one session.

#include <string>
#include <string_view>

namespace rtc {

std::string MaskCredentials(std::string_view text);

}  // namespace rtc
