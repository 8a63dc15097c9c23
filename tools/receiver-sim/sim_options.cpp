/*
 * Fills SimOptions from the command line. ParseSimOptions walks the arguments once and looks each
 * one up in a table of flags or a table of setters that check and store a value. It stops at the
 * first argument it cannot use and describes it in *error. Options that are not given keep the
 * values they had on entry, and a repeated option takes its last value.
 */
#include "tools/receiver-sim/sim_options.h"

#include <arpa/inet.h>

#include <charconv>
#include <functional>
#include <map>

namespace {

// Accepts a decimal number only if it fills the whole text and lies within min and max, both
// included. *out is left alone on failure.
bool ParseInt(const std::string& text, int min, int max, int* out) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use, so "80x" parses as 80 and is caught
  // only by the end check. Empty text, a leading space or a plus sign, and a number too big for
  // int fail through ec.
  if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max) {
    return false;
  }
  *out = value;
  return true;
}

}  // namespace

// Printed on standard output for --help and after the message on standard error for bad options.
std::string SimUsage() {
  // A raw string, so line breaks and spacing appear exactly as written. The defaults and limits in
  // it are plain text: the 250 for --nack-entries, for one, is repeated in that option's setter,
  // and both must change together.
  return R"(Usage: receiver-sim [options]
A simulated projection receiver (signalling half): joins 239.255.0.1 on UDP port 30001, answers
"FindDevice" with "ReportDevice", sends "ReportDeviceActive" periodically, takes share requests
and acknowledges every session message that carries a "MSGID".

  --name TEXT            "DeviceName" to report (UTF-8; default receiver-sim)
  --guid TEXT            "GUID" to report (default receiver-sim-0001)
  --model TEXT           "Device" model to report (default SIM-1)
  --width N, --height N  "RecvResolutionW"/"RecvResolutionH" (default 1920 x 1080)
  --reply accept|busy    answer to "ScreenSharedRQ" (default accept)
  --busy-reason TEXT     "busyReason" of a busy reply ("2" = forbidden; default 1)
  --silent               never answer or acknowledge session messages (discovery still answered)
  --no-answer            accept and acknowledge, but never answer the offer
  --drop-acks N          lose the first N acknowledgements (logged as "drop")
  --wrong-sid            every session message sent carries a SID the sender did not make
  --end-after-ms N       N ms after accepting, end the share with "ScreenSharedEndRQ"
  --end-reason N         "Reason" of that end message (default 1; 1 closed, 2 taken over,
                         3 refused; other values are sent as given)
  --timeout-instead      end with "ScreenSharedTimeOut" instead of "ScreenSharedEndRQ"
  --answer-edit MODE     spoil the answer's first video payload type: recodec (another codec),
                         duplicate-rtpmap (a second rtpmap of another codec) or unoffered (a
                         payload type the offer never gave)
  --pli-storm N          while video comes, send N key-frame requests (PLI) a second
  --nack-storm N         while video comes, send N NACKs a second, each for the 17 packets
                         before the last one received
  --nack-entries N       entries in each NACK of the storm, each for 17 packets further back
                         (default 1; at most 250)
  --report-interval-ms N period of "ReportDeviceActive" (default 1000)
  --report-active-to group|unicast
                         send "ReportDeviceActive" to the group (default) or to the address of
                         the last "FindDevice"
  --bind-ip IP           interface address on which to join the group and send multicast
                         (the socket binds 0.0.0.0 so that group datagrams arrive)
  --port N               UDP port (default 30001)
  --log FILE             datagram log, one JSON object per line (default -, standard output):
                         {"time_ms": monotonic ms since start, "dir": "start"|"in"|"out"|"drop",
                          "peer": "ip:port", "cmd", "msgid", "sid", "bytes", "data"}
  --status               once a second, one line on standard error with what is decoded
                         ("decoding 1920×1080 H.264, 24 fps") or that the share ended
  --help                 this text
Offers are acknowledged and logged; the answer comes from the media half when one is built in.
)";
}

