#include "http_client.h"

#include <curl/curl.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <cstdio>

#include "log.h"

namespace engine {

namespace {
struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    ~CurlGlobal() { curl_global_cleanup(); }
};

size_t on_body(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

constexpr std::size_t max_body = 8u << 20;  // no reply of ours is anywhere near this
}  // namespace

// Transfers run on a thread of their own, so the handshakes and the reply move on between frames
// (a frame would otherwise carry each round trip of TCP and TLS); the main thread only hands
// requests over and takes finished ones at poll().
struct HttpClient::Impl {
    struct Transfer {
        CURL* easy = nullptr;
        std::shared_ptr<HttpCall> call;
        std::string url;
        bool late = false;  // under the stand-in base, not aimed yet
        std::string body;
        std::string form;
        char error[CURL_ERROR_SIZE] = {};
        CURLcode result = CURLE_OK;
        long status = 0;
    };

    // Where a transfer goes and whom it trusts.
    static void aim(Transfer& t, const Options& o) {
        curl_easy_setopt(t.easy, CURLOPT_URL, t.url.c_str());
        if (!o.ca_file.empty()) curl_easy_setopt(t.easy, CURLOPT_CAINFO, o.ca_file.c_str());
        if (!o.pinned_key.empty()) curl_easy_setopt(t.easy, CURLOPT_PINNEDPUBLICKEY, o.pinned_key.c_str());
    }

    CURLM* multi = nullptr;
    CURLSH* share = nullptr;  // TLS sessions: a new connection resumes instead of a full handshake
    std::thread thread;
    std::mutex mu;
    std::condition_variable finished_cv;
    std::deque<std::unique_ptr<Transfer>> added;     // main -> transfer thread
    std::deque<std::unique_ptr<Transfer>> finished;  // transfer thread -> main
    std::deque<std::unique_ptr<Transfer>> held;      // the transfer thread's: waiting for the late base
    // The late base, once told (under mu): its options, or why there is none.
    bool late_known = false;
    Options late_options;  // ca_file and pinned_key of the real base
    std::string late_url;  // the real base
    std::string late_error;
    bool stopping = false;
    std::size_t in_flight = 0;  // main thread only
    std::map<CURL*, std::unique_ptr<Transfer>> running;  // the transfer thread's while it runs

    // The transfer thread, under mu: a late transfer once its base is known, aimed at it or failed.
    void start_late(std::unique_ptr<Transfer> t, const std::string& stand_in) {
        if (!late_error.empty()) {
            t->result = CURLE_COULDNT_CONNECT;
            std::snprintf(t->error, sizeof t->error, "%s", late_error.c_str());
            curl_easy_cleanup(t->easy);
            t->easy = nullptr;
            finished.push_back(std::move(t));
            finished_cv.notify_all();
            return;
        }
        t->url = late_url + t->url.substr(stand_in.size());
        t->late = false;
        aim(*t, late_options);
        curl_multi_add_handle(multi, t->easy);
        running.emplace(t->easy, std::move(t));
    }

    void run(const std::string& stand_in) {
        for (;;) {
            {
                std::lock_guard lock(mu);
                if (stopping) break;
                while (!added.empty()) {
                    auto t = std::move(added.front());
                    added.pop_front();
                    if (t->late) {
                        held.push_back(std::move(t));
                        continue;
                    }
                    curl_multi_add_handle(multi, t->easy);
                    running.emplace(t->easy, std::move(t));
                }
                if (late_known)
                    while (!held.empty()) {
                        auto t = std::move(held.front());
                        held.pop_front();
                        start_late(std::move(t), stand_in);
                    }
            }
            int active = 0;
            curl_multi_perform(multi, &active);
            int left = 0;
            while (CURLMsg* m = curl_multi_info_read(multi, &left)) {
                if (m->msg != CURLMSG_DONE) continue;
                auto it = running.find(m->easy_handle);
                if (it == running.end()) continue;
                auto t = std::move(it->second);
                running.erase(it);
                t->result = m->data.result;
                if (t->result == CURLE_OK) curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &t->status);
                curl_multi_remove_handle(multi, t->easy);
                curl_easy_cleanup(t->easy);
                t->easy = nullptr;
                {
                    std::lock_guard lock(mu);
                    finished.push_back(std::move(t));
                }
                finished_cv.notify_all();
            }
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        for (auto& [easy, t] : running) {
            curl_multi_remove_handle(multi, easy);
            curl_easy_cleanup(easy);
            t->easy = nullptr;
        }
    }

