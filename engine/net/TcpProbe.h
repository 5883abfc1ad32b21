#pragma once
// Whether this machine can reach a host: a TCP connection to host:port that
// must open within the time, name lookup included, and is closed at once.
// It blocks the caller meanwhile, so keep the time short.
#include <string>

namespace engine {

// False at once for a host that is not a plain name or IPv4 address
// ([A-Za-z0-9.-]) or a port outside 1 to 65535. Never through a proxy.
bool tcpProbe(const std::string& host, int port, long timeoutMs);

}  // namespace engine
