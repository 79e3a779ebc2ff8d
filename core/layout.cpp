/*
 * Applies the reading direction of the interface language to texts, toggles and drop-downs, and
 * builds the line that tells how a hand was started. The widget functions change the objects they
 * are given and keep nothing themselves, so they have to be called again after a language change.
 * The pointers are used without a null check.
 */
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
    // The third inset is the top one, so captions in Persian or Farsi get 1 there and the others
    // 7.
    const double top = get_rtl_of_language(lang) ? 1 : 7;
    for (auto* t : captions) t->set_insets({1, 1, top, 1});
}

void rtl_tmp_set_offset_force_ltr(std::initializer_list<ui::Text*> captions) {
    for (auto* t : captions) t->set_insets({1, 1, 7, 1});
}

void rtl_Toggle_set(std::initializer_list<ui::Toggle*> tgls, bool rtl) {
    for (auto* t : tgls) {
        // The offset points inwards from the anchored edge, hence -10 at the right and 10 at the
        // left.
        if (rtl)
            t->set_box(ui::Anchor::middle_right, {-10, 1});
        else
            t->set_box(ui::Anchor::middle_left, {10, 1});
        t->label()->set_align(rtl ? ui::Align::right : ui::Align::left);
    }
}

void drpdown_rtl_set(ui::Dropdown* drp, const QStringList& data, App_Language app_la, int index) {
    const bool rtl = get_rtl_of_language(app_la);
    drp->clear_options();
    drp->caption()->set_align(rtl ? ui::Align::right : ui::Align::left);
    // The wide inset of 30 swaps sides together with the arrow, which is placed opposite the check
    // mark below.
    drp->caption()->set_insets(rtl ? ui::Insets{30, 10, 7, 6} : ui::Insets{10, 30, 7, 6});
    drp->item_label()->set_align(rtl ? ui::Align::right : ui::Align::left);
    drp->check_anchor = rtl ? ui::Anchor::middle_right : ui::Anchor::middle_left;
    drp->check_position = rtl ? QPointF(-15, 0) : QPointF(15, 0);
    drp->arrow_anchor = rtl ? ui::Anchor::middle_left : ui::Anchor::middle_right;
    drp->arrow_position = rtl ? QPointF(15, 0) : QPointF(-15, 0);
    // The anchors and positions above are plain assignments, so the drop-down is told about them
    // here in one go.
    drp->layout_changed();
    for (const auto& d : data) drp->add_option(d);
    // Going through -1 makes the next call a real change even when the same index was selected
    // before, which refreshes the caption in the new language. The options must already be filled
    // in.
    drp->set_value(-1);
    drp->set_value(index);
}

QString how_play_game(const QString& type, App_Language lang) {
    const QString B = messages::bazi_besoorat[lang];
    const QString S = messages::started[lang];
    const bool rtl = get_rtl_of_language(lang);
    auto join = [](std::initializer_list<QString> parts) {
        QString out;
        // The blank goes in front of every part except the first, so the line has no leading or
        // trailing space.
        for (const auto& p : parts) out += (out.isEmpty() ? "" : " ") + p;
        return out;
    };
    // Right-to-left sentences end with the "started" word, which the left-to-right ones leave out.
    // For "hr", English joins two parts and Persian three.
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
