#pragma once

// Credentials kept out of the log whatever a library prints at its debug levels
// (G_MESSAGES_DEBUG, GST_DEBUG): every value below is replaced with "***" in each line.
//  - ICE passwords: "a=ice-pwd:<v>" (SDP, also inside JSON text), "pwd:<v>", "pwd=<v>";
//  - passwords as libnice names them: "password: '<v>'", "password='<v>'", and every quoted
//    value after the word "password" on the same line;
//  - key material in caps and structures: "...key=(buffer)<hex>", "...key=(string)<v>";
//  - PEM private keys: from "-----BEGIN ... PRIVATE KEY-----" to the matching end marker.
// ICE user fragments stay: every STUN packet carries them in the clear, and they tie the log's
// lines to one session.

#include <string>
#include <string_view>

namespace rtc {

std::string MaskCredentials(std::string_view text);

}  // namespace rtc
