#pragma once

#include <string>
#include <string_view>

#include "app/engine/device_table.h"

// What one received datagram is, read leniently from its JSON text.
struct DatagramContent {
  enum class Kind {
    kUnknown,     // not JSON (or over the size limit): logged and dropped
    kNoCommand,   // JSON without a "CMD" text: dropped silently
    kFindDevice,  // another sender's discovery query: ignored
    kReport,      // "ReportDevice" / "ReportDeviceActive": report is filled
    kSession,     // anything else: for the session controller
  };
  Kind kind = Kind::kUnknown;
  std::string cmd;
  std::string guid;
  std::string sid;
  std::string msgid;
  DeviceReport report;
};

// Reads a datagram's text. Never throws; any byte sequence is safe. Any thread.
DatagramContent ReadDatagram(std::string_view data);
