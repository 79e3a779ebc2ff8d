/*
 * Plays seeded games between two bot policies and turns the outcomes into win rates with
 * confidence intervals and a printable table. run_match calls play_game twice for each deal, once
 * with each partnership under policy a, and folds the pair into one sample per deal. play_game
 * drives a GameEngine until it is over, sending each decision to the mover's policy and adding its
 * time to the Timing pair shared by the whole match. Randomness derives from the match seed and
 * the deal number alone, so a deal can be repeated exactly.
 */
#include "hokm/arena/arena.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "hokm/bot_today.h"
#include "hokm/game_engine.h"

namespace hokm::arena {

namespace {

// policy_from_name searches this list, so a policy left out of it cannot be chosen by name.
constexpr std::array<Policy, 4> kPolicies{Policy::today, Policy::easy, Policy::normal, Policy::strong};

// Derives a seed from a seed `a` and an index `b`. Unsigned arithmetic wraps, and each step can be
// undone (xor-shifts and odd multipliers), so for one `a` different values of `b` always give
// different results: no two deals of a match share a seed. The arguments are not interchangeable.
std::uint64_t mix(std::uint64_t a, std::uint64_t b) {
    std::uint64_t z = a * 0x9E3779B97F4A7C15ull + b + 0x632BE59BD9B4E019ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// decide_play handles today and strong before coming here, so only easy and normal reach this from
// there.
Strength strength_of(Policy p) {
    switch (p) {
        case Policy::easy: return Strength::easy;
        case Policy::normal: return Strength::normal;
        default: return Strength::strong;
    }
}

// Strength is not passed to bot_trump: easy, normal and strong choose trump by the same call and
// differ only in how they play cards.
int decide_trump(Policy p, const SeatView& v, bool sna, Shuffler& rng) {
    if (p == Policy::today) return today_trump(v.hand.cards(), sna, rng);
    return bot_trump(v.hand.cards(), sna);
}

// Strong takes the overload with config.search, which is how the match's search settings reach the
// bots; the other policies ignore them.
int decide_play(const MatchConfig& config, Policy p, const SeatView& v, Shuffler& rng) {
    if (p == Policy::today) return today_play(v, rng);
    if (p == Policy::strong) return bot_play(v, config.search, rng);
    return bot_play(v, strength_of(p), rng);
}

// Mean of per-deal scores with a normal 95 % interval.
Rate mean_rate(const std::vector<double>& x) {
    // Scores {1, 0.5} give a mean of 0.75 and ss = 0.125, so half = 1.96 * sqrt(0.125 / 1 / 2) =
    // 0.49. The bounds are not clamped to 0..1. A single score has no spread to measure and gets
    // an interval of zero width.
    const auto n = static_cast<double>(x.size());
    if (x.empty()) return {};
    double sum = 0;
    for (double v : x) sum += v;
    const double mean = sum / n;
    double ss = 0;
    for (double v : x) ss += (v - mean) * (v - mean);
    const double half = x.size() > 1 ? 1.96 * std::sqrt(ss / (n - 1) / n) : 0;
    return {mean, mean - half, mean + half};
}

// Ratio of hands won to hands played, its interval taken over deals (the hands of one deal are
// not independent of each other).
Rate ratio_rate(const std::vector<double>& won, const std::vector<double>& played) {
    // Both vectors hold one entry per deal in the same order. The spread is that of won - r *
    // played, each deal's distance from the overall ratio. With won {2, 1} and played {2, 2}, r =
    // 3 / 4, the distances are 0.5 and -0.5, ss = 0.5, and half = 1.96 * sqrt(0.5 / 2) / 2 = 0.49.
    const auto n = static_cast<double>(won.size());
    double a = 0, t = 0;
    for (std::size_t i = 0; i < won.size(); ++i) {
        a += won[i];
        t += played[i];
    }
    // Also covers empty input, and keeps both a / t and the division by mean_played from dividing
    // by zero.
    if (t == 0) return {};
    const double r = a / t;
    double ss = 0;
    for (std::size_t i = 0; i < won.size(); ++i) ss += (won[i] - r * played[i]) * (won[i] - r * played[i]);
    const double mean_played = t / n;
    const double half = won.size() > 1 ? 1.96 * std::sqrt(ss / (n * (n - 1))) / mean_played : 0;
    return {r, r - half, r + half};
}

}  // namespace

const char* policy_name(Policy p) {
    switch (p) {
        case Policy::today: return "today";
        case Policy::easy: return "easy";
        case Policy::normal: return "normal";
        case Policy::strong: return "strong";
    }
    return "";
}

std::optional<Policy> policy_from_name(std::string_view name) {
    for (Policy p : kPolicies)
        if (name == policy_name(p)) return p;
    return std::nullopt;
}

bool read_search_settings(std::string_view text, bot::SearchSettings& into) {
    // Everything is parsed into a copy, so a bad item late in the text leaves `into` untouched,
    // even when earlier items were good.
    bot::SearchSettings s = into;
    for (std::size_t at = 0; at < text.size();) {
        // Without a further comma the item runs to the end, and `at` then passes the size and ends
        // the loop. An empty item between two commas has no '=' and is refused.
        const std::size_t comma = std::min(text.find(',', at), text.size());
        const std::string item(text.substr(at, comma - at));
        at = comma + 1;
        const std::size_t eq = item.find('=');
        if (eq == std::string::npos) return false;
        const std::string key = item.substr(0, eq), value = item.substr(eq + 1);
        char* end = nullptr;
        const double v = std::strtod(value.c_str(), &end);
        // strtod stops at the first character it cannot use, so "3x" leaves *end at 'x'. An empty
        // value leaves nothing behind either, hence its own test.
        if (value.empty() || *end || v < 0 || v > 4096) return false;
        // For the settings that are counts: 4.5 truncates to 4, differs from v and is refused,
        // while 48 is stored.
        const auto whole = [&](int& field) {
            if (v != static_cast<int>(v)) return false;
            field = static_cast<int>(v);
            return true;
        };
        bool ok = true;
        if (key == "first") ok = whole(s.first_lead_worlds);
        else if (key == "early") ok = whole(s.early_lead_worlds);
        else if (key == "lead") ok = whole(s.lead_worlds);
        else if (key == "void") ok = whole(s.void_worlds);
        else if (key == "follow") ok = whole(s.follow_worlds);
        else if (key == "last") ok = whole(s.last_worlds);
        else if (key == "tries") ok = whole(s.tries) && s.tries >= 1;
        else if (key == "recheck") s.recheck = v;
        else if (key == "margin") s.margin = v;
        else if (key == "prune") s.prune = v;
        else if (key == "own") s.own_habits = v != 0;
        else if (key == "ending") ok = whole(s.ending_cards) && s.ending_cards <= kTricksPerHand;
        else ok = false;
        if (!ok) return false;
    }
    into = s;
    return true;
}

GameRecord play_game(const MatchConfig& config, int goal, int deal, int a_team, std::array<Timing, 2>& timing) {
    using clock = std::chrono::steady_clock;
    GameConfig g;
    g.rules = config.rules;
    // The format's goal replaces whatever dast_count the shared rules carry.
    g.rules.dast_count = goal;
    g.players = {"p0", "p1", "p2", "p3"};
    // Neither the goal nor a_team goes into the seed, so both plays of a deal start alike, and so
    // does the same deal number in every format.
    const std::uint64_t deal_seed = mix(config.seed, static_cast<std::uint64_t>(deal));
    g.seed = deal_seed;
    GameEngine e(g);
    // The cuts come from the deal, not from the players, so both plays of a deal see the same
    // cards as long as the same seat is hakem.
    Shuffler cuts(mix(deal_seed, 1));
    // One generator per seat, not per policy: with the same policy on both sides, swapping the
    // partnerships changes no choice.
    std::array<Shuffler, kSeats> rngs{Shuffler(mix(deal_seed, 10)), Shuffler(mix(deal_seed, 11)),
                                      Shuffler(mix(deal_seed, 12)), Shuffler(mix(deal_seed, 13))};
    while (!e.over()) {
        const int p = e.whose_move();
        const bool is_a = team_of(p) == a_team;
        const Policy policy = is_a ? config.a : config.b;
        Timing& t = timing[is_a ? 0 : 1];
        std::optional<Event> ev;
        // Cuts come from the shared generator whatever the policy, and are neither timed nor
        // counted as moves.
        if (e.phase() == Phase::cut) {
            ev = e.cut(p, bot_cut(cuts));
        } else {
            const SeatView v = e.seat_view(p);
            auto& rng = rngs[static_cast<std::size_t>(p)];
            // Only the decision is timed; building the seat view and applying the move stay
            // outside.
            const auto start = clock::now();
            const int choice = e.phase() == Phase::trump ? decide_trump(policy, v, g.rules.sna, rng) : decide_play(config, policy, v, rng);
            t.seconds += std::chrono::duration<double>(clock::now() - start).count();
            ++t.moves;
            ev = e.phase() == Phase::trump ? e.choose_trump(p, choice) : e.play(p, choice);
        }
        // The exception passes through run_match, so one refused move ends the whole match without
        // a result.
        if (!ev) throw std::logic_error(std::string("the engine refused a move by ") + policy_name(policy));
    }
    GameRecord r;
    // The loop has ended, so the game is over and its result is there to dereference.
    const GameEnd end = *e.result();
    r.winner = end.winner;
    r.hands = end.hands;
    r.kots = end.kots;
    r.hakem_kots = end.hakem_kots;
    // Hands taken are counted from the event log, one for each event that carries a hand end.
    for (const Event& ev : e.events())
        if (ev.hand_end) ++r.hands_won[static_cast<std::size_t>(ev.hand_end->score.winner)];
    return r;
}

MatchResult run_match(const MatchConfig& config) {
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    const std::clock_t cpu_start = std::clock();
    MatchResult m;
    for (int goal : config.formats) {
        FormatResult f;
        f.goal = goal;
        std::vector<double> game_score, hands_won, hands_played;
        for (int d = 0; d < config.deals; ++d) {
            double wins = 0, won = 0, played = 0;
            // The two plays of a deal share their cards and so are not independent; they are added
            // up and stored as one sample.
            for (int a_team = 0; a_team < 2; ++a_team) {
                const GameRecord r = play_game(config, goal, d, a_team, m.timing);
                const auto a = static_cast<std::size_t>(a_team), b = static_cast<std::size_t>(1 - a_team);
                wins += r.winner == a_team;
                won += r.hands_won[a];
                played += r.hands_won[0] + r.hands_won[1];
                // hakem_kots are added in here and also counted by themselves below, so the total
                // covers both kinds.
                f.kots[0] += r.kots[a] + r.hakem_kots[a];
                f.kots[1] += r.kots[b] + r.hakem_kots[b];
                f.hakem_kots[0] += r.hakem_kots[a];
                f.hakem_kots[1] += r.hakem_kots[b];
                ++f.games;
            }
            f.hands += static_cast<int>(played);
            // Two games per deal, so the score is 0, 0.5 or 1.
            game_score.push_back(wins / 2);
            hands_won.push_back(won);
            hands_played.push_back(played);
        }
        f.games_a = mean_rate(game_score);
        f.hands_a = ratio_rate(hands_won, hands_played);
        m.formats.push_back(f);
    }
    m.seconds = std::chrono::duration<double>(clock::now() - start).count();
    // On a busy machine the thread waits for a core now and then; count the decisions' time in
    // the share of the run the processor actually spent on it.
    const double cpu = static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
    // With 10 s elapsed and 8 s of processor time, the decision times shrink to 0.8 of what was
    // measured. The last condition keeps the factor below 1, since std::clock counts the whole
    // process and can exceed elapsed time when several threads run.
    if (m.seconds > 0 && cpu > 0 && cpu < m.seconds)
        for (Timing& t : m.timing) t.seconds *= cpu / m.seconds;
    return m;
}

std::string report(const MatchConfig& config, const MatchResult& result) {
    const std::string a = policy_name(config.a), b = policy_name(config.b);
    std::string out;
    char line[512];
    std::snprintf(line, sizeof line, "%s against %s: %d deals, each played twice with the partnerships swapped (seed %llu%s)\n\n",
                  a.c_str(), b.c_str(), config.deals, static_cast<unsigned long long>(config.seed),
                  config.rules.sna ? ", no-trump modes allowed" : "");
    out += line;
    std::snprintf(line, sizeof line, "| %-11s | %6s | %-26s | %6s | %-26s | %-15s | %-15s |\n", "game", "games",
                  ("games won by " + a).c_str(), "hands", ("hands won by " + a).c_str(), ("kots " + a + "/" + b).c_str(),
                  "of them hakem");
    out += line;
    // The dashes span each column's width plus its two spaces, 13 for the 11-character first
    // column; a change to a width above must be repeated here and in the row format below.
    out += "|-------------|-------:|----------------------------|-------:|----------------------------|-----------------|-----------------|\n";
    for (const FormatResult& f : result.formats) {
        const auto pct = [](const Rate& r) {
            char s[64];
            std::snprintf(s, sizeof s, "%.1f %% [%.1f, %.1f]", r.value * 100, r.low * 100, r.high * 100);
            return std::string(s);
        };
        const std::string name = f.goal == 1 ? "one hand" : std::to_string(f.goal) + " hands";
        std::snprintf(line, sizeof line, "| %-11s | %6d | %-26s | %6d | %-26s | %-15s | %-15s |\n", name.c_str(), f.games,
                      pct(f.games_a).c_str(), f.hands, pct(f.hands_a).c_str(),
                      (std::to_string(f.kots[0]) + " / " + std::to_string(f.kots[1])).c_str(),
                      (std::to_string(f.hakem_kots[0]) + " / " + std::to_string(f.hakem_kots[1])).c_str());
        out += line;
    }
    std::snprintf(line, sizeof line, "\ntime per move (trump choices and cards, on one core): %s %.2f µs (%lld moves), %s %.2f µs (%lld moves)\n",
                  a.c_str(), result.timing[0].micros_per_move(), static_cast<long long>(result.timing[0].moves), b.c_str(),
                  result.timing[1].micros_per_move(), static_cast<long long>(result.timing[1].moves));
    out += line;
    int games = 0;
    for (const FormatResult& f : result.formats) games += f.games;
    std::snprintf(line, sizeof line, "%d games in %.1f s\n", games, result.seconds);
    out += line;
    return out;
}

}  // namespace hokm::arena
