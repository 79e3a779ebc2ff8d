#pragma once

// Cards as they cross the wire: code = suit × 15 + rank, rank 2..14 with 14 the ace. Codes are
// natural (the rank printed on the card) or ordering (the rank that wins tricks under the trump
// value `hokm`); every function here takes and returns natural codes unless its name says otherwise.

namespace hokm {

inline constexpr int kSuits = 4;
inline constexpr int kRanksPerSuit = 13;
inline constexpr int kDeckSize = 52;
inline constexpr int kCodeStride = 15;

inline constexpr int kLowRank = 2;
inline constexpr int kJack = 11;
inline constexpr int kQueen = 12;
inline constexpr int kKing = 13;
inline constexpr int kAce = 14;

inline constexpr int kNoSuit = -1;

// Trump value `hokm`: 0..3 a trump suit, or one of the no-trump modes; 4 and 5 are never chosen.
inline constexpr int kHokmNotChosen = -1;
inline constexpr int kSaras = 6;     // no trump, ace high
inline constexpr int kNaras = 7;     // no trump, 2 high, ace low
inline constexpr int kTaknaras = 8;  // no trump, ace high, then 2, 3, ..., king low

constexpr bool is_trump_suit(int hokm) { return hokm >= 0 && hokm < kSuits; }
constexpr bool is_no_trump_mode(int hokm) { return hokm >= kSaras && hokm <= kTaknaras; }
// A value the hakem may choose (the trump panel ignores 4 and 5).
constexpr bool is_valid_hokm(int hokm) { return is_trump_suit(hokm) || is_no_trump_mode(hokm); }

constexpr int card_code(int suit, int rank) { return suit * kCodeStride + rank; }
constexpr int suit_of(int code) { return code / kCodeStride; }
constexpr int rank_of(int code) { return code % kCodeStride; }
// Codes 2..14, 17..29, 32..44, 47..59.
constexpr bool is_valid_code(int code) {
    return code >= 0 && suit_of(code) < kSuits && rank_of(code) >= kLowRank && rank_of(code) <= kAce;
}

// Natural rank to ordering rank. Each mapping is its own inverse, so natural_rank is the same
// formula. Ranks outside 2..14 pass through so that a bad code stays recognisably bad.
constexpr int ordering_rank(int rank, int hokm) {
    if (rank < kLowRank || rank > kAce) return rank;
    if (hokm == kNaras) return 16 - rank;
    if (hokm == kTaknaras) return rank == kAce ? kAce : 15 - rank;
    return rank;  // trump suits, Saras, and not chosen yet
}
constexpr int natural_rank(int ordering, int hokm) { return ordering_rank(ordering, hokm); }

constexpr int ordering_code(int natural_code, int hokm) {
    return card_code(suit_of(natural_code), ordering_rank(rank_of(natural_code), hokm));
}
constexpr int natural_code(int ordering_code, int hokm) {
    return card_code(suit_of(ordering_code), natural_rank(rank_of(ordering_code), hokm));
}

// Face picture "images/<index>": within a suit the ace first, then 2 to king.
constexpr int face_index(int natural_code) {
    return suit_of(natural_code) * kRanksPerSuit + (rank_of(natural_code) - 1) % kRanksPerSuit;
}
constexpr int face_code(int face) {
    const int r = face % kRanksPerSuit;
    return card_code(face / kRanksPerSuit, r == 0 ? kAce : r + 1);
}

// Which scale each carrier of cards uses.
enum class Scale { natural, ordering };
enum class Carrier {
    play_cards,      // `play.cards`: the deck order of the ace deal
    deal_5ta,        // `_5ta.cards`: the hakem's first five
    deal_get_cards,  // `get_Cards.cards`: a player's whole hand
    card_played,     // `card_game_j.card`: a card played, inbound
    card_request,    // the `card` request's `card`
    snapshot_zamin,  // snapshot `c_zamin`: cards of the current trick
    snapshot_hand,   // snapshot `c_0` .. `c_3`: ranks only, per suit
};

constexpr Scale scale_of(Carrier c) {
    switch (c) {
        case Carrier::play_cards:
        case Carrier::deal_5ta:
        case Carrier::deal_get_cards: return Scale::natural;
        case Carrier::card_played:
        case Carrier::card_request:
        case Carrier::snapshot_zamin:
        case Carrier::snapshot_hand: return Scale::ordering;
    }
    return Scale::natural;
}

// The code a carrier holds for a natural code (for snapshot_hand, its rank_of is what travels).
constexpr int to_wire(int natural, int hokm, Carrier c) {
    return scale_of(c) == Scale::ordering ? ordering_code(natural, hokm) : natural;
}
constexpr int from_wire(int wire, int hokm, Carrier c) {
    return scale_of(c) == Scale::ordering ? natural_code(wire, hokm) : wire;
}

}  // namespace hokm
