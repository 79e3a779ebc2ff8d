/*
 * Wires the feature modules to one hub and serves it over UDP, with HTTPS beside it for bootstrap
 * and accounts. The constructor builds the modules in the order they depend on each other and
 * installs their handlers; start() then closes leftover games, binds the ports and begins serving.
 * Datagrams, timers and adopted sessions reach the hub under mu_. Changed session states leave the
 * hub in tick() and are normally written by a separate worker, with a last full save in stop().
 * With manual_io the caller drives the same work through poll() and poll_for().
 */
#include "service/service.h"

#include <algorithm>
#include <stdexcept>
#include <thread>

#include "service/accounts/accounts.h"
#include "service/accounts/profile.h"
#include "service/game/quick_play.h"
#include "service/leagues/leagues.h"
#include "service/lobby/lobby_tables.h"
#include "service/admin/admin.h"
#include "service/rewards/rewards.h"
#include "service/room/room.h"
#include "service/storage/secret_hash.h"
#include "service/themes/themes.h"
#include "service/wire/advertise.h"
#include "service/wire/certificate.h"
#include "service/wire/https_server.h"
#include "service/wire/udp_server.h"
#include "service/wire/worker.h"

namespace service {
namespace {

// The hub exists before the socket does; datagrams sent before start() go nowhere.
class ForwardSink final : public DatagramSink {
public:
    void send(const Endpoint& to, std::string_view datagram) override {
        if (target) target->send(to, datagram);
    }
    DatagramSink* target = nullptr;
};

// Fills in the clock and the log before validating, so the rest of the service can use both
// without asking whether they were given. Any problem found becomes an exception, before the
// database is opened.
Config completed(Config c) {
    if (!c.clock) c.clock = std::make_shared<SystemClock>();
    if (!c.log) c.log = stderr_log();
    const std::string problem = validate_config(c);
    if (!problem.empty()) throw std::runtime_error("configuration: " + problem);
    if (!c.advertise.empty() && !parse_host_port(c.advertise))
        throw std::runtime_error("configuration: advertise must be HOST or HOST:PORT");
    return c;
}

}  // namespace

// Holds what start() makes. The addresses are kept in started so that a repeated start() can
// return them without binding again.
struct Service::Runtime {
    ForwardSink sink;
    std::unique_ptr<UdpServer> udp;
    std::unique_ptr<HttpsServer> https;
    std::thread io_thread;
    Identity identity;
    Started started;
    bool running = false;
};

Service::Service(Config config)
    : config_(completed(std::move(config))),
      storage_(Storage::open(config_.data_dir)),
      limit_log_(std::make_unique<LimitLog>(config_.log)),
      rt_(std::make_unique<Runtime>()),
      saver_(std::make_unique<SerialWorker>(4)) {
    hub_ = std::make_unique<Hub>(config_, *config_.clock, *storage_, *limit_log_, config_.log, rt_->sink);
    // Session states are left for tick() to fetch with take_unsaved, rather than written while the
    // hub is serving.
    hub_->defer_saves();
    add_core_handlers(*hub_);
    quick_play_ = std::make_unique<QuickPlay>(*hub_, *storage_, config_.game, config_.log);
    quick_play_->install();
    // The rooms take over leaving and end requests, and hand quick-play tables to the runner.
    rooms_ = std::make_unique<Rooms>(*hub_, *storage_, config_.game, config_.log, quick_play_->runner());
    rooms_->install();
    leagues_ = std::make_unique<Leagues>(*storage_, config_.leagues, *config_.clock, config_.log);
    leagues_->install(*hub_);
    profiles_ = std::make_unique<Profiles>(Profiles::Context{
        *storage_, config_.accounts, config_.log, [this](UserId u) { return leagues_->profile_ranks(u); }});
    profiles_->install(*hub_);
    themes_ = std::make_unique<Themes>(*hub_, *storage_, *rooms_, config_.log);
    themes_->install();
    // The lobby lists, creates and enters the rooms' tables.
    lobby_ = std::make_unique<LobbyTables>(*hub_, *storage_, *rooms_, config_.game, config_.log);
    lobby_->install();
    rewards_ = std::make_unique<Rewards>(*storage_, config_.game, config_.log);
    rewards_->install(*hub_);
    admin_ = std::make_unique<Admin>(*storage_, *rooms_, config_.log);
    admin_->install(*hub_);
    // Accounts gets a function that takes mu_ around each use of the hub. Code already holding mu_
    // must not call it, since one thread cannot lock a std::mutex twice.
    accounts_ = std::make_unique<Accounts>(AccountsContext{
        *storage_, config_, *config_.clock, *limit_log_, config_.log, [this](const std::function<void(Hub&)>& f) {
            std::lock_guard lock(mu_);
            f(*hub_);
        }});
    accounts_->install(*hub_);
}

Service::~Service() { stop(); }

void Service::handle(std::string part, RequestHandler handler) {
    std::lock_guard lock(mu_);
    hub_->handle(std::move(part), std::move(handler));
}

Started Service::start() {
    if (rt_->running) return rt_->started;
    Started& st = rt_->started;

    // Games the last run left open (it was stopped while they ran) are over: nobody can finish them.
    const net::OrderedJson stopped{{"winner", -1}, {"by_request", true}, {"service_stopped", true}};
    // Done before either port is bound, so no game started over the network in this run can be
    // among those ended.
    const auto ended = storage_->end_open_games(net::dump_compact(stopped), config_.clock->now_ms());
    if (ended.games > 0)
        config_.log("ended " + std::to_string(ended.games) + " games the last run left open, giving " +
                    std::to_string(ended.refunds) + " entry fees back (" + std::to_string(ended.chips) + " chips)");

    const auto adv = config_.advertise.empty() ? std::optional<HostPort>() : parse_host_port(config_.advertise);
    // The identity is requested for the bound host and, when there is one, the advertised host, as
    // clients may connect by that name.
    std::vector<std::string> names = {config_.host};
    if (adv) names.push_back(adv->host);
    rt_->identity = load_or_create_identity(config_.data_dir, names);
    if (rt_->identity.created) config_.log("created a new certificate " + rt_->identity.cert_path);

    rt_->udp = std::make_unique<UdpServer>(config_.host, config_.udp_port, [this](std::string_view d, const Endpoint& from) {
        std::lock_guard lock(mu_);
        try {
            hub_->on_datagram(d, from);
        } catch (const std::exception& e) {
            // A storage failure costs this datagram (the client resends), never the service.
            config_.log(std::string("datagram failed: ") + e.what());
        }
    }, std::max<std::size_t>(1u << 20, config_.limits.max_sessions * 1024), config_.log);
    rt_->sink.target = rt_->udp.get();
    st.udp_port = rt_->udp->port();
    st.udp_host = adv ? adv->host : reachable_host(config_.host);
    // An advertised port of 0 counts as none given. With 5000 bound, an advertised 6000 is passed
    // on to clients, while 0 makes them hear 5000.
    st.advertised_udp_port = adv && adv->port != 0 ? adv->port : st.udp_port;

    // Shared by the bootstrap route and the accounts. It takes mu_ itself, so it must be called
    // without that lock held.
    auto adopt = [this](const SessionRow& row, const std::vector<std::string>& replaced) {
        std::lock_guard lock(mu_);
        hub_->adopt(row, replaced);
    };
    AppupContext ctx{*storage_, config_, *config_.clock, config_.log, st.udp_host, st.advertised_udp_port, adopt};
    HttpsRoutes routes;
    routes.forms.emplace_back("appup", [ctx](const FormFields& form, const std::string&) { return appup(form, ctx); });
    accounts_->add_routes(routes);
    leagues_->add_routes(routes);
    // The routes are moved in here, so whatever adds routes must have done so before. bind comes
    // well ahead of start because the base URL and the mail links need the port first.
    rt_->https = std::make_unique<HttpsServer>(rt_->identity, config_.limits, *limit_log_, config_.log, std::move(routes));
    st.https_port = rt_->https->bind(config_.host, config_.https_port);
    st.base_url = "https://" + join_host_port(reachable_host(config_.host), st.https_port) + "/";
    st.cert_path = rt_->identity.cert_path;
    st.pin = rt_->identity.pin;
    // Mail links lead to where clients reach the service: the advertised host when there is one.
    const std::string link_base =
        adv ? "https://" + join_host_port(adv->host, st.https_port) + "/" : st.base_url;
    accounts_->set_endpoints({st.udp_host, st.advertised_udp_port, link_base, adopt});

    rt_->https->start();
    // With manual I/O there is neither thread nor timer; poll() and poll_for() call tick()
    // themselves.
    if (!config_.manual_io) {
        rt_->udp->every(std::chrono::milliseconds(1000), [this] { tick(); });
        rt_->io_thread = std::thread([this] { rt_->udp->run(); });
    }
    rt_->running = true;
    config_.log("listening: HTTPS " + st.base_url + ", UDP " + join_host_port(config_.host, st.udp_port) +
                " (clients are told " + join_host_port(st.udp_host, st.advertised_udp_port) + ")");
    return st;
}

// The order matters. Both servers stop and the serving thread is joined before the final save, so
// that its datagrams no longer change what is saved. The sink's target is cleared before the UDP
// server is destroyed, or the hub would be left sending through a dangling pointer. When nothing
// is running it returns at once, so the destructor can call it after an explicit stop().
void Service::stop() {
    if (!rt_->running) return;
    rt_->running = false;
    if (rt_->https) rt_->https->stop();
    if (rt_->udp) rt_->udp->stop();
    if (rt_->io_thread.joinable()) rt_->io_thread.join();
    // Stopped ahead of the final save, so that an older batch does not land on top of the newest
    // states.
    saver_->stop();
    {
        std::lock_guard lock(mu_);
        try {
            hub_->save_sessions(/*all=*/true);
        } catch (const StorageError& e) {
            config_.log(std::string("saving sessions at stop failed: ") + e.what());
        }
        rt_->sink.target = nullptr;
    }
    rt_->https.reset();
    rt_->udp.reset();
    config_.log("stopped");
}

std::size_t Service::poll() {
    if (!rt_->udp || !config_.manual_io) return 0;  // otherwise the service's own thread serves
    const std::size_t n = rt_->udp->poll();
    // Runs even when no datagram came, so due timers do not depend on traffic.
    tick();
    return n;
}

std::size_t Service::poll_for(std::chrono::milliseconds timeout) {
    if (!rt_->udp || !config_.manual_io) return 0;
    const std::size_t n = rt_->udp->poll_for(timeout);
    tick();
    return n;
}

// The hub is locked only while housekeeping runs and the states are taken; writing them happens
// after the lock is released. A storage failure in housekeeping is logged and does not keep the
// states from being taken.
void Service::tick() {
    std::vector<SessionState> unsaved;
    {
        std::lock_guard lock(mu_);
        try {
            hub_->housekeeping();
        } catch (const StorageError& e) {
            config_.log(std::string("housekeeping failed: ") + e.what());
        }
        unsaved = hub_->take_unsaved();
    }
    if (unsaved.empty()) return;
    // Written on a thread of its own, in the order taken: the thread that serves datagrams (which
    // runs this tick) must not wait for the disk. The newest states are saved again at stop.
    auto write = [this, states = std::move(unsaved)] {
        try {
            storage_->save_session_states(states);
        } catch (const StorageError& e) {
            config_.log(std::string("saving sessions failed: ") + e.what());
        }
    };
    // Passed without std::move, so write still holds its states when post turns it down and they
    // are saved on this thread instead.
    if (!saver_->post(write)) write();  // the disk is far behind: wait for it this once
}

UserId Service::provision_user(const NewUser& user) { return storage_->create_user(user, config_.clock->now_ms()); }

// Storage receives the hash of second_secret, not the secret itself, along with the limit on
// devices per user.
DeviceId Service::provision_device(UserId user, std::string_view second_secret, const std::string& device,
                                   const std::string& model) {
    return storage_->add_device(user, hash_secret(second_secret), device, model, config_.clock->now_ms(),
                                config_.limits.max_devices_per_user);
}

HubStats Service::stats() {
    std::lock_guard lock(mu_);
    return hub_->stats();
}

}  // namespace service
