/*
 * Runs one accept thread and one thread per client. A connection passes from accept_loop to
 * tunnel, which reads the request head, dials the loopback port it names and relays bytes both
 * ways until one side ends. The threads wait in short polls so that they notice m_stopping, which
 * the destructor sets before joining them. m_mutex guards the thread list and the recorded
 * targets, which a test may read while tunnels run.
 */
#include "support/live/connect_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace tavlo::testing {

namespace {

constexpr int kPollMs = 50;  // how often loops look at the stop flag

bool write_all(int fd, const char* data, size_t size) {
    while (size > 0) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL makes a closed peer an
        // error return; otherwise SIGPIPE could end the process.
        ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

ConnectProxy::ConnectProxy() {
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // sin_port is still 0, so bind picks a free port and getsockname reads it back.
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 16) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("connect proxy: cannot listen");
    m_port = ntohs(address.sin_port);
    m_acceptor = std::thread([this] { accept_loop(); });
}

ConnectProxy::~ConnectProxy() {
    m_stopping = true;
    // Once the acceptor has ended no tunnel can be added, so the swap below catches them all.
    m_acceptor.join();
    ::close(m_listener);
    std::vector<std::thread> tunnels;
    {
        // Joining happens outside the lock, because a tunnel may still need m_mutex to record its
        // target.
        std::lock_guard lock(m_mutex);
        tunnels.swap(m_tunnels);
    }
    for (auto& t : tunnels)
        t.join();
}

std::vector<std::string> ConnectProxy::targets() const {
    std::lock_guard lock(m_mutex);
    return m_targets;
}

void ConnectProxy::accept_loop() {
    while (!m_stopping) {
        pollfd p{m_listener, POLLIN, 0};
        if (::poll(&p, 1, kPollMs) <= 0)
            continue;
        int client = ::accept(m_listener, nullptr, nullptr);
        if (client < 0)
            continue;
        std::lock_guard lock(m_mutex);
        m_tunnels.emplace_back([this, client] { tunnel(client); });
    }
}

void ConnectProxy::tunnel(int client) {
    std::string head;
    char buffer[16384];
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 8192 && !m_stopping) {
        pollfd p{client, POLLIN, 0};
        if (::poll(&p, 1, kPollMs) <= 0)
            continue;
        ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        head.append(buffer, static_cast<size_t>(n));
    }
    // "CONNECT 127.0.0.1:443 HTTP/1.1"; anything else, or another host, is refused.
    int upstream = -1;
    if (head.starts_with("CONNECT 127.0.0.1:")) {
        std::string target = head.substr(8, head.find(' ', 8) - 8);
        {
            // Recorded before connecting, so a target that ends in a 502 is listed too.
            std::lock_guard lock(m_mutex);
            m_targets.push_back(target);
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(std::stoi(target.substr(10))));
        upstream = ::socket(AF_INET, SOCK_STREAM, 0);
        if (::connect(upstream, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(upstream);
            upstream = -1;
        }
    }
    if (upstream < 0) {
        const char refusal[] = "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n";
        write_all(client, refusal, sizeof refusal - 1);
        ::close(client);
        return;
    }
    const char established[] = "HTTP/1.1 200 Connection established\r\n\r\n";
    write_all(client, established, sizeof established - 1);
    // Bytes after the head already belong to the tunnel.
    std::string rest = head.substr(head.find("\r\n\r\n") + 4);
    bool open = write_all(upstream, rest.data(), rest.size());
    while (open && !m_stopping) {
        pollfd p[2] = {{client, POLLIN, 0}, {upstream, POLLIN, 0}};
        if (::poll(p, 2, kPollMs) <= 0)
            continue;
        for (int i = 0; i < 2 && open; ++i) {
            if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            ssize_t n = ::recv(p[i].fd, buffer, sizeof buffer, 0);
            // p[1 - i] is the opposite side. End of stream, a receive error or a failed write on
            // either side ends both directions.
            open = n > 0 && write_all(p[1 - i].fd, buffer, static_cast<size_t>(n));
        }
    }
    ::close(upstream);
    ::close(client);
}

}  // namespace tavlo::testing
