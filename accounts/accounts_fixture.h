#pragma once

#include <httplib.h>

#include <QBuffer>
#include <QImage>
#include <deque>
#include <map>
#include <mutex>
#include <optional>

#include "accounts/accounts.h"
#include "core/core_fixture.h"
#include "core/message_box.h"
#include "core/session_fixture.h"
#include "core/spinner.h"
#include "tests/support/self_signed.h"
#include "tests/support/server_thread.h"

namespace kestrelo::testing {

// A local HTTPS server standing in for the service's account endpoints: every post is recorded
// with its fields in order, and each path answers from its own script (the last answer repeats).
class AccountsServer {
public:
    struct Post {
        std::string path;
        std::vector<std::pair<std::string, std::string>> fields;
        std::string at(const std::string& k) const {
            for (const auto& [name, v] : fields)
                if (name == k) return v;
            return "<absent>";
        }
        std::vector<std::string> names() const {
            std::vector<std::string> out;
            for (const auto& f : fields) out.push_back(f.first);
            return out;
        }
    };

    AccountsServer()
        : id_(testsupport::make_self_signed({"localhost"}, {"127.0.0.1"})),
          cert_(testsupport::write_temp_file("cert.pem", id_.cert_pem)),
          key_(testsupport::write_temp_file("key.pem", id_.key_pem)),
          server_(cert_.c_str(), key_.c_str()) {
        server_.Post(R"(/(\w+))", [this](const httplib::Request& req, httplib::Response& res) {
            Post p{req.matches[1].str(), parse_body(req.body)};
            std::string body;
            {
                std::lock_guard lock(mutex_);
                auto& queue = script_[p.path];
                if (!queue.empty()) {
                    body = queue.front();
                    if (queue.size() > 1) queue.pop_front();
                }
                posts_.push_back(std::move(p));
            }
            res.set_content(body, "application/json");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        running_.emplace(server_);
    }
    // Answers of `path`, in order; the last one repeats.
    void script(const std::string& path, std::deque<std::string> bodies) {
        std::lock_guard lock(mutex_);
        script_[path] = std::move(bodies);
    }
    std::vector<Post> posts(const std::string& path) {
        std::lock_guard lock(mutex_);
        std::vector<Post> out;
        for (const auto& p : posts_)
            if (p.path == path) out.push_back(p);
        return out;
    }
    std::size_t count(const std::string& path) { return posts(path).size(); }
    QString url() const { return QString("https://127.0.0.1:%1/").arg(port_); }
    const std::string& cert_file() const { return cert_; }

private:
    // Form fields in the order they were written (httplib's own map sorts them).
    static std::vector<std::pair<std::string, std::string>> parse_body(const std::string& body) {
        std::vector<std::pair<std::string, std::string>> out;
        std::size_t start = 0;
        while (start <= body.size()) {
            std::size_t end = body.find('&', start);
            if (end == std::string::npos) end = body.size();
            const std::string pair = body.substr(start, end - start);
            const std::size_t eq = pair.find('=');
            if (!pair.empty())
                out.emplace_back(httplib::detail::decode_url(pair.substr(0, eq), true),
                                 eq == std::string::npos ? "" : httplib::detail::decode_url(pair.substr(eq + 1), true));
            start = end + 1;
        }
        return out;
    }

    testsupport::SelfSigned id_;
    std::string cert_, key_;
    httplib::SSLServer server_;
    int port_ = 0;
    std::mutex mutex_;
    std::map<std::string, std::deque<std::string>> script_;
    std::vector<Post> posts_;
    std::optional<testsupport::ServerThread<httplib::SSLServer>> running_;  // last: stopped first
};

// A small picture, as the server sends a captcha.
inline std::string captcha_base64(QColor colour = Qt::darkCyan) {
    QImage img(24, 8, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return png.toBase64().toStdString();
}
inline std::string with_captcha(const std::string& fields) {
    return "{" + fields + (fields.empty() ? "" : ",") + R"("cap":")" + captcha_base64() + "\"}";
}

// A main scene with no window, as the core's tests make it, whose network check probes the scripted
// server (so a retry after a network failure can go through).
struct SceneUnderTest {
    QTemporaryDir dir;
    engine::Loop loop;
    engine::Preferences prefs{dir.filePath("preferences.json")};
    std::unique_ptr<engine::SecretStore> secrets = engine::open_secret_store(dir.path(), "file");
    engine::HttpClient http;
    engine::SceneManager scenes;
    std::unique_ptr<net::MemorySocket> peer;
    std::unique_ptr<MainScene> scene;

    SceneUnderTest(const QString& service_url, engine::HttpClient::Options http_options) : http(std::move(http_options)) {
        Settings s;
        s.data_dir = dir.path();
        s.service_url = service_url;
        s.probe_url = service_url + "probe";
        auto [near, far] = net::memory_socket_pair();
        peer = std::move(far);
        auto near_end = std::make_shared<std::unique_ptr<net::MemorySocket>>(std::move(near));
        scene = std::make_unique<MainScene>(loop, prefs, *secrets, http, scenes, s,
                                            [near_end]() -> std::unique_ptr<net::DatagramSocket> { return std::move(*near_end); });
    }
    mysocket& core() { return scene->core(); }
    template <class Pred>
    bool frames_until(Pred done, int max_frames = 600) {
        for (int i = 0; i < max_frames; ++i) {
            if (done()) return true;
            http.wait_io(10);
            http.poll();
            loop.tick(1.0 / 30);
        }
        return done();
    }
};

// The client core with the account panels installed, against the scripted server.
struct AccountsFixture {
    AccountsServer server;
    SceneUnderTest f{server.url(), engine::HttpClient::Options{server.cert_file(), {}}};
    Accounts& a = *install_accounts(*f.scene);
    QString captcha_before;  // the captcha on screen before an answer that may replace it

    AccountsFixture() {
        server.script("IamANewUser", {with_captcha(R"("res":0)")});
        server.script("forgotpassword", {with_captcha(R"("res":0)")});
    }
    mysocket& core() { return f.core(); }
    // The core wired without the bootstrap: the panels are driven directly.
    void ready(App_Language lang = App_Language::Farsi) {
        core().set_App_Language(lang);
        core().init();
    }
    bool spinner() { return core().spinner_full_screen->shown(); }
    QString message() { return core().message->shown() ? core().message->text()->text() : QString(); }
    QString tr(const Text& t) { return t[core().app_language]; }
    template <class Pred>
    bool until(Pred p) {
        return f.frames_until(p);
    }
    // Frames until `n` posts to `path` have been answered and handled.
    bool answered(const std::string& path, std::size_t n = 1) {
        const bool ok = f.frames_until([&] { return server.count(path) >= n && f.http.in_flight() == 0; });
        for (int i = 0; i < 3; ++i) f.loop.tick(1.0 / 30);
        return ok;
    }
    // The guest panel open with its captcha shown.
    bool guest_panel() {
        a.pnl_new_user.call_i_am_new_user();
        return until([&] { return a.pnl_i_am_a_new_user.captcha_image()->active(); });
    }
    bool forgot_panel(const QString& email = {}) {
        a.pnl_forgot_pass.show(email);
        return until([&] { return a.pnl_forgot_pass.captcha_image()->active(); });
    }
    void back_key() {
        core().pnl_mother_GO->back_key();
        f.loop.tick(1.0 / 30);
    }
};

}  // namespace kestrelo::testing
