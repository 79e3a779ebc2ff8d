#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "service/config.h"
#include "service/storage/storage.h"
#include "service/wire/hub.h"

namespace service {

class Accounts;
class Leagues;
class Profiles;
class QuickPlay;
class Themes;
class Rooms;
class LobbyTables;
class SerialWorker;
class Rewards;
class Admin;

// Where a started service can be reached.
struct Started {
    int https_port = 0;
    int udp_port = 0;             // the bound one
    std::string base_url;         // "https://HOST:PORT/", the client's base address
    std::string udp_host;         // what clients are told ("ip")
    int advertised_udp_port = 0;  // what clients are told ("port")
    std::string cert_path;
    std::string pin;  // "sha256//BASE64"
};

// The local game service: HTTPS bootstrap and accounts, encrypted UDP sessions and streams, storage. Embed it
// (the client starts one when no service address is configured), run it as `kestrelo-service`, or
// drive it from tests, with a manual clock and manual I/O if they like:
//
//   auto clock = std::make_shared<service::ManualClock>();
//   service::Config c;
//   c.data_dir = dir; c.clock = clock; c.manual_io = true;
//   service::Service svc(c);
//   auto started = svc.start();
//   auto user = svc.provision_user({.name = "Ava"});
//   svc.provision_device(user, second_secret);   // the client bootstraps with it as "key2_old"
//   ... send datagrams to started.udp_port ...; svc.poll_for(100ms); clock->advance(3000); svc.poll();
class Service {
public:
    // Validates the configuration and opens the database. Throws std::runtime_error.
    explicit Service(Config config);
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // Before start(): the handler for requests whose part is `part` (later features plug in here).
    void handle(std::string part, RequestHandler handler);

    // Makes or loads the certificate, binds both ports and starts serving. Throws std::runtime_error.
    Started start();
    // Stops serving and saves session state; the database stays consistent whenever this is skipped.
    void stop();

    // Manual I/O: handle the datagrams that have arrived and the timers that are due.
    std::size_t poll();
    // Manual I/O: wait (real time, at most `timeout`) for a datagram, then poll().
    std::size_t poll_for(std::chrono::milliseconds timeout);
    // Runs due timers now, from any thread (tests with a manual clock call it after advancing).
    void tick();

    // Test and tooling helpers: a user, and a device of theirs holding `second_secret`.
    UserId provision_user(const NewUser& user);
    DeviceId provision_device(UserId user, std::string_view second_secret, const std::string& device = {},
                              const std::string& model = {});

    // Runs `f` with the hub under the service's lock (pushes, table streams, inspection).
    template <class F>
    auto with_hub(F&& f) {
        std::lock_guard lock(mu_);
        return f(*hub_);
    }
    // Runs `f` with quick play under the service's lock (inspection, tests).
    template <class F>
    auto with_quick_play(F&& f) {
        std::lock_guard lock(mu_);
        return f(*quick_play_);
    }
    // Runs `f` with the leagues under the service's lock (inspection, tests).
    template <class F>
    auto with_leagues(F&& f) {
        std::lock_guard lock(mu_);
        return f(*leagues_);
    }
    // Runs `f` with the table rooms under the service's lock (inspection, tests).
    template <class F>
    auto with_rooms(F&& f) {
        std::lock_guard lock(mu_);
        return f(*rooms_);
    }
    HubStats stats();
    Storage& storage() { return *storage_; }
    const Config& config() const { return config_; }

private:
    struct Runtime;
    Config config_;
    std::unique_ptr<Storage> storage_;
    std::unique_ptr<LimitLog> limit_log_;
    std::unique_ptr<Runtime> rt_;
    std::unique_ptr<SerialWorker> saver_;  // periodic saves of session states, off the serving thread
    std::unique_ptr<Hub> hub_;
    std::mutex mu_;
    std::unique_ptr<QuickPlay> quick_play_;
    std::unique_ptr<Leagues> leagues_;
    std::unique_ptr<Profiles> profiles_;
    std::unique_ptr<Rooms> rooms_;
    std::unique_ptr<LobbyTables> lobby_;
    std::unique_ptr<Themes> themes_;  // reads the rooms
    std::unique_ptr<Rewards> rewards_;
    std::unique_ptr<Admin> admin_;
    std::unique_ptr<Accounts> accounts_;  // last: its worker reaches the hub under mu_
};

}  // namespace service
