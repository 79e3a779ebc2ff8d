// kestrelo-load: puts a kestrelo-service under the load of many sessions and reports what it costs.
//
//   kestrelo-load [--sessions N] [--rate R] [--seconds S] [--warmup S] [--games M] [--threads T]
//                 [--service PATH] [--service-args "..."] [--data-dir DIR]
//
// It makes N members with a device each in a fresh data folder, starts kestrelo-service on it
// (loopback, free ports), bootstraps every session over HTTPS ("appup") and makes each one's time
// and sync handshake over UDP, each session from its own loopback address. Then for S seconds every
// session sends "i_am_be" R times a second (1/45 by default, the client's keep-alive), resending
// each request every 3 s and giving it up after 12 s, as the client does. With --games M, M of the
// sessions also ask for quick play one after another (bots fill the table; the service plays the
// person's turns when his time runs out) and the run lasts until their games have ended.
// It reports requests answered per second, latency percentiles, abandoned requests, the service's
// CPU (cores busy) and resident memory (and its growth per session), datagrams the service's
// socket dropped for a full receive buffer, and games per minute per core.
#include <curl/curl.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "net/aes256gcm.h"
#include "net/base64.h"
#include "net/chunk_header.h"
#include "net/envelope.h"
#include "service/storage/secret_hash.h"
#include "service/storage/storage.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using Json = nlohmann::json;

constexpr std::int64_t kResendNs = 3'000'000'000;   // the client's resend interval R
constexpr std::int64_t kAbandonNs = 4 * kResendNs;  // then it gives a request up
constexpr std::int64_t kQueueKeepAliveNs = 4'000'000'000;

std::int64_t now_ns() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count(); }
std::int64_t wall_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

pid_t g_service_pid = 0;  // stopped on the way out, whatever the way

[[noreturn]] void die(const std::string& what) {
    std::fprintf(stderr, "kestrelo-load: %s\n", what.c_str());
    if (g_service_pid > 0) {
        ::kill(g_service_pid, SIGTERM);
        ::waitpid(g_service_pid, nullptr, 0);
    }
    std::exit(1);
}

struct Options {
    int sessions = 100;
    double rate = 1.0 / 45;  // requests per second per session
    double seconds = 30;
    double warmup = 3;
    int games = 0;
    int threads = 8;
    std::string service;
    std::string service_args;
    std::string data_dir;
};

Options parse(int argc, char** argv) {
    Options o;
    const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe");
    o.service = (self.parent_path() / "kestrelo-service").string();
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) die(a + " needs a value");
            return argv[++i];
        };
        if (a == "--sessions") o.sessions = std::stoi(value());
        else if (a == "--rate") o.rate = std::stod(value());
        else if (a == "--seconds") o.seconds = std::stod(value());
        else if (a == "--warmup") o.warmup = std::stod(value());
        else if (a == "--games") o.games = std::stoi(value());
        else if (a == "--threads") o.threads = std::stoi(value());
        else if (a == "--service") o.service = value();
        else if (a == "--service-args") o.service_args = value();
        else if (a == "--data-dir") o.data_dir = value();
        else if (a == "-h" || a == "--help") {
            std::printf("usage: kestrelo-load [--sessions N] [--rate PER_SECOND] [--seconds S] [--warmup S] [--games M]\n"
                        "                     [--threads T] [--service PATH] [--service-args \"...\"] [--data-dir DIR]\n");
            std::exit(0);
        } else die("unknown option " + a);
    }
    if (o.sessions < 1 || o.sessions > 60000 || o.rate <= 0 || o.threads < 1 || o.games < 0 || o.games > o.sessions)
        die("bad option values");
    return o;
}

// ---- the service process ------------------------------------------------------------------------

struct ServiceProcess {
    pid_t pid = 0;
    int https_port = 0, udp_port = 0;
    std::string cert, pin;

