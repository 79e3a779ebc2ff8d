// The bootstrap on any form ("name=value" pairs separated by "&", not URL-decoded: the HTTPS server
// has done that). A real user and device exist, so valid-looking forms reach the storage.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "service/accounts/appup.h"
#include "service/storage/secret_hash.h"
#include "service/tests/temp_dir.h"

namespace {

using namespace service;

// LLVMFuzzerTestOneInput keeps one World in a static, so what one form changes in the storage is
// still there for the next. `dir` is declared before `storage` and so is destroyed after it.
struct World {
    testing::TempDir dir;
    ManualClock clock;
    Config config;
    std::unique_ptr<Storage> storage;
    LogFn log = [](std::string_view) {};

    World() {
        config.data_dir = dir.path();
        storage = Storage::open(dir.path());
        const UserId u = storage->create_user({.name = "fuzz"}, 1);
        storage->add_device(u, hash_secret("c2VjcmV0c2VjcmV0c2VjcmV0"), "", "", 1, 16);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static World w;
    const std::string text(reinterpret_cast<const char*>(data), size);
    FormFields form;
    // The bound is inclusive, so empty input still gives one pair with an empty name and value,
    // and "a=1&" gives ("a", "1") and then ("", "").
    for (std::size_t start = 0; start <= text.size();) {
        auto amp = text.find('&', start);
        if (amp == std::string::npos) amp = text.size();
        const std::string pair = text.substr(start, amp - start);
        const auto eq = pair.find('=');
        // Only the first "=" splits: "a=b=c" becomes ("a", "b=c"). Without one, `eq` is npos and
        // the whole pair is the name.
        form.emplace_back(pair.substr(0, eq), eq == std::string::npos ? "" : pair.substr(eq + 1));
        start = amp + 1;
    }
    bool adopted = false;
    AppupContext ctx{*w.storage, w.config, w.clock, w.log, "127.0.0.1", 7444,
                     [&](const SessionRow&, const std::vector<std::string>&) { adopted = true; }};
    const HttpReply r = appup(form, ctx);
    // A reply with `res` 0 and the adopt callback must come together; either one alone stops the
    // run.
    if ((r.body.res == 0) != adopted) __builtin_trap();
    if (r.status != 200 && r.status != 400 && r.status != 500) __builtin_trap();
    return 0;
}
