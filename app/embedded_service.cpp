/*
 * Starts the in-process service on a worker thread and reports the outcome in two places: the
 * HTTPS client receives a base address or an error text, and a shared future releases whoever
 * waits in get(). The worker writes service_ for the last time before it fulfils the promise, so a
 * caller that has waited sees the final pointer without a lock.
 */
#include "embedded_service.h"

#include <stdexcept>

#include "engine/log.h"
#include "hokm/bot_policy.h"
#include "service/service.h"

namespace kestrelo {

EmbeddedService::EmbeddedService(const Settings& s, engine::HttpClient& http) {
    service::Config c;
    c.data_dir = (s.data_dir + "/service").toStdString();
    c.host = "127.0.0.1";
    c.log = [](std::string_view line) { engine::log_line("service: " + std::string(line)); };
    c.game.bot_strength = hokm::strength_from_name(s.bot_strength.toStdString());
    if (!c.game.bot_strength && s.bot_strength != QLatin1String("by-stake"))
        engine::log_line("KESTRELO_BOT_STRENGTH: unknown strength \"" + s.bot_strength.toStdString() + "\", bots by the table's stake");
    std::promise<void> done;
    started_ = done.get_future().share();
    // The lambda is mutable because it moves its config out and fulfils a promise it owns.
    thread_ = std::thread([this, c = std::move(c), &http, done = std::move(done)]() mutable {
        try {
            service_ = std::make_unique<service::Service>(std::move(c));
            const service::Started started = service_->start();
            engine::log_line("embedded service at " + started.base_url);
            http.late_base_ready(started.base_url, started.cert_path, started.pin);
        } catch (const std::exception& e) {
            // The client then finds no service, as with an unreachable one: its network check shows.
            engine::log_line(std::string("the built-in service did not start: ") + e.what());
            // Cleared before the promise is fulfilled, so get() gives null after a failed start.
            service_.reset();
            http.late_base_ready({}, {}, {}, std::string("the built-in service did not start: ") + e.what());
        }
        done.set_value();
    });
}

EmbeddedService::~EmbeddedService() {
    // Joined before the members are destroyed, as the worker writes to service_.
    if (thread_.joinable()) thread_.join();
}

service::Service* EmbeddedService::get() {
    started_.wait();
    return service_.get();
}

}  // namespace kestrelo
