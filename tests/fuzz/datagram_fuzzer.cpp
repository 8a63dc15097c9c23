// libFuzzer target over everything a received datagram passes through before the session
// controller: the JSON reading, the device table and the acknowledgement written back.
#include <netinet/in.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/engine/datagram_reader.h"
#include "app/engine/device_table.h"
#include "app/engine/engine_clock.h"
#include "app/engine/signalling_messages.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A table per input: one kept across inputs would only grow with random guids.
  DeviceTable table(SystemEngineClock());
  std::string_view text(reinterpret_cast<const char*>(data), size);
  DatagramContent content = ReadDatagram(text);
  switch (content.kind) {
    case DatagramContent::Kind::kReport: {
      sockaddr_in from{};
      sockaddr_in local{};
      from.sin_family = local.sin_family = AF_INET;
      table.ApplyReport(content.report, from, local);
      STRU_Peer device;
      table.GetDeviceInfo(device, content.guid);
      Check(device.guid == content.guid && device.recv_width > 0 && device.recv_height > 0);
      break;
    }
    case DatagramContent::Kind::kSession: {
      // What we acknowledge must read back as the same numbers.
      signalling::OutgoingMessage ack = signalling::BuildAck(content.msgid, content.sid);
      DatagramContent echoed = ReadDatagram(ack.text);
      Check(echoed.kind == DatagramContent::Kind::kSession && echoed.cmd == "ACK");
      Check(echoed.msgid == content.msgid && echoed.sid == content.sid);
      break;
    }
    default:
      break;
  }
  return 0;
}