    void start(const Options& o, const std::string& dir) {
        std::vector<std::string> args = {o.service, "--data-dir", dir, "--https-port", "0", "--udp-port", "0"};
        std::istringstream extra(o.service_args);
        for (std::string w; extra >> w;) args.push_back(w);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int out[2];
        if (::pipe(out) != 0) die("pipe");
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        const std::string log = dir + "/service.log";
        posix_spawn_file_actions_addopen(&fa, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (posix_spawn(&pid, args[0].c_str(), &fa, nullptr, argv.data(), environ) != 0) die("cannot start " + args[0]);
        g_service_pid = pid;
        posix_spawn_file_actions_destroy(&fa);
        ::close(out[1]);
        FILE* f = ::fdopen(out[0], "r");
        char line[512];
        while (pin.empty() && std::fgets(line, sizeof line, f)) {
            std::string l(line);
            while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
            if (l.rfind("https_port=", 0) == 0) https_port = std::stoi(l.substr(11));
            if (l.rfind("udp_port=", 0) == 0) udp_port = std::stoi(l.substr(9));
            if (l.rfind("cert=", 0) == 0) cert = l.substr(5);
            if (l.rfind("pin=", 0) == 0) pin = l.substr(4);
        }
        if (pin.empty()) die("the service did not start; see " + log);
        // The service writes nothing more on its standard output; keep the pipe open until it ends.
        std::thread([f] {
            char b[256];
            while (std::fgets(b, sizeof b, f)) {
            }
            std::fclose(f);
        }).detach();
    }

    void stop() {
        if (pid <= 0) return;
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = g_service_pid = 0;
    }

    // CPU seconds used so far (user + system).
    double cpu_seconds() const {
        std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
        std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        const auto close = s.rfind(')');
        std::istringstream rest(s.substr(close + 2));
        std::vector<std::string> fields;
        for (std::string w; rest >> w;) fields.push_back(w);
        // Fields after the name start at the state (3rd); utime and stime are the 14th and 15th.
        const double ticks = static_cast<double>(::sysconf(_SC_CLK_TCK));
        return (std::stod(fields.at(11)) + std::stod(fields.at(12))) / ticks;
    }

    // Resident memory in KiB ("VmRSS"), or its peak ("VmHWM").
    long memory_kib(const char* which) const {
        std::ifstream f("/proc/" + std::to_string(pid) + "/status");
        for (std::string l; std::getline(f, l);)
            if (l.rfind(which, 0) == 0) return std::stol(l.substr(std::strlen(which) + 1));
        return 0;
    }

    // Datagrams the kernel dropped at the service's UDP socket (a full receive buffer).
    long udp_drops() const {
        std::ifstream f("/proc/net/udp");
        char port_hex[8];
        std::snprintf(port_hex, sizeof port_hex, "%04X", udp_port);
        std::string l;
        std::getline(f, l);
        while (std::getline(f, l)) {
            std::istringstream w(l);
            std::vector<std::string> cols;
            for (std::string c; w >> c;) cols.push_back(c);
            if (cols.size() >= 13 && cols[1].size() > 5 && cols[1].substr(cols[1].size() - 4) == port_hex)
                return std::stol(cols.back());
        }
        return -1;
    }
};

// ---- sessions -----------------------------------------------------------------------------------

struct Pending {
    std::int64_t first_ns;
    std::int64_t last_ns;
    std::string datagram;
    bool measured;  // sent inside the measured window
};

struct Session {
    int index = 0;
    std::int64_t user = 0;
    std::string secret;  // the device's second secret
    std::string sid;
    net::Bytes key;
    int fd = -1;
    std::int64_t next_cc = 1;
    std::unordered_map<std::int64_t, Pending> pending;
    enum class Phase { bootstrap, time, sync, running } phase = Phase::bootstrap;
    std::int64_t next_keep_alive_ns = 0;

    // Quick play.
    bool player = false;
    enum class Game { none, waiting_turn, queued, seated, ended } game = Game::none;
    std::int64_t next_queue_keep_alive_ns = 0;
    std::string table_id;
    net::Bytes table_key;
    std::map<std::int64_t, std::map<int, std::string>> pieces;  // split personal messages by counter
};

struct Stats {
    std::uint64_t sent = 0, answered = 0, abandoned = 0, resent = 0, table_datagrams = 0;
    std::vector<std::uint32_t> latency_us;
};

std::atomic<bool> g_measuring{false};
std::atomic<bool> g_stop_sending{false};
std::atomic<bool> g_stop{false};
std::atomic<int> g_queue_turn{0};  // the player whose turn it is to ask for quick play
std::atomic<int> g_games_started{0}, g_games_ended{0};
std::atomic<int> g_handshaken{0};

std::string request_text(std::int64_t cc, const std::string& part, const std::string& extra = "") {
    std::string t = "{\"cc\":" + std::to_string(cc) + ",\"part\":\"" + part + "\"" + extra;
    if (part != "time") t += ",\"t\":" + std::to_string(wall_ms());
    return t + "}";
}

class Worker {
public:
    Worker(std::vector<Session*> sessions, const std::vector<int>& players)
        : sessions_(std::move(sessions)), players_(players) {}

