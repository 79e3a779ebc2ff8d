// A game driven by any sequence of actions: nothing crashes, a refused action changes nothing, and
// the game's invariants hold after every step.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

#include "hokm/game_engine.h"

namespace {

// Uses abort rather than assert, so a broken rule still stops the run when NDEBUG is defined.
void check(bool ok) {
    if (!ok) std::abort();
}

// Everything an action can change, without the allocations of a full snapshot.
struct Fingerprint {
    hokm::Phase phase;
    int move, hakem, hokm, card_counter, hand_number;
    hokm::TeamCounts tricks, hands;
    std::array<int, 4> held;
    std::size_t events, deck;
    // The defaulted comparison covers each member, so a field added here joins the refused-action
    // check without further code.
    bool operator==(const Fingerprint&) const = default;
};

Fingerprint fingerprint(const hokm::GameEngine& e) {
    // The braces fill the members in declaration order, with {} holding the place of held until
    // the loop below.
    Fingerprint f{e.phase(), e.whose_move(), e.hakem(), e.hokm(), e.card_counter(), e.hand_number(),
                  e.tricks(), e.score().hands, {}, e.events().size(), e.deck().size()};
    for (int p = 0; p < 4; ++p) f.held[static_cast<std::size_t>(p)] = e.hand(p).size();
    return f;
}

void check_invariants(const hokm::GameEngine& e, bool full) {
    using hokm::Phase;
    check(e.tricks()[0] <= 7 && e.tricks()[1] <= 7);
    check(e.over() == e.result().has_value());
    if (e.over()) {
        check(e.whose_move() == hokm::kNoSeat);
        const auto r = *e.result();
        // A game ended by request has winner -1, which must not be used as an index.
        if (!r.by_request) check(r.hands[static_cast<std::size_t>(r.winner)] >= e.goal());
        return;
    }
    check(e.whose_move() >= 0 && e.whose_move() < 4);
    if (e.phase() == Phase::play) {
        int held = 0;
        for (int p = 0; p < 4; ++p) held += e.hand(p).size();
        // card_counter numbers the next play, so one less has been played: after 5 cards the
        // counter is 6, and 47 + 6 - 1 = 52.
        check(held + e.card_counter() - 1 == 52);
    } else {
        check(e.phase() == Phase::cut ? e.deck().empty() : e.deck().size() == 52);
    }
    if (!full) return;
    const hokm::GameSnapshot s = e.snapshot();
    if (e.phase() == Phase::play) {
        check(!e.legal(e.whose_move()).empty());
        // A finished trick clears the table: with the counter at 7, six cards were played and 6 %
        // 4 = 2 lie on it.
        check(static_cast<int>(s.zamin.size()) == (e.card_counter() - 1) % 4);
        check(s.status == e.card_counter());
    } else {
        check(s.status == (e.phase() == Phase::cut ? hokm::kStatusCutPending : hokm::kStatusTrumpPending));
        check(e.phase() == Phase::cut ? e.first_five().empty() : e.first_five().size() == 5);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 9) return 0;
    hokm::GameConfig cfg;
    // The first byte ends up highest; the shift binds tighter than the |.
    for (int i = 0; i < 8; ++i) cfg.seed = cfg.seed << 8 | data[i];
    const int flags = data[8];
    cfg.rules.dast_count = 1 + flags % 7;
    cfg.rules.r = flags & 8;
    cfg.rules.sna = flags & 16;
    cfg.rules.koot_d6 = flags & 32;
    cfg.rules._6655 = flags & 64;
    cfg.players = {"p0", "p1", "p2", "p3"};
    hokm::GameEngine e(cfg);
    check_invariants(e, true);

    // Two or three hands: enough to reach every phase and a short game's end (long games are the
    // bot-game tests' work), and quick enough for the smoke run.
    const std::size_t end = std::min<std::size_t>(size, 9 + 3 * 100);
    // An incomplete triple at the end is ignored; the bound allows at most 100 actions.
    for (std::size_t i = 9; i + 2 < end; i += 3) {
        const int op = data[i] % 8;
        const int pos = data[i + 1] % 6 - 1;  // -1..4
        const int v = data[i + 2] - 2;        // -2..253
        const Fingerprint before = fingerprint(e);
        const std::size_t events = e.events().size();
        std::optional<hokm::Event> ev;
        switch (op) {
            case 0: ev = e.cut(pos, v); break;
            // The remainder keeps its sign, so this gives -2..11: real suits, no-trump modes and
            // values to refuse.
            case 1: ev = e.choose_trump(pos, v % 12); break;
            case 2: ev = e.play(pos, v); break;
            case 3: ev = e.play_ordering(pos, v); break;
            case 4: ev = e.time_out(); break;
            case 5:
            case 6: {
                // A legal move by the seat to move, so inputs get deep into games.
                const int p = e.whose_move();
                const auto ok = e.legal(p);
                // v + 2 is the raw byte again and cannot be negative: byte 17 with 5 legal cards
                // takes index 2.
                if (!ok.empty()) ev = e.play(p, ok[static_cast<std::size_t>(v + 2) % ok.size()]);
                else if (e.phase() == hokm::Phase::cut) ev = e.cut(p, (v + 2) % 52);
                else if (e.phase() == hokm::Phase::trump) ev = e.choose_trump(p, (v + 2) % 4);
                break;
            }
            case 7:
                // Only byte 255 gives 253, which keeps early endings rare.
                if (v == 253) ev = e.end_by_request();
                break;
        }
        if (ev) {
            check(e.events().size() == events + 1);
            check(e.events().back() == *ev);
        } else {
            check(e.events().size() == events);
            check(fingerprint(e) == before);
        }
        // i starts at 9 and steps by 3, so the costlier snapshot checks run on the first action
        // and every sixteenth after it.
        check_invariants(e, i % 48 == 9 || e.over());
    }
    return 0;
}
