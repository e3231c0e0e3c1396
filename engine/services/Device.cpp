/*
 * Holds quit requests as a counter, of which only the first since the last clear() is logged, and
 * works out network reachability by walking the interface list the OS returns. The walk stops at
 * the first usable interface and sends no traffic.
 */
#include "engine/services/Device.h"

#include <cerrno>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include "engine/core/Log.h"

namespace engine {

void LocalQuit::requestQuit() {
    if (m_requests == 0) logInfo("quit requested");
    ++m_requests;
}

std::string_view toString(NetworkReachability reachability) {
    switch (reachability) {
    case NetworkReachability::NotReachable: return "not reachable";
    case NetworkReachability::ViaCarrierData: return "via carrier data";
    case NetworkReachability::ViaLocalNetwork: return "via local network";
    }
    return "?";
}

NetworkReachability LocalNetwork::reachability() const {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        if (!m_warned) logWarning("network: cannot list the network interfaces ({}); taken as offline", std::strerror(errno));
        m_warned = true;
        return NetworkReachability::NotReachable;
    }
    bool found = false;
    for (const ifaddrs* entry = list; entry && !found; entry = entry->ifa_next) {
        // An interface without an address has a null ifa_addr, so this test must come before the
        // family is read.
        if (!entry->ifa_addr) continue;
        const int family = entry->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6) continue;
        const unsigned flags = entry->ifa_flags;
        found = (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
    }
    // getifaddrs() allocates the list and the caller must free it; only the bool outlives it.
    freeifaddrs(list);
    return found ? NetworkReachability::ViaLocalNetwork : NetworkReachability::NotReachable;
}

} // namespace engine