    void stop() {
        {
            std::lock_guard lock(mu);
            if (stopping) return;
            stopping = true;
        }
        curl_multi_wakeup(multi);
        if (thread.joinable()) thread.join();
        // Closes the connections kept alive, so the server need not wait for them.
        CURLM* m = nullptr;
        {
            std::lock_guard lock(mu);  // late_base_ready() may be waking it from another thread
            m = std::exchange(multi, nullptr);
        }
        curl_multi_cleanup(m);
        // What was still under way ends as a network error, as it would if the connection broke.
        auto end = [](Transfer& t) {
            if (t.easy) curl_easy_cleanup(t.easy);
            t.easy = nullptr;
            t.call->reply.network_error = true;
            t.call->reply.error = "stopped";
            t.call->done = true;
        };
        for (auto& t : added) end(*t);
        for (auto& t : held) end(*t);
        for (auto& [easy, t] : running) end(*t);
        added.clear();
        held.clear();
        running.clear();
        in_flight = finished.size();
    }
};

void HttpPending::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    auto call = call_;
    Until{[call] { return call->done; }}.await_suspend(h);
}

HttpClient::HttpClient(Options options) : options_(std::move(options)), impl_(std::make_unique<Impl>()) {
    static CurlGlobal global;
    impl_->multi = curl_multi_init();
    impl_->share = curl_share_init();
    curl_share_setopt(impl_->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    impl_->thread = std::thread([impl = impl_.get(), stand_in = options_.late_base] { impl->run(stand_in); });
}

HttpClient::~HttpClient() {
    stop();
    curl_share_cleanup(impl_->share);
}

void HttpClient::stop() {
    impl_->stop();
    poll();  // replies that had come in before the stop still reach their callers
}

std::string HttpClient::form_encode(const FormFields& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        if (!out.empty()) out += '&';
        char* n = curl_easy_escape(nullptr, name.data(), static_cast<int>(name.size()));
        char* v = curl_easy_escape(nullptr, value.data(), static_cast<int>(value.size()));
        out += n ? n : "";
        out += '=';
        out += v ? v : "";
        curl_free(n);
        curl_free(v);
    }
    return out;
}

HttpPending HttpClient::post_form(const std::string& url, const FormFields& fields) {
    auto call = std::make_shared<HttpCall>();
    CURL* easy = impl_->multi ? curl_easy_init() : nullptr;
    if (!easy) {
        call->done = true;
        call->reply.network_error = true;
        call->reply.error = "cannot create a transfer";
        return HttpPending(call);
    }
    auto t = std::make_unique<Impl::Transfer>();
    t->easy = easy;
    t->call = call;
    t->form = form_encode(fields);
    t->url = url;
    t->late = !options_.late_base.empty() && url.rfind(options_.late_base, 0) == 0;
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, t->form.c_str());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(t->form.size()));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t->body);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->error);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_TCP_NODELAY, 1L);
    curl_easy_setopt(easy, CURLOPT_SHARE, impl_->share);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, options_.connect_timeout_ms);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, options_.timeout_ms);
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(max_body));
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https,http");
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    {
        std::lock_guard lock(impl_->mu);
        // Once the late base is known, a request under the stand-in goes straight to it.
        if (t->late && impl_->late_known && impl_->late_error.empty()) {
            t->url = impl_->late_url + t->url.substr(options_.late_base.size());
            t->late = false;
            Impl::aim(*t, impl_->late_options);
        } else if (!t->late) {
            Impl::aim(*t, options_);
        }
        impl_->added.push_back(std::move(t));
    }
    ++impl_->in_flight;
    curl_multi_wakeup(impl_->multi);
    return HttpPending(call);
}

void HttpClient::poll() {
    std::deque<std::unique_ptr<Impl::Transfer>> done;
    {
        std::lock_guard lock(impl_->mu);
        done.swap(impl_->finished);
    }
    for (auto& t : done) {
        HttpReply& r = t->call->reply;
        if (t->result == CURLE_OK) {
            r.status = t->status;
            r.body = std::move(t->body);
        } else {
            r.network_error = true;
            r.error = t->error[0] ? t->error : curl_easy_strerror(t->result);
        }
        t->call->done = true;
        --impl_->in_flight;
    }
}

void HttpClient::wait_io(int max_ms) {
    if (impl_->in_flight == 0) return;
    std::unique_lock lock(impl_->mu);
    impl_->finished_cv.wait_for(lock, std::chrono::milliseconds(max_ms), [&] { return !impl_->finished.empty(); });
}

std::size_t HttpClient::in_flight() const { return impl_->in_flight; }

void HttpClient::late_base_ready(const std::string& base_url, const std::string& ca_file, const std::string& pinned_key,
                                 const std::string& error) {
    {
        std::lock_guard lock(impl_->mu);
        if (impl_->late_known) return;
        impl_->late_known = true;
        impl_->late_url = base_url;
        impl_->late_options.ca_file = ca_file;
        impl_->late_options.pinned_key = pinned_key;
        impl_->late_error = base_url.empty() ? (error.empty() ? std::string("no service") : error) : std::string();
        if (impl_->multi) curl_multi_wakeup(impl_->multi);
    }
}

}  // namespace engine