// Returns false at the first bad argument. Earlier options, and often the rejected value too, are
// already stored by then, so *options is not to be used after a failure.
bool ParseSimOptions(const std::vector<std::string>& args, SimOptions* options,
                     std::string* error) {
  using Setter = std::function<bool(const std::string&)>;
  // Each setter returns whether the value is acceptable, and the loop below turns false into a
  // "bad value" message. The setters hold references to this call's parameters, so the table must
  // not outlive the call.
  const std::map<std::string, Setter> with_value = {
      {"--name",
       [&](const std::string& v) {
         options->name = v;
         return true;
       }},
      {"--guid",
       [&](const std::string& v) {
         options->guid = v;
         // An empty GUID is refused, while an empty name, model or busy reason is allowed.
         return !v.empty();
       }},
      {"--model",
       [&](const std::string& v) {
         options->model = v;
         return true;
       }},
      {"--width", [&](const std::string& v) { return ParseInt(v, 1, 65535, &options->width); }},
      {"--height", [&](const std::string& v) { return ParseInt(v, 1, 65535, &options->height); }},
      {"--reply",
       [&](const std::string& v) {
         // Any word other than "accept" stores false here; the next line then separates "busy"
         // from a mistake such as "maybe".
         options->accept = v == "accept";
         return v == "accept" || v == "busy";
       }},
      {"--busy-reason",
       [&](const std::string& v) {
         options->busy_reason = v;
         return true;
       }},
      {"--drop-acks",
       [&](const std::string& v) { return ParseInt(v, 0, 1000000, &options->drop_acks); }},
      {"--end-after-ms",
       [&](const std::string& v) { return ParseInt(v, 0, 86400000, &options->end_after_ms); }},
      {"--end-reason",
       [&](const std::string& v) { return ParseInt(v, -1000000, 1000000, &options->end_reason); }},
      {"--answer-edit",
       [&](const std::string& v) { return ParseAnswerEdit(v, &options->answer_edit); }},
      {"--pli-storm",
       [&](const std::string& v) { return ParseInt(v, 0, 100000, &options->pli_storm); }},
      {"--nack-storm",
       [&](const std::string& v) { return ParseInt(v, 0, 100000, &options->nack_storm); }},
      {"--nack-entries",
       [&](const std::string& v) { return ParseInt(v, 1, 250, &options->nack_entries); }},
      {"--report-interval-ms",
       [&](const std::string& v) {
         // The loop wakes at least about every 50 ms, so with no traffic an interval of 10 still
         // gives a report only about that often.
         return ParseInt(v, 10, 3600000, &options->report_interval_ms);
       }},
      {"--report-active-to",
       [&](const std::string& v) {
         // An unknown word is stored as the group target first and then rejected by the return
         // below.
         options->report_active_to =
             v == "unicast" ? SimOptions::ReportTarget::kUnicast : SimOptions::ReportTarget::kGroup;
         return v == "group" || v == "unicast";
       }},
      {"--log",
       [&](const std::string& v) {
         options->log_path = v;
         return !v.empty();
       }},
      {"--bind-ip",
       [&](const std::string& v) {
         // Used only to check the syntax; the text is what is kept, and it is converted again when
         // the socket is opened. An empty value fails, so the default interface is chosen by
         // leaving the option out.
         in_addr address{};
         options->bind_ip = v;
         return inet_pton(AF_INET, v.c_str(), &address) == 1;
       }},
      {"--port",
       [&](const std::string& v) {
         // Parsed into an int first because ParseInt writes an int; the range check makes the
         // narrowing to 16 bits lossless. Port 0 is refused.
         int port = 0;
         if (!ParseInt(v, 1, 65535, &port)) return false;
         options->port = static_cast<uint16_t>(port);
         return true;
       }},
  };
  // Flags can only be switched on, through pointers straight into *options.
  const std::map<std::string, bool*> flags = {
      {"--silent", &options->silent},       {"--wrong-sid", &options->wrong_sid},
      {"--no-answer", &options->no_answer}, {"--timeout-instead", &options->timeout_instead},
      {"--status", &options->status},       {"--help", &options->help}};
  for (size_t i = 0; i < args.size(); ++i) {
    std::string option = args[i];
    std::string value;
    bool inline_value = false;
    // Splits at the first equals sign only, so "--name=a=b" gives the name "a=b", and "--name="
    // gives an empty value that still counts as given.
    if (size_t eq = option.find('='); option.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = option.substr(eq + 1);
      option = option.substr(0, eq);
      inline_value = true;
    }
    // A flag with an inline value does not match here. "--silent=1" goes on to the setter table,
    // is not found there and is reported as unknown.
    if (auto flag = flags.find(option); flag != flags.end() && !inline_value) {
      *flag->second = true;
      continue;
    }
    auto setter = with_value.find(option);
    if (setter == with_value.end()) {
      *error = "unknown option: " + args[i];
      return false;
    }
    if (!inline_value) {
      // Reached only in the separate form, where the value must be the following argument.
      if (i + 1 >= args.size()) {
        *error = "missing value for " + option;
        return false;
      }
      // Takes the next argument whatever it looks like and steps past it. This lets "--end-reason
      // -5" work, but "--name --silent" sets the name to "--silent" and leaves the flag off.
      value = args[++i];
    }
    if (!setter->second(value)) {
      *error = "bad value for " + option + ": " + value;
      return false;
    }
  }
  // Help gets no early exit: "--help" followed by an unknown option is still an error.
  return true;
}
