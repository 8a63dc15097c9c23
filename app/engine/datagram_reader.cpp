/*
 * Turns one datagram's JSON text into a DatagramContent whose kind is chosen by the CMD field,
 * with the identifiers copied out beside it.
 */
#include "app/engine/datagram_reader.h"

#include "app/engine/json_fields.h"
#include "app/engine/signalling_messages.h"

DatagramContent ReadDatagram(std::string_view data) {
  DatagramContent content;
  std::optional<Json::Value> message = ParseJsonText(data);
  // The kind is still kUnknown here, its default, so text that fails to parse needs no assignment.
  if (!message) return content;
  content.cmd = ReadTextField(*message, "CMD");
  if (content.cmd.empty()) {
    content.kind = DatagramContent::Kind::kNoCommand;
    return content;
  }
  content.guid = ReadTextField(*message, "GUID");
  content.sid = ReadTextField(*message, "SID");
  content.msgid = ReadTextField(*message, "MSGID");
  if (content.cmd == signalling::kFindDevice) {
    content.kind = DatagramContent::Kind::kFindDevice;
  } else if (content.cmd == signalling::kReportDevice ||
             content.cmd == signalling::kReportDeviceActive) {
    // Only reports carry device details. A "ReportDevice" fills report and repeats the GUID there,
    // so the report can be passed on alone.
    content.kind = DatagramContent::Kind::kReport;
    content.report.guid = content.guid;
    content.report.name = ReadTextField(*message, "DeviceName");
    content.report.model = ReadTextField(*message, "Device");
    content.report.recv_width = ReadIntField(*message, "RecvResolutionW");
    content.report.recv_height = ReadIntField(*message, "RecvResolutionH");
  } else {
    content.kind = DatagramContent::Kind::kSession;
  }
  return content;
}
