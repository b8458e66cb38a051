#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The addresses of a host name, found by a resolution that the caller may stop waiting for at
// any time. The system's resolver cannot be interrupted, and a name server that never answers
// holds it for as long as resolv.conf's time-outs say, so each resolution runs on a thread of its
// own that goes on alone once nobody waits for it and touches nothing of theirs. Lookups of the
// same name and port meanwhile share that one resolution, and at most MostRunning names are
// resolved at once, so a silent name server cannot pile threads up. An address written as such
// needs no name server and no thread.
class HostLookup {
public:
    using Endpoints = std::vector<boost::asio::ip::tcp::endpoint>;
    using Done = std::function<void(const boost::system::error_code& error, const Endpoints& endpoints)>;
    static constexpr int MostRunning = 8;

    // Starts or joins the resolution of host and port; `done` is posted to `io` when it ends,
    // unless the lookup has been abandoned first. Throws Busy when MostRunning other names are
    // being resolved, std::system_error when no thread can start.
    HostLookup(boost::asio::io_context& io, const std::string& host, unsigned short port, Done done);
    // Abandons the lookup.
    ~HostLookup();
    HostLookup(const HostLookup&) = delete;
    HostLookup& operator=(const HostLookup&) = delete;

    struct Busy {};
    // The shared state, private to the lookups.
    struct Resolution;
    struct Waiter;

private:
    std::shared_ptr<Resolution> m_resolution;
    std::shared_ptr<Waiter> m_waiter;
};
