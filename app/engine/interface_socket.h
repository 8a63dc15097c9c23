#pragma once

#include <netinet/in.h>

#include <functional>
#include <memory>

class CGroupTalkObserver;

// What the manager needs of one interface's signalling socket. The program's sockets are
// CGroupTalk (MakeGroupTalkSocketFactory); tests put sockets of their own behind it.
class InterfaceSocket {
 public:
  virtual ~InterfaceSocket() = default;
  // Any thread. The discovery query to the group, sent at once.
  virtual void SendToGroup(const char* data, int length) = 0;
  // Any thread. Queues a unicast datagram; never waits for the network.
  virtual void SendTo(const char* data, int length, const sockaddr_in& destination) = 0;
  // Any thread. Drops every datagram still queued.
  virtual void ClearQueue() = 0;
  // Owner's thread. Ends and joins the socket's threads; called once before it is dropped.
  virtual void Stop() = 0;
};

// Makes the socket of one local address (network byte order) that reports to observer.
using InterfaceSocketFactory =
    std::function<std::shared_ptr<InterfaceSocket>(CGroupTalkObserver* observer, in_addr_t local)>;

// CGroupTalk sockets: group 239.255.0.1, multicast time-to-live 64.
InterfaceSocketFactory MakeGroupTalkSocketFactory();
