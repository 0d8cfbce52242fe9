#pragma once
// A loopback HTTP proxy that only speaks CONNECT, for testing that requests go through the proxy
// the environment names. It tunnels to 127.0.0.1 only and records every CONNECT target.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavlo::testing {

class ConnectProxy {
public:
    ConnectProxy();  // listening on an ephemeral port
    ~ConnectProxy();
    ConnectProxy(const ConnectProxy&) = delete;
    ConnectProxy& operator=(const ConnectProxy&) = delete;

    uint16_t port() const { return m_port; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    std::vector<std::string> targets() const;  // "host:port" of each CONNECT, in arrival order

private:
    void accept_loop();
    void tunnel(int client);

    int m_listener = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_acceptor;
    mutable std::mutex m_mutex;
    std::vector<std::thread> m_tunnels;
    std::vector<std::string> m_targets;
};

}  // namespace tavlo::testing
