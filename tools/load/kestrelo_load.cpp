// kestrelo-load: puts a kestrelo-service under the load of many sessions and reports what it costs.
//
//   kestrelo-load [--sessions N] [--rate R] [--seconds S] [--warmup S] [--games M] [--threads T]
//                 [--service PATH] [--service-args "..."] [--data-dir DIR]
//                 [--service-cpus LIST] [--load-cpus LIST] [--spin]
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
// socket dropped for a full receive buffer, and games per minute per core. --service-cpus pins the
// service (every thread of it) to those CPUs, --load-cpus this tool, so the two do not share a core;
// the tool's own CPU is reported beside the service's. --spin keeps the tool's threads polling
// instead of sleeping, so the service does not pay for waking them (a cost only loopback has).
#include <curl/curl.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <poll.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <optional>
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
    bool spin = false;
    std::string service;
    std::string service_args;
    std::string data_dir;
    std::string service_cpus;  // e.g. "3" or "2-3": the service and all its threads run there
    std::string load_cpus;     // where this tool's threads run
};

// "0-3,6" to a CPU set; dies on anything else.
cpu_set_t cpu_list(const std::string& list) {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::istringstream in(list);
    for (std::string part; std::getline(in, part, ',');) {
        int a = -1, b = -1;
        const auto dash = part.find('-');
        try {
            a = std::stoi(part.substr(0, dash));
            b = dash == std::string::npos ? a : std::stoi(part.substr(dash + 1));
        } catch (const std::exception&) {
            die("bad CPU list " + list);
        }
        if (a < 0 || b < a || b >= CPU_SETSIZE) die("bad CPU list " + list);
        for (int c = a; c <= b; ++c) CPU_SET(c, &set);
    }
    return set;
}

void pin_self(const std::string& list) {
    if (list.empty()) return;
    const cpu_set_t set = cpu_list(list);
    if (::sched_setaffinity(0, sizeof set, &set) != 0) die("cannot run on CPUs " + list);
}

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
        else if (a == "--service-cpus") o.service_cpus = value();
        else if (a == "--load-cpus") o.load_cpus = value();
        else if (a == "--spin") o.spin = true;
        else if (a == "-h" || a == "--help") {
            std::printf("usage: kestrelo-load [--sessions N] [--rate PER_SECOND] [--seconds S] [--warmup S] [--games M]\n"
                        "                     [--threads T] [--service PATH] [--service-args \"...\"] [--data-dir DIR]\n"
                        "                     [--service-cpus LIST] [--load-cpus LIST] [--spin]\n");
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
        // The child inherits the spawning thread's CPUs: the service's, for as long as it takes.
        cpu_set_t mine;
        ::sched_getaffinity(0, sizeof mine, &mine);
        pin_self(o.service_cpus);
        const int spawned = posix_spawn(&pid, args[0].c_str(), &fa, nullptr, argv.data(), environ);
        ::sched_setaffinity(0, sizeof mine, &mine);
        if (spawned != 0) die("cannot start " + args[0]);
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

// Tags (sids and table ids) to their session, looked up by a datagram's first 24 bytes.
struct TagHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using TagMap = std::unordered_map<std::string, Session*, TagHash, std::equal_to<>>;

in_addr session_address(int index) {
    // Every session from an address of its own in 127/8, as players come from theirs.
    const unsigned a = 1 + static_cast<unsigned>(index) / 62500, b = (static_cast<unsigned>(index) / 250) % 250 + 1,
                   c = static_cast<unsigned>(index) % 250 + 1;
    in_addr out{};
    out.s_addr = htonl((127u << 24) | (a << 16) | (b << 8) | c);
    return out;
}

// A thread's sessions share one socket: each datagram leaves from its session's own address
// (IP_PKTINFO), and replies are told apart by their stream tag. Reads and writes go in batches,
// so the tool's own system calls and wake-ups stay far below the service's.
class Worker {
public:
    Worker(std::vector<Session*> sessions, const std::vector<int>& players, const sockaddr_in& service)
        : sessions_(std::move(sessions)), players_(players), service_(service) {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        if (fd_ < 0) die("socket");
        const int size = 8 << 20;
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size);
        ::setsockopt(fd_, SOL_SOCKET, SO_SNDBUFFORCE, &size, sizeof size);
        sockaddr_in any{};
        any.sin_family = AF_INET;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0) die("bind");
        for (Session* s : sessions_) tags_[s->sid] = s;
        buffers_.reset(new char[kBatch * kBufferBytes]);
        for (std::size_t i = 0; i < kBatch; ++i) {
            iov_[i] = {buffers_.get() + i * kBufferBytes, kBufferBytes};
            in_[i].msg_hdr.msg_iov = &iov_[i];
            in_[i].msg_hdr.msg_iovlen = 1;
        }
    }
    ~Worker() { ::close(fd_); }

    Stats stats;

    void run() {
        std::int64_t next_scan = 0, next_resend_scan = 0;
        while (!g_stop) {
            const bool got = receive();
            const std::int64_t t = now_ns();
            if (t >= next_scan) {
                next_scan = t + 1'000'000;
                const bool resends = t >= next_resend_scan;
                if (resends) next_resend_scan = t + 50'000'000;
                for (Session* s : sessions_) scan(*s, t, resends);
            }
            flush();
            if (!got) {
                // Nothing came: sleep until something does or the next scan is due. With --spin
                // the thread stays awake instead: on loopback the sender pays for waking the
                // receiver, which on a network the receiving machine would.
                if (spin) continue;
                pollfd p{fd_, POLLIN, 0};
                const std::int64_t wait = std::clamp<std::int64_t>(next_scan - now_ns(), 0, 1'000'000);
                const timespec ts{0, static_cast<long>(wait)};
                ::ppoll(&p, 1, &ts, nullptr);
            }
        }
    }

