// The service's request path for a keep-alive ("i_am_be"): open and decrypt the datagram, check the
// replay window, handle it, seal the reply, keep it for resends and history, hand it to the socket;
// against the bare OpenSSL work on the same datagram (base64, GCM open, GCM seal of the reply, base64)
// in the same run. Items per second are requests per second on one core.
// Run the release build: service_request_path_benchmark --benchmark_repetitions=5
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "net/aes256gcm.h"
#include "net/envelope.h"
#include "service/storage/secret_hash.h"
#include "service/tests/temp_dir.h"
#include "service/wire/hub.h"

namespace {

using namespace service;

class NullSink final : public DatagramSink {
public:
    void send(const Endpoint&, std::string_view d) override { bytes += d.size(); }
    std::size_t bytes = 0;
};

struct Setup {
    testing::TempDir dir;
    ManualClock clock;
    Config config;
    std::unique_ptr<Storage> storage;
    LimitLog limits{nullptr};
    NullSink sink;
    std::unique_ptr<Hub> hub;
    std::string sid = net::Aes256gcm::NewKey(18);
    net::Bytes key = net::Aes256gcm::NewKey1();
    Endpoint from = Endpoint::v4(0x7f000001, 40000);
    std::vector<std::string> requests;  // one per counter, so every one is new to the replay window
    std::size_t next = 0;               // kept across runs: a counter once taken is not new again
    std::string reply_plain;           // what the service answers, for the bare baseline

    Setup() {
        config.data_dir = dir.path();
        config.limits.datagrams_per_second = 4'000'000'000u;
        storage = Storage::open(dir.path());
        hub = std::make_unique<Hub>(config, clock, *storage, limits, [](std::string_view) {}, sink);
        add_core_handlers(*hub);
        const UserId u = storage->create_user({.name = "bench"}, 1);
        storage->add_device(u, hash_secret("s"), "", "", 1, 16);
        BootstrapRequest r{u, hash_secret("s"), hash_secret("t"), sid, key, "", "", 20, 1};
        auto b = storage->bootstrap(r);
        hub->adopt(b.session, b.replaced);
        for (std::int64_t cc = 1; cc <= 99999; ++cc) {
            const std::string text = "{\"cc\":" + std::to_string(cc) + R"(,"part":"i_am_be","t":1700000000000})";
            requests.push_back(net::Aes256gcm::encrypt(text, key, net::Aes256gcm::NewIv(), sid));
        }
        reply_plain = R"({"part":"i_am_be","counter":12345,"cc":12345})";
    }
};

Setup& setup() {
    static Setup s;
    return s;
}

// The floor: what any server must do for this datagram, with one cipher context whose key is
// set once and nonces drawn from the generator in bulk.
void BM_BareOpenSeal(benchmark::State& state) {
    Setup& s = setup();
    EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex2(ctx, cipher, nullptr, nullptr, 0, nullptr);
    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, 16, nullptr);
    EVP_CipherInit_ex2(ctx, nullptr, s.key.data(), nullptr, 0, nullptr);
    std::vector<unsigned char> buf(4096), plain(4096), sealed(4096);
    unsigned char nonces[1024];
    std::size_t nonce_at = sizeof nonces;
    std::string out;
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string& d = s.requests[i++ % s.requests.size()];
        unsigned char nonce[18], tag[18];
        EVP_DecodeBlock(nonce, reinterpret_cast<const unsigned char*>(d.data() + 24), 24);
        EVP_DecodeBlock(tag, reinterpret_cast<const unsigned char*>(d.data() + 48), 24);
        const int body_len = EVP_DecodeBlock(buf.data(), reinterpret_cast<const unsigned char*>(d.data() + 72),
                                             static_cast<int>(d.size() - 72));
        int pad = 0;
        for (std::size_t k = d.size(); k > 72 && d[k - 1] == '='; --k) ++pad;
        int len = 0, fin = 0;
        EVP_DecryptInit_ex2(ctx, nullptr, nullptr, nonce, nullptr);
        EVP_DecryptUpdate(ctx, plain.data(), &len, buf.data(), body_len - pad);
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16, tag);
        if (EVP_DecryptFinal_ex(ctx, plain.data() + len, &fin) != 1) state.SkipWithError("tag");
        benchmark::DoNotOptimize(plain.data());

        unsigned char iv[16], rtag[16];
        if (nonce_at + 16 > sizeof nonces) {
            RAND_bytes(nonces, sizeof nonces);
            nonce_at = 0;
        }
        std::memcpy(iv, nonces + nonce_at, 16);
        nonce_at += 16;
        EVP_EncryptInit_ex2(ctx, nullptr, nullptr, iv, nullptr);
        EVP_EncryptUpdate(ctx, sealed.data(), &len, reinterpret_cast<const unsigned char*>(s.reply_plain.data()),
                          static_cast<int>(s.reply_plain.size()));
        EVP_EncryptFinal_ex(ctx, sealed.data() + len, &fin);
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16, rtag);
        out.assign(24, 'S');
        unsigned char b64[4096];
        out.append(reinterpret_cast<char*>(b64), static_cast<std::size_t>(EVP_EncodeBlock(b64, iv, 16)));
        out.append(reinterpret_cast<char*>(b64), static_cast<std::size_t>(EVP_EncodeBlock(b64, rtag, 16)));
        out.append(reinterpret_cast<char*>(b64),
                   static_cast<std::size_t>(EVP_EncodeBlock(b64, sealed.data(), static_cast<int>(s.reply_plain.size()))));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    EVP_CIPHER_CTX_free(ctx);
    EVP_CIPHER_free(cipher);
}
BENCHMARK(BM_BareOpenSeal);

void BM_RequestPath(benchmark::State& state) {
    Setup& s = setup();
    const auto processed = s.hub->stats().processed;
    for (auto _ : state) s.hub->on_datagram(s.requests[s.next++ % s.requests.size()], s.from);
    if (s.hub->stats().processed - processed != static_cast<std::uint64_t>(state.iterations()))
        state.SkipWithError("not every request was processed");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_RequestPath);

// Prints the path's time over the baseline's after the usual report: medians when repetitions give
// them, else the single runs.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& r : runs) {
            auto& t = times_[r.run_name.function_name];
            if (r.aggregate_name == "median")
                t.median = r.GetAdjustedRealTime();
            else if (r.run_type == Run::RT_Iteration)
                t.single = r.GetAdjustedRealTime();
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto time = [&](const std::string& n) { return times_[n].median > 0 ? times_[n].median : times_[n].single; };
        const double bare = time("BM_BareOpenSeal"), path = time("BM_RequestPath");
        if (bare > 0 && path > 0)
            std::printf("request path / bare open+seal: %.2fx (%.0f requests per second per core)\n", path / bare,
                        1e9 / path);
    }

private:
    struct Times {
        double median = 0, single = 0;
    };
    std::map<std::string, Times> times_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