    Stats stats;

    void run() {
        epoll_ = ::epoll_create1(0);
        for (std::size_t i = 0; i < sessions_.size(); ++i) {
            epoll_event ev{};
            ev.events = EPOLLIN;
            ev.data.u64 = i;
            ::epoll_ctl(epoll_, EPOLL_CTL_ADD, sessions_[i]->fd, &ev);
        }
        std::int64_t next_scan = 0;
        epoll_event events[256];
        std::vector<char> buf(65536);
        while (!g_stop) {
            const int n = ::epoll_wait(epoll_, events, 256, 1);
            for (int e = 0; e < n; ++e) {
                Session& s = *sessions_[events[e].data.u64];
                for (;;) {
                    const ssize_t got = ::recv(s.fd, buf.data(), buf.size(), MSG_DONTWAIT);
                    if (got <= 0) break;
                    on_datagram(s, std::string_view(buf.data(), static_cast<std::size_t>(got)));
                }
            }
            const std::int64_t t = now_ns();
            if (t >= next_scan) {
                next_scan = t + 1'000'000;
                for (Session* s : sessions_) scan(*s, t);
            }
        }
        ::close(epoll_);
    }

private:
    void send(Session& s, std::int64_t cc, const std::string& text) {
        const std::string d = net::Aes256gcm::encrypt(text, s.key, net::Aes256gcm::NewIv(), s.sid);
        const std::int64_t t = now_ns();
        const bool measured = g_measuring;
        s.pending[cc] = Pending{t, t, d, measured};
        if (measured) ++stats.sent;
        ::send(s.fd, d.data(), d.size(), MSG_DONTWAIT);
    }

    void ask(Session& s, const std::string& part, const std::string& extra = "") {
        const std::int64_t cc = s.next_cc++;
        send(s, cc, request_text(cc, part, extra));
    }

    void scan(Session& s, std::int64_t t) {
        if (s.phase == Session::Phase::bootstrap) return;
        if (s.phase == Session::Phase::time && s.pending.empty()) {
            const std::int64_t cc = s.next_cc++;
            send(s, cc, request_text(cc, "time"));
        }
        // Resends and give-ups, as the client's request checker does them.
        for (auto it = s.pending.begin(); it != s.pending.end();) {
            Pending& p = it->second;
            if (t - p.first_ns > kAbandonNs) {
                if (p.measured) ++stats.abandoned;
                it = s.pending.erase(it);
                if (s.phase != Session::Phase::running) s.phase = Session::Phase::time;  // handshake again
                continue;
            }
            if (t - p.last_ns > kResendNs) {
                p.last_ns = t;
                ++stats.resent;
                ::send(s.fd, p.datagram.data(), p.datagram.size(), MSG_DONTWAIT);
            }
            ++it;
        }
        if (s.phase != Session::Phase::running) return;
        if (!g_stop_sending && t >= s.next_keep_alive_ns) {
            s.next_keep_alive_ns += interval_ns;
            if (s.next_keep_alive_ns < t) s.next_keep_alive_ns = t + interval_ns;
            ask(s, "i_am_be");
        }
        if (!s.player) return;
        if (s.game == Session::Game::waiting_turn && g_measuring && g_queue_turn == s.index) {
            s.game = Session::Game::queued;
            s.next_queue_keep_alive_ns = t + kQueueKeepAliveNs;
            ask(s, "qplay", ",\"game\":\"hokm\"");
        } else if (s.game == Session::Game::queued && t >= s.next_queue_keep_alive_ns) {
            s.next_queue_keep_alive_ns = t + kQueueKeepAliveNs;
            ask(s, "my_cc");
        }
    }

    void answered(Session& s, std::int64_t cc) {
        auto it = s.pending.find(cc);
        if (it == s.pending.end()) return;
        if (it->second.measured) {
            ++stats.answered;
            stats.latency_us.push_back(static_cast<std::uint32_t>((now_ns() - it->second.first_ns) / 1000));
        }
        s.pending.erase(it);
        if (s.phase == Session::Phase::time) {
            s.phase = Session::Phase::sync;
            ask(s, "sync");
        } else if (s.phase == Session::Phase::sync) {
            s.phase = Session::Phase::running;
            s.next_keep_alive_ns = now_ns() + static_cast<std::int64_t>(rng_() % static_cast<std::uint64_t>(interval_ns));
            ++g_handshaken;
        }
    }

