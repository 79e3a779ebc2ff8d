#include "layout.h"

#include "messages.h"

namespace kestrelo {

bool get_rtl_of_language(App_Language lang) { return lang == App_Language::Persian || lang == App_Language::Farsi; }
bool get_rtl_of_language(int lang) { return get_rtl_of_language(static_cast<App_Language>(lang)); }

void rtl_set(std::initializer_list<ui::Text*> objs, bool rtl) {
    for (auto* t : objs) t->set_align(rtl ? ui::Align::right : ui::Align::left);
}

void rtl_set_not(std::initializer_list<ui::Text*> objs, bool rtl) {
    for (auto* t : objs) t->set_align(rtl ? ui::Align::left : ui::Align::right);
}

void rtl_tmp_set_offset(std::initializer_list<ui::Text*> captions, App_Language lang) {
    const double top = get_rtl_of_language(lang) ? 1 : 7;
    for (auto* t : captions) t->set_insets({1, 1, top, 1});
}

void rtl_tmp_set_offset_force_ltr(std::initializer_list<ui::Text*> captions) {
    for (auto* t : captions) t->set_insets({1, 1, 7, 1});
}

QString how_play_game(const QString& type, App_Language lang) {
    const QString B = messages::bazi_besoorat[lang];
    const QString S = messages::started[lang];
    const bool rtl = get_rtl_of_language(lang);
    auto join = [](std::initializer_list<QString> parts) {
        QString out;
        for (const auto& p : parts) out += (out.isEmpty() ? "" : " ") + p;
        return out;
    };
    if (type == "c") return rtl ? join({B, messages::chosen_partner[lang], S}) : join({B, messages::chosen_partner[lang]});
    if (type == "cr")
        return rtl ? join({B, messages::select_players[lang], messages::and_[lang], messages::tak_hakem_tak_sharik[lang], S})
                   : join({B, messages::selected_players[lang], messages::and_[lang], messages::tak_hakem_tak_sharik[lang]});
    if (type == "r") return rtl ? join({messages::game_play_random[lang], S}) : join({B, messages::game_play_random[lang]});
    if (type == "hr")
        return rtl ? join({B, messages::host_and_random_players[lang], S}) : join({B, messages::host_and_random_players[lang]});
    if (type == "cre")
        return rtl ? join({B, messages::tak_hakem_tak_sharik[lang], S}) : join({B, messages::tak_hakem_tak_sharik[lang]});
    return rtl ? join({type, S}) : B + " ";
}

}  // namespace kestrelo
