// The hub's timed work, run against the service clock.
#include <exception>
#include <string>

#include "service/wire/hub.h"

namespace service {

// Picks the live sessions whose highest counter or last activity differs from the marks of their
// last save, and moves those marks at once, before anything is written. A caller must therefore
// get the list to storage or keep it: the next call leaves these sessions out unless they change
// again or `all` is set.
std::vector<SessionState> Hub::dirty_states(bool all) {
    std::vector<SessionState> dirty;
    sessions_.for_each([&](Session& s) {
        if (all || s.window.high() != s.saved_cc_high || s.last_seen_ms != s.saved_seen_ms) {
            dirty.push_back({s.sid, s.window.high(), s.last_seen_ms});
            s.saved_cc_high = s.window.high();
            s.saved_seen_ms = s.last_seen_ms;
        }
    });
    return dirty;
}

void Hub::save_sessions(bool all) {
    auto dirty = dirty_states(all);
    // States parked by a deferred save go in front, so a session present in both lists comes with
    // its older state first.
    if (!unsaved_.empty()) dirty.insert(dirty.begin(), unsaved_.begin(), unsaved_.end());
    unsaved_.clear();
    storage_.save_session_states(dirty);
}

void Hub::housekeeping() {
    const std::int64_t now = clock_.now_ms();
    for (const auto& ticker : tickers_) {
        try {
            ticker(now);
        } catch (const std::exception& e) {
            // A storage failure costs this round of the feature's timers; the next one tries again.
            log_(std::string("timer failed: ") + e.what());
        }
    }
    // The tickers above run on every call; the rest runs at most once a second. Each due time is
    // set from `now`, so a long pause brings one run, not several to catch up.
    if (now < next_tick_ms_) return;
    next_tick_ms_ = now + 1000;
    const auto& l = config_.limits;
    sessions_.for_each([&](Session& s) {
        // Going idle empties the resend stores once and leaves the replay window alone. The
        // trimmed mark sends later passes to the other branch, where an old handshake reply goes
        // too.
        if (!s.trimmed && now - s.last_seen_ms > l.session_idle_ms) {
            s.replies.clear();
            s.history.clear();
            s.trimmed = true;
        } else {
            s.replies.trim(now);
            s.history.trim(now);
            if (s.handshake_reply && s.handshake_reply->sent_ms + resend_keep_ms_ < now) s.handshake_reply.reset();
        }
    });
    tables_.for_each([&](TableStream& t) { t.history.trim(now); });
    if (now >= next_save_ms_) {
        next_save_ms_ = now + kSaveEveryMs;
        if (defer_saves_) {
            auto dirty = dirty_states();
            unsaved_.insert(unsaved_.end(), dirty.begin(), dirty.end());
        } else {
            save_sessions();
        }
    }
    if (now >= next_expiry_ms_) {
        next_expiry_ms_ = now + kExpiryEveryMs;
        // Collected first and removed afterwards, so the table does not change while it is being
        // walked.
        std::vector<std::string> expired;
        sessions_.for_each([&](Session& s) {
            if (now - s.last_seen_ms > l.session_ttl_ms) expired.push_back(s.sid);
        });
        for (const auto& sid : expired)
            if (auto s = sessions_.remove(sid)) forget(std::move(s), false);
        const int n = storage_.delete_idle_sessions(now - l.session_ttl_ms);
        if (n > 0) log_("expired " + std::to_string(n) + " sessions unused for " +
                        std::to_string(l.session_ttl_ms / 86'400'000) + " days");
    }
    if (now >= next_drop_log_ms_) {
        next_drop_log_ms_ = now + kDropLogEveryMs;
        log_drops();
    }
}

// The counters are running totals, so the summary takes differences: 12 rate drops now and 5 at
// the last summary give 7. dropped_handshaking stays out of the total.
void Hub::log_drops() {
    const HubStats& a = stats_;
    const HubStats& b = stats_logged_;
    const auto d = [](std::uint64_t x, std::uint64_t y) { return x - y; };
    const std::uint64_t total = d(a.dropped_rate, b.dropped_rate) + d(a.dropped_size, b.dropped_size) +
                                d(a.dropped_stream, b.dropped_stream) + d(a.dropped_envelope, b.dropped_envelope) +
                                d(a.dropped_request, b.dropped_request) + d(a.dropped_replay, b.dropped_replay);
    if (total > 0) {
        log_("dropped " + std::to_string(total) + " datagrams in the last minute: rate " +
             std::to_string(d(a.dropped_rate, b.dropped_rate)) + ", size " + std::to_string(d(a.dropped_size, b.dropped_size)) +
             ", unknown stream " + std::to_string(d(a.dropped_stream, b.dropped_stream)) + ", envelope " +
             std::to_string(d(a.dropped_envelope, b.dropped_envelope)) + ", not a request " +
             std::to_string(d(a.dropped_request, b.dropped_request)) + ", replay " +
             std::to_string(d(a.dropped_replay, b.dropped_replay)));
    }
    stats_logged_ = stats_;
}

}  // namespace service