    void on_message(Session& s, const std::string& text) {
        const auto j = Json::parse(text, nullptr, false);
        if (!j.is_object()) return;
        if (auto cc = j.find("cc"); cc != j.end() && cc->is_number_integer()) answered(s, cc->get<std::int64_t>());
        if (!s.player || j.value("part", "") != "qplay") return;
        const int res = j.value("res", 0);
        if (res == 7 && s.game == Session::Game::queued) {
            s.game = Session::Game::seated;
            s.table_id = j.value("table_id", "");
            s.table_key = net::base64_decode(j.value("key", "")).value_or(net::Bytes{});
            ++g_games_started;
            next_player();
        } else if (res == 4 || res == 8 || res == 3 || res == 5) {
            if (s.game == Session::Game::queued) {
                std::fprintf(stderr, "kestrelo-load: session %d could not play (qplay %d)\n", s.index, res);
                s.game = Session::Game::ended;
                ++g_games_ended;
                next_player();
            }
        }
    }

    void next_player() {
        const auto it = std::find(players_.begin(), players_.end(), g_queue_turn.load());
        if (it != players_.end() && it + 1 != players_.end()) g_queue_turn = *(it + 1);
        else g_queue_turn = -1;
    }

    void on_datagram(Session& s, std::string_view d) {
        if (d.size() <= net::kEnvelopeHeaderSize) return;
        if (!s.table_id.empty() && d.substr(0, 24) == s.table_id) {
            ++stats.table_datagrams;
            auto r = net::open_with_key(d, s.table_key, net::Stream::table);
            // The last card of a game carries everyone's new levels.
            if (r && s.game == Session::Game::seated && r.opened->text.find("\"levels\"") != std::string::npos) {
                s.game = Session::Game::ended;
                ++g_games_ended;
            }
            return;
        }
        auto r = net::open_with_key(d, s.key);
        if (!r) return;
        const std::string& text = r.opened->text;
        if (!net::has_chunk_header(text)) {
            on_message(s, text);
            return;
        }
        const auto c = net::parse_chunk_header(text);
        if (c.kind != net::ChunkParse::Kind::piece) return;
        auto& parts = s.pieces[c.piece.counter];
        parts[c.piece.index] = std::string(c.piece.payload);
        if (static_cast<int>(parts.size()) < c.piece.count) return;
        std::string whole;
        for (auto& [i, p] : parts) whole += p;
        s.pieces.erase(c.piece.counter);
        on_message(s, whole);
    }

public:
    std::int64_t interval_ns = 45'000'000'000;

private:
    std::vector<Session*> sessions_;
    const std::vector<int>& players_;
    int epoll_ = -1;
    std::mt19937_64 rng_{std::random_device{}()};
};

// ---- HTTPS bootstrap ----------------------------------------------------------------------------

std::size_t on_body(char* data, std::size_t size, std::size_t n, void* user) {
    static_cast<std::string*>(user)->append(data, size * n);
    return size * n;
}

std::string escape(CURL* c, const std::string& v) {
    char* e = curl_easy_escape(c, v.data(), static_cast<int>(v.size()));
    std::string out(e);
    curl_free(e);
    return out;
}

// appup for each session, on a few threads with a kept-alive connection each.
void bootstrap_all(std::vector<Session>& sessions, const ServiceProcess& svc, int threads) {
    std::atomic<std::size_t> next{0};
    std::atomic<int> failed{0};
    const std::string url = "https://127.0.0.1:" + std::to_string(svc.https_port) + "/appup";
    auto work = [&] {
        CURL* c = curl_easy_init();
        curl_easy_setopt(c, CURLOPT_URL, url.c_str());
        curl_easy_setopt(c, CURLOPT_CAINFO, svc.cert.c_str());
        curl_easy_setopt(c, CURLOPT_PINNEDPUBLICKEY, svc.pin.c_str());
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, 20000L);
        for (std::size_t i; (i = next++) < sessions.size();) {
            Session& s = sessions[i];
            s.sid = net::Aes256gcm::NewKey(18);
            s.key = net::Aes256gcm::NewKey1();
            const std::string next_secret = net::Aes256gcm::NewKey(220);
            const std::string form = "sid=" + escape(c, s.sid) + "&u_id=" + std::to_string(s.user) +
                                     "&key=" + escape(c, net::base64_encode(s.key)) + "&key2=" + escape(c, next_secret) +
                                     "&key2_old=" + escape(c, s.secret) + "&_v=20&d=load-" + std::to_string(i) + "&dm=load";
            std::string body;
            curl_easy_setopt(c, CURLOPT_POSTFIELDS, form.c_str());
            curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
            const CURLcode rc = curl_easy_perform(c);
            const auto j = Json::parse(body, nullptr, false);
            if (rc != CURLE_OK || !j.is_object() || j.value("res", -1) != 0) {
                if (failed++ < 3)
                    std::fprintf(stderr, "kestrelo-load: appup of session %zu failed: %s %s\n", i, curl_easy_strerror(rc),
                                 body.c_str());
                continue;
            }
            s.secret = next_secret;
            s.phase = Session::Phase::time;
        }
        curl_easy_cleanup(c);
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) pool.emplace_back(work);
    for (auto& t : pool) t.join();
    if (failed) die(std::to_string(failed.load()) + " bootstraps failed");
}

