/*
 * Adapts CGroupTalk to the InterfaceSocket interface, so its user depends on neither the socket
 * class nor the group settings. The factory fixes the group and time-to-live, while the observer
 * and local address come with each call.
 */
#include "app/engine/interface_socket.h"

#include <arpa/inet.h>

#include "multicast/grouptalk.h"

namespace {

constexpr char kGroupAddress[] = "239.255.0.1";
constexpr int kMulticastTtl = 64;

class GroupTalkSocket final : public InterfaceSocket {
 public:
  // inet_addr already yields network byte order, the same as local, so neither is converted.
  GroupTalkSocket(CGroupTalkObserver* observer, in_addr_t local)
      : talk_(observer, inet_addr(kGroupAddress), local, kMulticastTtl) {}

  void SendToGroup(const char* data, int length) override { talk_.SendToGroup(data, length); }
  void SendTo(const char* data, int length, const sockaddr_in& destination) override {
    talk_.SendTo(data, length, destination);
  }
  void ClearQueue() override { talk_.ClearQueue(); }
  void Stop() override { talk_.Stop(); }

 private:
  CGroupTalk talk_;
};

}  // namespace

InterfaceSocketFactory MakeGroupTalkSocketFactory() {
  return [](CGroupTalkObserver* observer, in_addr_t local) -> std::shared_ptr<InterfaceSocket> {
    return std::make_shared<GroupTalkSocket>(observer, local);
  };
}
