/*
 * Resolves a host name on a detached thread and posts the result to the io_context of each lookup
 * that still waits. Lookups and threads meet in one registry, keyed by host and port, whose mutex
 * guards the running resolutions and their waiter lists. The constructor joins a running
 * resolution or starts one, the thread removes its entry when it ends, and the destructor takes
 * its waiter off the list. A written IP address goes past all of this.
 */
#include "translation/HostLookup.h"

#include <boost/asio/error.hpp>
#include <boost/asio/post.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include <netdb.h>
#include <sys/socket.h>

namespace asio = boost::asio;
using boost::system::error_code;

using Key = std::pair<std::string, std::string>;

struct HostLookup::Waiter {
    asio::io_context& io;
    Done done;
};

struct HostLookup::Resolution {
    Key key;
    std::vector<std::shared_ptr<Waiter>> waiters;
};

namespace {

// The resolutions under way. Never destroyed: a thread still waiting for the name server when
// the program ends must find it there.
struct Registry {
    std::mutex mutex;
    std::map<Key, std::shared_ptr<HostLookup::Resolution>> running;
};

Registry& registry() {
    // A pointer that is never deleted, so no destructor runs at exit; making it is thread-safe as
    // a function's static.
    static auto* const instance = new Registry;
    return *instance;
}

error_code resolutionError(int code) {
    switch (code) {
    case EAI_NONAME:
#ifdef EAI_NODATA
    case EAI_NODATA:
#endif
        return asio::error::host_not_found;
    case EAI_AGAIN:
        return asio::error::host_not_found_try_again;
    case EAI_SERVICE:
        return asio::error::service_not_found;
    case EAI_MEMORY:
        return asio::error::no_memory;
    case EAI_SYSTEM:
        // getaddrinfo leaves the real cause in errno for this code, so it has to be read before
        // another call changes it.
        return error_code(errno, boost::system::system_category());
    default:
        return asio::error::no_recovery;
    }
}

// Plain getaddrinfo, so that the thread uses nothing that the program's end takes down.
error_code resolve(const Key& key, HostLookup::Endpoints& endpoints) {
    addrinfo hints{};
    // Asks for IPv4 and IPv6 together; AI_ADDRCONFIG leaves out a family this machine has no
    // address for. SOCK_STREAM keeps each address from coming back once per socket type.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (const int code = ::getaddrinfo(key.first.c_str(), key.second.c_str(), &hints, &found); code != 0)
        return resolutionError(code);
    for (const addrinfo* address = found; address; address = address->ai_next) {
        if (address->ai_family != AF_INET && address->ai_family != AF_INET6)
            continue;
        asio::ip::tcp::endpoint endpoint;
        // The raw address carries its own family and port, so copying it fills the endpoint;
        // resize then sets the length that belongs to that family.
        std::memcpy(endpoint.data(), address->ai_addr, address->ai_addrlen);
        endpoint.resize(address->ai_addrlen);
        endpoints.push_back(endpoint);
    }
    ::freeaddrinfo(found);
    // An answer with neither IPv4 nor IPv6 addresses counts as not found, so success comes with at
    // least one endpoint.
    return endpoints.empty() ? error_code(asio::error::host_not_found) : error_code();
}

} // namespace

HostLookup::HostLookup(asio::io_context& io, const std::string& host, unsigned short port, Done done)
    : m_waiter(std::make_shared<Waiter>(Waiter{io, std::move(done)})) {
    error_code notAnAddress;
    if (const asio::ip::address address = asio::ip::make_address(host, notAnAddress); !notAnAddress) {
        // Posted even though the result is known, so that done does not run inside the
        // constructor. m_resolution stays null, which tells the destructor there is no list to
        // leave.
        asio::post(io, [waiter = m_waiter, endpoints = Endpoints{{address, port}}] {
            waiter->done(error_code(), endpoints);
        });
        return;
    }
    Registry& all = registry();
    // Held to the end of the constructor: a thread that finishes at once has to wait for it, and
    // so finds the waiter added on the last line.
    std::lock_guard lock(all.mutex);
    const Key key{host, std::to_string(port)};
    if (const auto running = all.running.find(key); running != all.running.end()) {
        m_resolution = running->second;
    } else {
        // Joining a name that is already running is not limited; with 8 names running, a ninth is
        // refused.
        if (all.running.size() >= std::size_t(MostRunning))
            throw Busy{};
        auto resolution = std::make_shared<Resolution>(Resolution{key, {}});
        std::thread([resolution] {
            Endpoints endpoints;
            error_code error;
            try {
                error = resolve(resolution->key, endpoints);
            } catch (const std::bad_alloc&) {
                error = asio::error::no_memory;
            }
            Registry& lookups = registry();
            // Held while posting, because a lookup's destructor takes the same lock: a waiter
            // still in the list belongs to a lookup that has not been abandoned.
            std::lock_guard ended(lookups.mutex);
            lookups.running.erase(resolution->key);
            // A waiter left without its answer sees its own deadline pass.
            for (const std::shared_ptr<Waiter>& waiter : resolution->waiters) {
                try {
                    asio::post(waiter->io, [waiter, error, endpoints] { waiter->done(error, endpoints); });
                } catch (const std::bad_alloc&) {
                }
            }
            resolution->waiters.clear();
        }).detach();
        // Entered after the thread has started, so a start that throws leaves no entry that later
        // lookups would join in vain.
        all.running.emplace(key, resolution);
        m_resolution = std::move(resolution);
    }
    m_resolution->waiters.push_back(m_waiter);
}

HostLookup::~HostLookup() {
    if (!m_resolution)
        return;
    std::lock_guard lock(registry().mutex);
    // Finds nothing when the thread has already posted the answer and emptied the list.
    std::erase(m_resolution->waiters, m_waiter);
}