int open_socket(int index, const sockaddr_in& service) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    if (fd < 0) die("socket");
    // Every session from an address of its own in 127/8, as players come from theirs.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    const unsigned a = 1 + static_cast<unsigned>(index) / 62500, b = (static_cast<unsigned>(index) / 250) % 250 + 1,
                   c = static_cast<unsigned>(index) % 250 + 1;
    local.sin_addr.s_addr = htonl((127u << 24) | (a << 16) | (b << 8) | c);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) die("bind a loopback address");
    const int size = 1 << 20;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&service), sizeof service) != 0) die("connect");
    return fd;
}

double percentile(const std::vector<std::uint32_t>& sorted, double p) {
    if (sorted.empty()) return 0;
    const auto i = static_cast<std::size_t>(p / 100.0 * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(i, sorted.size() - 1)] / 1000.0;
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = parse(argc, argv);
    ::signal(SIGPIPE, SIG_IGN);
    curl_global_init(CURL_GLOBAL_DEFAULT);

    std::string dir = o.data_dir;
    if (dir.empty()) {
        char tmpl[] = "/tmp/kestrelo-load-XXXXXX";
        if (!::mkdtemp(tmpl)) die("mkdtemp");
        dir = tmpl;
    }

    // Members with a device each, made in storage before the service opens it.
    std::vector<Session> sessions(static_cast<std::size_t>(o.sessions));
    {
        auto storage = service::Storage::open(dir);
        for (int i = 0; i < o.sessions; ++i) {
            Session& s = sessions[static_cast<std::size_t>(i)];
            s.index = i;
            s.secret = net::Aes256gcm::NewKey(220);
            s.user = storage->create_user({.name = "load" + std::to_string(i), .chips = 1'000'000}, wall_ms());
            storage->add_device(s.user, service::hash_secret(s.secret), "load-" + std::to_string(i), "load", wall_ms(), 16);
        }
    }

    ServiceProcess svc;
    Options so = o;
    if (o.games > 0) so.service_args = "--qplay-bot-wait 0 --qplay-seconds 10 " + o.service_args;
    svc.start(so, dir);
    const long rss_idle = svc.memory_kib("VmRSS:");
    std::printf("service: pid %d, https %d, udp %d, idle RSS %.1f MiB\n", svc.pid, svc.https_port, svc.udp_port,
                rss_idle / 1024.0);
    std::fflush(stdout);

    sockaddr_in service{};
    service.sin_family = AF_INET;
    service.sin_port = htons(static_cast<std::uint16_t>(svc.udp_port));
    service.sin_addr.s_addr = htonl(INADDR_LOOPBACK);

    const auto t_boot = Clock::now();
    bootstrap_all(sessions, svc, 8);
    const double boot_s = std::chrono::duration<double>(Clock::now() - t_boot).count();
    for (auto& s : sessions) s.fd = open_socket(s.index, service);

    std::vector<int> players;
    for (int i = 0; i < o.games; ++i) {
        const int p = (i * o.sessions) / o.games;
        sessions[static_cast<std::size_t>(p)].player = true;
        sessions[static_cast<std::size_t>(p)].game = Session::Game::waiting_turn;
        players.push_back(p);
    }
    g_queue_turn = players.empty() ? -1 : players.front();

    const int threads = std::min(o.threads, o.sessions);
    std::vector<std::unique_ptr<Worker>> workers;
    for (int t = 0; t < threads; ++t) {
        std::vector<Session*> mine;
        for (int i = t; i < o.sessions; i += threads) mine.push_back(&sessions[static_cast<std::size_t>(i)]);
        workers.push_back(std::make_unique<Worker>(std::move(mine), players));
        workers.back()->interval_ns = static_cast<std::int64_t>(1e9 / o.rate);
    }
    std::vector<std::thread> running;
    for (auto& w : workers) running.emplace_back([&w] { w->run(); });

    // Handshakes, then the warm-up, then the measured window.
    const auto t_hs = Clock::now();
    while (g_handshaken < o.sessions && Clock::now() - t_hs < std::chrono::seconds(60))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const double hs_s = std::chrono::duration<double>(Clock::now() - t_hs).count();
    if (g_handshaken < o.sessions) die(std::to_string(o.sessions - g_handshaken) + " handshakes did not finish");
    std::this_thread::sleep_for(std::chrono::duration<double>(o.warmup));

    std::fprintf(stderr, "kestrelo-load: %d sessions up, measuring\n", o.sessions);
    const long drops_before = svc.udp_drops();
    const double cpu_before = svc.cpu_seconds();
    const auto t0 = Clock::now();
    g_measuring = true;
    const auto deadline = t0 + std::chrono::duration<double>(o.seconds);
    const auto games_deadline = t0 + std::chrono::minutes(20);
    while (Clock::now() < deadline || (g_games_ended < o.games && Clock::now() < games_deadline))
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    g_measuring = false;
    const double window_s = std::chrono::duration<double>(Clock::now() - t0).count();
    const double cpu_s = svc.cpu_seconds() - cpu_before;
    const long rss = svc.memory_kib("VmRSS:"), hwm = svc.memory_kib("VmHWM:");
    // What was asked in the window has until the client would give it up to be answered.
    g_stop_sending = true;
    std::this_thread::sleep_for(std::chrono::nanoseconds(kAbandonNs + 1'000'000'000));
    const long drops = svc.udp_drops() - drops_before;
    g_stop = true;
    for (auto& t : running) t.join();

    Stats all;
    for (auto& w : workers) {
        all.sent += w->stats.sent;
        all.answered += w->stats.answered;
        all.abandoned += w->stats.abandoned;
        all.resent += w->stats.resent;
        all.table_datagrams += w->stats.table_datagrams;
        all.latency_us.insert(all.latency_us.end(), w->stats.latency_us.begin(), w->stats.latency_us.end());
    }
    std::uint64_t unanswered = 0;
    for (auto& s : sessions)
        for (auto& [cc, p] : s.pending) unanswered += p.measured ? 1 : 0;
    std::sort(all.latency_us.begin(), all.latency_us.end());
    const double cores = cpu_s / window_s;
    const double per_s = static_cast<double>(all.answered) / window_s;

    std::printf("sessions %d, %.4g requests per second each, %d threads; bootstrap %.1f s, handshakes %.1f s\n",
                o.sessions, o.rate, threads, boot_s, hs_s);
    std::printf("window %.1f s: %" PRIu64 " requests, %" PRIu64 " answered (%.0f per second), %" PRIu64
                " abandoned, %" PRIu64 " unanswered at the end, %" PRIu64 " resends\n",
                window_s, all.sent, all.answered, per_s, all.abandoned, unanswered, all.resent);
    std::printf("latency ms: p50 %.2f, p90 %.2f, p99 %.2f, p99.9 %.2f, max %.2f\n", percentile(all.latency_us, 50),
                percentile(all.latency_us, 90), percentile(all.latency_us, 99), percentile(all.latency_us, 99.9),
                all.latency_us.empty() ? 0.0 : all.latency_us.back() / 1000.0);
    std::printf("service CPU %.2f s = %.2f cores busy; %.0f requests per second per busy core\n", cpu_s, cores,
                cores > 0 ? per_s / cores : 0.0);
    std::printf("service RSS %.1f MiB (peak %.1f), idle %.1f MiB: %.1f KiB more per session\n", rss / 1024.0,
                hwm / 1024.0, rss_idle / 1024.0, static_cast<double>(rss - rss_idle) / o.sessions);
    std::printf("receive-buffer drops at the service's socket: %ld\n", drops);
    if (o.games > 0)
        std::printf("games: %d of %d started, %d ended, %" PRIu64 " table datagrams; %.2f games per minute per core\n",
                    g_games_started.load(), o.games, g_games_ended.load(), all.table_datagrams,
                    cpu_s > 0 ? g_games_ended.load() / (cpu_s / 60.0) : 0.0);

    svc.stop();
    if (o.data_dir.empty()) std::filesystem::remove_all(dir);
    curl_global_cleanup();
    return all.abandoned == 0 && drops == 0 ? 0 : 3;
}
