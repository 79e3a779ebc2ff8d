// Table streams: the building block the table features broadcast on.
#include "service/wire/hub.h"
#include "service/wire/seal.h"

namespace service {

// An empty result means the table cap is reached. The id and key are copies, so they outlive the
// stream's removal.
std::optional<Hub::TableKeys> Hub::create_table() {
    TableStream* t = tables_.create();
    if (!t) {
        limits_.hit(Limit::tables, config_.limits.max_tables);
        return std::nullopt;
    }
    return TableKeys{t->id, t->key};
}

bool Hub::add_member(std::string_view table, std::string_view sid) {
    TableStream* t = tables_.find(table);
    Session* s = sessions_.find(sid);
    if (!t || !s) return false;
    // The cap stops newcomers only: adding someone who is already a member of a full table still
    // succeeds.
    if (t->members.count(s->sid) == 0 && t->members.size() >= config_.limits.max_table_members) {
        limits_.hit(Limit::table_members, config_.limits.max_table_members);
        return false;
    }
    // Membership is held on both sides, the table's sids and the session's table ids;
    // remove_member and remove_table undo both.
    t->members.insert(s->sid);
    s->tables.insert(t->id);
    return true;
}

// Also works for a member whose session is not loaded: the table's side is cleared by sid, the
// session's side only when there is one.
bool Hub::remove_member(std::string_view table, std::string_view sid) {
    TableStream* t = tables_.find(table);
    if (!t) return false;
    const bool was = t->members.erase(std::string(sid)) > 0;
    if (Session* s = sessions_.find(sid)) s->tables.erase(t->id);
    return was;
}

// The stream is taken out first and held here, so its member list stays readable while the
// sessions forget it.
bool Hub::remove_table(std::string_view table) {
    auto t = tables_.remove(table);
    if (!t) return false;
    for (const auto& sid : t->members)
        if (Session* s = sessions_.find(sid)) s->tables.erase(t->id);
    return true;
}

std::int64_t Hub::broadcast(std::string_view table, net::OrderedJson fields) {
    TableStream* t = tables_.find(table);
    if (!t) return 0;
    const std::int64_t c = t->last_counter + 1;
    fields["counter"] = c;
    // The counter is only tried here. If sealing fails, last_counter stays, so the next message
    // takes the same number and members see no gap: after 4, a refused 5 leaves 5 for the next
    // one.
    auto datagrams = seal_message(net::dump_compact(fields), c, 0, t->key, t->id, kMaxUdpPayload, false);
    if (!datagrams) {
        limits_.hit(Limit::message_size, kMaxUdpPayload);
        return 0;
    }
    t->last_counter = c;
    auto m = std::make_shared<SentMessage>();
    m->counter = c;
    m->sent_ms = clock_.now_ms();
    m->datagrams = std::move(*datagrams);
    const auto e = t->history.add(m);
    if (e.by_bytes) limits_.hit(Limit::history, config_.limits.history_bytes);
    // A member without a loaded session or an address is passed over; the message is in the
    // history for a later gap request.
    for (const auto& sid : t->members) {
        Session* s = sessions_.find(sid);
        if (s && s->endpoint) send(*s->endpoint, m->datagrams.front());
    }
    return c;
}

// Every copy is sealed before the counter moves or a datagram goes out, so one copy that does not
// fit cancels the message for the whole table.
std::int64_t Hub::broadcast_each(std::string_view table,
                                const std::function<net::OrderedJson(UserId user)>& fields_for) {
    TableStream* t = tables_.find(table);
    if (!t) return 0;
    const std::int64_t c = t->last_counter + 1;
    const auto seal = [&](UserId user) {
        net::OrderedJson fields = fields_for(user);
        fields["counter"] = c;
        return seal_message(net::dump_compact(fields), c, 0, t->key, t->id, kMaxUdpPayload, false);
    };
    auto m = std::make_shared<SentMessage>();
    m->counter = c;
    auto others = seal(0);
    if (!others) {
        limits_.hit(Limit::message_size, kMaxUdpPayload);
        return 0;
    }
    m->datagrams = std::move(*others);
    std::vector<std::pair<Session*, UserId>> to;
    for (const auto& sid : t->members) {
        Session* s = sessions_.find(sid);
        if (!s) continue;
        // Two sessions of one user share a copy, sealed once.
        if (m->variants.count(s->user) == 0) {
            auto own = seal(s->user);
            if (!own) {
                limits_.hit(Limit::message_size, kMaxUdpPayload);
                return 0;
            }
            m->variants.emplace(s->user, std::move(*own));
        }
        to.emplace_back(s, s->user);
    }
    t->last_counter = c;
    const auto e = t->history.add(m);
    if (e.by_bytes) limits_.hit(Limit::history, config_.limits.history_bytes);
    for (const auto& [s, user] : to)
        if (s->endpoint) send(*s->endpoint, m->datagrams_for(user).front());
    return c;
}

// 0 stands for an unknown table as well as for one with nothing broadcast yet.
std::int64_t Hub::table_last_counter(std::string_view table) {
    TableStream* t = tables_.find(table);
    return t ? t->last_counter : 0;
}

bool Hub::is_member(std::string_view table, std::string_view sid) {
    TableStream* t = tables_.find(table);
    return t && t->members.count(std::string(sid)) > 0;
}

}  // namespace service
