#pragma once

#include <netinet/in.h>

#include <string>

// One received datagram as the transport queues it to the manager's worker.
struct ReceivedDatagram {
  sockaddr_in from{};   // the sender's address and port as received
  sockaddr_in local{};  // the bound address of the socket that received it
  std::string data;     // the bytes as received, at most one datagram
};
