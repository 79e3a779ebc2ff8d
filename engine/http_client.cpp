#include "http_client.h"

#include <curl/curl.h>

#include <map>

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

struct HttpClient::Impl {
    CURLM* multi = nullptr;
    struct Transfer {
        std::shared_ptr<HttpCall> call;
        std::string body;
        std::string form;
        char error[CURL_ERROR_SIZE] = {};
    };
    std::map<CURL*, std::unique_ptr<Transfer>> transfers;
};

void HttpPending::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    auto call = call_;
    Until{[call] { return call->done; }}.await_suspend(h);
}

HttpClient::HttpClient(Options options) : options_(std::move(options)), impl_(std::make_unique<Impl>()) {
    static CurlGlobal global;
    impl_->multi = curl_multi_init();
}

HttpClient::~HttpClient() {
    for (auto& [easy, t] : impl_->transfers) {
        curl_multi_remove_handle(impl_->multi, easy);
        curl_easy_cleanup(easy);
    }
    curl_multi_cleanup(impl_->multi);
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
    CURL* easy = curl_easy_init();
    if (!easy) {
        call->done = true;
        call->reply.network_error = true;
        call->reply.error = "cannot create a transfer";
        return HttpPending(call);
    }
    auto t = std::make_unique<Impl::Transfer>();
    t->call = call;
    t->form = form_encode(fields);
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, t->form.c_str());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(t->form.size()));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t->body);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->error);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, options_.connect_timeout_ms);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, options_.timeout_ms);
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(max_body));
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https,http");
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options_.ca_file.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, options_.ca_file.c_str());
    if (!options_.pinned_key.empty())
        curl_easy_setopt(easy, CURLOPT_PINNEDPUBLICKEY, options_.pinned_key.c_str());
    curl_multi_add_handle(impl_->multi, easy);
    impl_->transfers.emplace(easy, std::move(t));
    return HttpPending(call);
}

void HttpClient::poll() {
    if (impl_->transfers.empty()) return;
    int running = 0;
    curl_multi_perform(impl_->multi, &running);
    int left = 0;
    while (CURLMsg* m = curl_multi_info_read(impl_->multi, &left)) {
        if (m->msg != CURLMSG_DONE) continue;
        CURL* easy = m->easy_handle;
        auto it = impl_->transfers.find(easy);
        if (it != impl_->transfers.end()) {
            auto& t = *it->second;
            HttpReply& r = t.call->reply;
            if (m->data.result == CURLE_OK) {
                curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &r.status);
                r.body = std::move(t.body);
            } else {
                r.network_error = true;
                r.error = t.error[0] ? t.error : curl_easy_strerror(m->data.result);
            }
            t.call->done = true;
            impl_->transfers.erase(it);
        }
        curl_multi_remove_handle(impl_->multi, easy);
        curl_easy_cleanup(easy);
    }
}

void HttpClient::wait_io(int max_ms) {
    if (impl_->transfers.empty()) return;
    curl_multi_poll(impl_->multi, nullptr, 0, max_ms, nullptr);
}

std::size_t HttpClient::in_flight() const { return impl_->transfers.size(); }

}  // namespace engine
