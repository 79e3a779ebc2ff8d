#pragma once

// Names of the stored preferences; every feature uses this one table.
namespace kestrelo::pref {

inline constexpr auto key = "key";            // kept in the secret store, never in the preference file
inline constexpr auto key2 = "key2";          // kept in the secret store, never in the preference file
inline constexpr auto device_id = "device";   // kept in the secret store
inline constexpr auto u_id = "u_id";
inline constexpr auto language = "language";
inline constexpr auto adkey = "adkey";
inline constexpr auto guest = "guest";
inline constexpr auto thume = "thume";
inline constexpr auto g_count = "g_count";
inline constexpr auto t_get = "t_get";
inline constexpr auto signup_date = "signup_date";
inline constexpr auto ad_ttl = "ad_ttl";
inline constexpr auto user_counter = "user_counter";
inline constexpr auto table_reqs_join = "table_reqs_join";
inline constexpr auto th_t_i_s_t = "th_t_i_s_t";
inline constexpr auto audio_bg_index = "audio_bg_";
inline constexpr auto audio_bg = "audio_bg";
inline constexpr auto audio_fx = "audio_fx";
// The finished leagues' list last fetched: its number, text, my places with it, the prize lists,
// and whether each period's prize was claimed ("a_get" and the period, 1 once answered).
inline constexpr auto cdnpindex = "cdnpindex";
inline constexpr auto rankpcont = "rankpcont";
inline constexpr auto rankprs = "rankprs";
inline constexpr auto a_day = "a_day";
inline constexpr auto a_week = "a_week";
inline constexpr auto a_month = "a_month";
inline constexpr auto a_get = "a_get";

}  // namespace kestrelo::pref