private:
    static constexpr std::size_t kBatch = 64;
    static constexpr std::size_t kBufferBytes = 65536;

    struct Out {
        in_addr from;
        std::size_t offset, size;
    };

    // Reads what is waiting (a few batches at most, then the timers get their turn).
    bool receive() {
        bool any = false;
        for (int round = 0; round < 8; ++round) {
            for (std::size_t i = 0; i < kBatch; ++i) in_[i].msg_hdr.msg_flags = 0;
            const int n = ::recvmmsg(fd_, in_, kBatch, MSG_DONTWAIT, nullptr);
            if (n <= 0) break;
            any = true;
            for (int i = 0; i < n; ++i) {
                const std::string_view d(buffers_.get() + static_cast<std::size_t>(i) * kBufferBytes, in_[i].msg_len);
                if (d.size() <= net::kEnvelopeHeaderSize) continue;
                const auto it = tags_.find(d.substr(0, net::kStreamTagSize));
                if (it != tags_.end()) on_datagram(*it->second, d);
            }
            if (static_cast<std::size_t>(n) < kBatch) break;
        }
        return any;
    }

    void queue(const Session& s, std::string_view d) {
        out_.push_back({session_address(s.index), out_bytes_.size(), d.size()});
        out_bytes_.append(d);
    }

    void flush() {
        constexpr std::size_t kControl = CMSG_SPACE(sizeof(in_pktinfo));
        for (std::size_t done = 0; done < out_.size();) {
            mmsghdr m[kBatch]{};
            iovec v[kBatch];
            alignas(cmsghdr) char control[kBatch][kControl]{};
            const std::size_t k = std::min(kBatch, out_.size() - done);
            for (std::size_t i = 0; i < k; ++i) {
                const Out& o = out_[done + i];
                v[i] = {out_bytes_.data() + o.offset, o.size};
                m[i].msg_hdr.msg_name = &service_;
                m[i].msg_hdr.msg_namelen = sizeof service_;
                m[i].msg_hdr.msg_iov = &v[i];
                m[i].msg_hdr.msg_iovlen = 1;
                m[i].msg_hdr.msg_control = control[i];
                m[i].msg_hdr.msg_controllen = kControl;
                cmsghdr* c = CMSG_FIRSTHDR(&m[i].msg_hdr);
                c->cmsg_level = IPPROTO_IP;
                c->cmsg_type = IP_PKTINFO;
                c->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
                in_pktinfo info{};
                info.ipi_spec_dst = o.from;
                std::memcpy(CMSG_DATA(c), &info, sizeof info);
            }
            const int n = ::sendmmsg(fd_, m, static_cast<unsigned>(k), 0);
            if (n <= 0) {
                if (errno == EAGAIN || errno == EINTR) continue;  // the send buffer drains on loopback
                die(std::string("sendmmsg: ") + std::strerror(errno));
            }
            done += static_cast<std::size_t>(n);
        }
        out_.clear();
        out_bytes_.clear();
    }

    void send(Session& s, std::int64_t cc, const std::string& text) {
        std::string d = net::Aes256gcm::encrypt(text, s.key, net::Aes256gcm::NewIv(), s.sid);
        const std::int64_t t = now_ns();
        const bool measured = g_measuring;
        if (measured) ++stats.sent;
        queue(s, d);
        s.pending[cc] = Pending{t, t, std::move(d), measured};
    }

    void ask(Session& s, const std::string& part, const std::string& extra = "") {
        const std::int64_t cc = s.next_cc++;
        send(s, cc, request_text(cc, part, extra));
    }

    void scan(Session& s, std::int64_t t, bool resends) {
        if (s.phase == Session::Phase::bootstrap) return;
        if (s.phase == Session::Phase::time && s.pending.empty()) {
            const std::int64_t cc = s.next_cc++;
            send(s, cc, request_text(cc, "time"));
        }
        // Resends and give-ups, as the client's request checker does them.
        if (resends) {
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
                    queue(s, p.datagram);
                }
                ++it;
            }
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

    // A keep-alive's reply is flat and small: its cc is read without a JSON parser.
    static std::optional<std::int64_t> flat_cc(std::string_view text) {
        const auto at = text.rfind("\"cc\":");
        if (at == std::string_view::npos || text.find('{', 1) != std::string_view::npos) return std::nullopt;
        std::int64_t cc = 0;
        const char* b = text.data() + at + 5;
        const auto [p, ec] = std::from_chars(b, text.data() + text.size(), cc);
        if (ec != std::errc{}) return std::nullopt;
        return cc;
    }

    void on_message(Session& s, const std::string& text) {
        if (!s.player && s.phase == Session::Phase::running) {
            if (const auto cc = flat_cc(text)) {
                answered(s, *cc);
                return;
            }
        }
        const auto j = Json::parse(text, nullptr, false);
        if (!j.is_object()) return;
        if (auto cc = j.find("cc"); cc != j.end() && cc->is_number_integer()) answered(s, cc->get<std::int64_t>());
        if (!s.player || j.value("part", "") != "qplay") return;
        const int res = j.value("res", 0);
        if (res == 7 && s.game == Session::Game::queued) {
            s.game = Session::Game::seated;
            s.table_id = j.value("table_id", "");
            s.table_key = net::base64_decode(j.value("key", "")).value_or(net::Bytes{});
            tags_[s.table_id] = &s;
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
    bool spin = false;

private:
    std::vector<Session*> sessions_;
    const std::vector<int>& players_;
    sockaddr_in service_;
    int fd_ = -1;
    TagMap tags_;
    std::unique_ptr<char[]> buffers_;  // not cleared: pages nobody writes to cost no memory
    iovec iov_[kBatch]{};
    mmsghdr in_[kBatch]{};
    std::vector<Out> out_;
    std::string out_bytes_;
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

double self_cpu_seconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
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

    pin_self(o.load_cpus);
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
        workers.push_back(std::make_unique<Worker>(std::move(mine), players, service));
        workers.back()->interval_ns = static_cast<std::int64_t>(1e9 / o.rate);
        workers.back()->spin = o.spin;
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
    const double self_before = self_cpu_seconds();
    const auto t0 = Clock::now();
    g_measuring = true;
    const auto deadline = t0 + std::chrono::duration<double>(o.seconds);
    const auto games_deadline = t0 + std::chrono::minutes(20);
    while (Clock::now() < deadline || (g_games_ended < o.games && Clock::now() < games_deadline))
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    g_measuring = false;
    const double window_s = std::chrono::duration<double>(Clock::now() - t0).count();
    const double cpu_s = svc.cpu_seconds() - cpu_before;
    const double self_s = self_cpu_seconds() - self_before;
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
    std::printf("kestrelo-load's own CPU %.2f s = %.2f cores (%d threads)\n", self_s, self_s / window_s, threads);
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
