#pragma once

#include <exception>
#include <future>
#include <memory>
#include <thread>

#include "core/settings.h"
#include "engine/http_client.h"

namespace service {
class Service;
}

namespace kestrelo {

// The built-in service of a client with no service address configured. It starts (database, schema,
// certificate, ports) on a thread of its own while the window and its views load; the client's
// requests are written against a stand-in base address and wait on the HTTPS client's thread until
// the service's real address and certificate are known, so the first frame never waits for it.
class EmbeddedService {
public:
    static constexpr const char* stand_in = "https://built-in-service.invalid/";

    // Starts it for `settings` (its data folder and bot strength) and tells `http` where it is once
    // it listens. `http` must outlive this object's start (the destructor waits for it).
    EmbeddedService(const Settings& settings, engine::HttpClient& http);
    // Waits for the start to end; the service then stops and saves its sessions.
    ~EmbeddedService();
    EmbeddedService(const EmbeddedService&) = delete;
    EmbeddedService& operator=(const EmbeddedService&) = delete;

    // The started service, waiting for the start if need be; null when it could not start.
    service::Service* get();

private:
    std::unique_ptr<service::Service> service_;
    std::shared_future<void> started_;
    std::thread thread_;
};

}  // namespace kestrelo
