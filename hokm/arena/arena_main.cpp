// hokm-arena: plays two bot policies against each other in the duplicate format and prints the
// table of results.
//
//   hokm-arena [--deals N] [--seed S] [--hands 1,7] [--sna] [--search K=V,...] A B
//
// A and B are policies: today, easy, normal, strong.

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "hokm/arena/arena.h"

namespace {

// Returns the exit status for bad arguments, so main can write `return usage()`; a match that
// fails exits with 1 instead.
int usage() {
    std::fprintf(stderr,
                 "usage: hokm-arena [--deals N] [--seed S] [--hands 1,7] [--sna] [--search K=V,...] A B\n"
                 "  A, B: today, easy, normal or strong\n"
                 "  --deals N   seeded deals, each played twice with the partnerships swapped (1000)\n"
                 "  --seed S    first seed (1)\n"
                 "  --hands L   hands to win a game, one match per entry (1,7)\n"
                 "  --sna       allow the no-trump modes\n"
                 "  --search S  the strong bots' search, e.g. lead=48,recheck=1 (keys: first, early, lead,\n"
                 "              void, follow, last: deals per kind of decision; recheck, tries, margin, prune;\n"
                 "              own=0 plays the own side out by the first policy; ending=N: with N cards\n"
                 "              or fewer the own side plays each deal out knowing it)\n");
    return 2;
}

// Accepts only a complete decimal number within lo..hi and leaves `out` alone otherwise. strtoll
// clamps a number too large to the limits of long long, which lie outside the ranges main passes,
// so overflow is refused by the same comparison.
bool read_int(const char* text, long long lo, long long hi, long long& out) {
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    if (!end || *end || end == text || v < lo || v > hi) return false;
    out = v;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    hokm::arena::MatchConfig config;
    // Set before the options are read, so that --sna can switch on its one flag over these rules.
    config.rules = hokm::quick_play_rules({});
    std::vector<std::string_view> names;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        long long v = 0;
        // An option that needs a value but comes last fails this test and the similar ones below,
        // and since it starts with '-' it ends in usage().
        if (arg == "--deals" && i + 1 < argc) {
            if (!read_int(argv[++i], 1, 10'000'000, v)) return usage();
            config.deals = static_cast<int>(v);
        } else if (arg == "--seed" && i + 1 < argc) {
            if (!read_int(argv[++i], 0, 1LL << 62, v)) return usage();
            config.seed = static_cast<std::uint64_t>(v);
        } else if (arg == "--hands" && i + 1 < argc) {
            // The list replaces the default formats, and a second --hands replaces the first.
            config.formats.clear();
            std::string list = argv[++i];
            // The loop runs while `at` <= size so that an empty last entry is still seen: "1,"
            // reaches at = 2 = size, reads "" and is refused. "1,7" gives 1, then 7, and stops at
            // at = 4.
            for (std::size_t at = 0; at <= list.size();) {
                const std::size_t comma = std::min(list.find(',', at), list.size());
                if (!read_int(list.substr(at, comma - at).c_str(), 1, 7, v)) return usage();
                config.formats.push_back(static_cast<int>(v));
                at = comma + 1;
            }
        } else if (arg == "--search" && i + 1 < argc) {
            // Repeated --search options add up, each changing only the keys it names.
            if (!hokm::arena::read_search_settings(argv[++i], config.search)) return usage();
        } else if (arg == "--sna") {
            config.rules.sna = true;
        } else if (!arg.empty() && arg[0] != '-') {
            // The views point into argv, which lasts as long as main. Policies may stand before,
            // between or after the options.
            names.push_back(arg);
        } else {
            return usage();
        }
    }
    if (names.size() != 2) return usage();
    const auto a = hokm::arena::policy_from_name(names[0]);
    const auto b = hokm::arena::policy_from_name(names[1]);
    if (!a || !b) return usage();
    config.a = *a;
    config.b = *b;
    try {
        // The table is written only after the whole match has finished, so a failed run leaves
        // standard output empty.
        const hokm::arena::MatchResult r = hokm::arena::run_match(config);
        std::fputs(hokm::arena::report(config, r).c_str(), stdout);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "hokm-arena: %s\n", e.what());
        return 1;
    }
    return 0;
}
