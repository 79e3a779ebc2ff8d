/*
 * Turns a profile answer into the texts of the account panel and sends its buttons on to the name
 * change, the password change or the sign-up. show() checks the two number lists before it draws,
 * and a failed check leaves the panel as it was. The info line and the second button both follow
 * manager->i_am_guest. The rename price lives in its label: show_rename_price() writes it and the
 * edit button reads it back. init() has to come first, because drawing and button handlers use
 * manager directly.
 */
#include "account.h"

#include "change_pass.h"
#include "core/formats.h"
#include "core/layout.h"
#include "core/message_box.h"
#include "core/mysocket.h"
#include "core/preference_keys.h"
#include "edit_user_name.h"
#include "engine/log.h"
#include "ranking/ranking_lists.h"
#include "signup.h"

namespace kestrelo {

namespace {
// The title and value lists go to QML as constant properties, so their objects are made once, in
// the constructor, and later changed in place rather than replaced.
template <std::size_t N>
void make_all(std::array<std::unique_ptr<ui::Text>, N>& a) {
    for (auto& t : a) t = std::make_unique<ui::Text>();
}
}  // namespace

Account::Account(QObject* parent) : AccountForm("pnl_account", QUrl("qrc:/Kestrelo/Accounts/AccountView.qml"), parent) {
    make_all(titles_);
    make_all(standing_);
    make_all(current_);
    make_all(previous_);
    make_all(glories_);
    connect(&btn_ok_, &ui::Button::clicked, this, &Account::btn_ok_onclick);
    connect(&btn_edit_name_, &ui::Button::clicked, this, &Account::btn_edit_name_onclick);
    connect(&btn_second_, &ui::Button::clicked, this, &Account::btn_second_onclick);
}

void Account::init(mysocket* m, Edit_user_name* edit, change_Pass* pass, signUp* signup) {
    init_form(m);
    edit_ = edit;
    pass_ = pass;
    signup_ = signup;
    edit_->init(m);
    pass_->init(m);
}

bool Account::right_to_left() const { return manager && manager->App_RightToLeft; }
QString Account::cup_gold() const { return manager ? manager->spr_cup_1 : QString(); }
QString Account::cup_silver() const { return manager ? manager->spr_cup_2 : QString(); }
QString Account::cup_bronze() const { return manager ? manager->spr_cup_3 : QString(); }
QString Account::digits(std::int64_t n) const { return manager->num2lang(static_cast<qint64>(n)); }

void Account::set_rtl() {
    const App_Language lang = manager->app_language;
    const bool rtl = manager->App_RightToLeft;
    // The order must match enum Title, because i picks both the key and the text object: entry 8,
    // current_league, lands in titles_[t_current]. With too few entries the rest would be null
    // pointers, dereferenced below.
    const Text* keys[kTitles] = {&messages::coin_Big,        &messages::level,          &messages::win,
                                 &messages::kot,             &messages::hakem_kot,      &messages::overall_ranking,
                                 &messages::rank,            &messages::score_,         &messages::current_league,
                                 &messages::previous_league, &messages::daily,          &messages::weekly,
                                 &messages::monthly,         &messages::glories,        &messages::daily_league,
                                 &messages::weekly_league,   &messages::monthly_league};
    for (std::size_t i = 0; i < kTitles; ++i) {
        titles_[i]->set_text((*keys[i])[lang]);
        titles_[i]->set_rtl(rtl);
        titles_[i]->set_align(rtl ? ui::Align::right : ui::Align::left);
    }
    // Values are numbers and names: left to right whatever the language.
    btn_ok_.caption()->set_text(messages::basheh[lang]);
    txt_info_.set_rtl(rtl);
    txt_info_.set_align(ui::Align::center);
    rtl_tmp_set_offset({btn_ok_.caption(), btn_edit_name_.caption(), btn_second_.caption()}, lang);
    // Noted so that language_changed() answers false until the language moves on, which lets
    // show() skip this layout.
    app_language = lang;
}

void Account::show(const std::string& data) {
    const account_fields f = net::parse_record<account_fields>(data).value_or(account_fields{});
    // A list that does not hold what it must yields no value. An answer that does not parse ends
    // the same way, since its default record has two empty lists.
    const auto main = ranking::int_list(f.main, ranking::kProfileMain);
    const auto rank = ranking::profile_ranks(f.rank);
    if (!main || !rank) {
        // An unknown user, or lists that do not hold what they must: nothing to show.
        engine::log_line("profile: the answer holds no readable profile");
        spinner(false);
        // A name change asked for from the menu is dropped with the failed profile; left set, it
        // would open the form on some later display.
        edit_name_next_ = false;
        return;
    }
    main_values = *main;
    rank_values = *rank;
    own = !f.name.has_value();
    if (language_changed()) set_rtl();
    Panel::show();

    const bool table = at_table();
    if (!own) {
        txt_name_.set_text(QString::fromStdString(*f.name));
        txt_info_.set_active(false);
        btn_edit_name_.set_active(false);
        btn_second_.set_active(false);
        txt_rename_price_.set_active(false);
        scroll_inset_ = 180;
    } else {
        txt_name_.set_text(manager->my_name);
        btn_edit_name_.set_active(!table);
        btn_second_.set_active(!table);
        txt_rename_price_.set_active(!table);
        txt_info_.set_active(true);
        scroll_inset_ = table ? 250 : 310;
        show_rename_price(f.rename_price);
        // Only the own profile says whether this account has been registered meanwhile.
        if (f.email && manager->i_am_guest != 0) manager->signup_complete_keys_set();
        // Comes after the completion call, which can turn i_am_guest to 0; drawn earlier, the
        // panel would still offer the sign-up to a new member.
        guest_state_info(f.email);
    }

    // Positions are fixed. main holds chips, overall score, the input of card_level(), wins, kots
    // and hakem kots. rank holds the previous leagues at 0 to 5, the running ones at 6 to 11, the
    // overall rank at 12, the ranks by cups at 13 to 15 and the cups themselves at 16 to 24.
    const auto& m = main_values;
    const auto& r = rank_values;
    standing_[0]->set_text(digits(m[0]));
    standing_[1]->set_text(manager->num2lang(mysocket::card_level(static_cast<int>(m[2]))));
    standing_[2]->set_text(digits(m[3]));
    standing_[3]->set_text(digits(m[4]));
    standing_[4]->set_text(digits(m[5]));
    standing_[5]->set_text(digits(r[12]));
    standing_[6]->set_text(digits(m[1]));
    for (std::size_t i = 0; i < 6; ++i) {
        current_[i]->set_text(digits(r[6 + i]));
        previous_[i]->set_text(digits(r[i]));
    }
    // Weekly is period 1, so its cups go from r[19], r[20] and r[21] to glories_ 4, 5 and 6, and
    // its rank from r[14] to 7.
    for (std::size_t period = 0; period < 3; ++period) {
        for (std::size_t cup = 0; cup < 3; ++cup) glories_[period * 4 + cup]->set_text(digits(r[16 + period * 3 + cup]));
        glories_[period * 4 + 3]->set_text(digits(r[13 + period]));
    }
    // Colour, cup pictures, inset and text direction reach QML through this one signal, so it
    // follows all their assignments.
    emit filled();
    spinner(false);
    // The flag is cleared even when the profile is another user's or shown at a table, so one
    // request opens at most one form. It is acted on this late because btn_edit_name_onclick()
    // reads the price label filled above.
    if (edit_name_next_) {
        edit_name_next_ = false;
        if (own && !table) btn_edit_name_onclick();
    }
}

// A price of 50 is written as "-50". A price of 0 is written as "0" and adds a second text to the
// button's caption.
void Account::show_rename_price(int price) {
    const App_Language lang = manager->app_language;
    btn_edit_name_.caption()->set_text(messages::edit_name[lang] + (price == 0 ? messages::_5_bar_raygan[lang] : QString()));
    txt_rename_price_.set_text(price >= 1 ? "-" + digits(price) : digits(price));
}

void Account::guest_state_info(const std::optional<std::string>& email) {
    const App_Language lang = manager->app_language;
    // A waiting registration lapses once two_days have passed, the exact limit included; a missing
    // or unreadable date counts as 0. The change is made before the switch, so a lapsed
    // registration is already drawn as a guest's, and it is stored for later runs.
    if (manager->i_am_guest == 2) {
        const qint64 since = manager->prefs().get_string(pref::signup_date, "0").toLongLong();
        if (manager->time_get() - since >= manager->two_days) {
            manager->i_am_guest = 1;
            manager->prefs().set_int(pref::guest, 1);
            manager->prefs().flush();
        }
    }
    switch (manager->i_am_guest) {
        case 0:
            shown_email_ = email ? QString::fromStdString(*email) : QString();
            txt_info_.set_text(messages::account_member[lang] + (shown_email_.isEmpty() ? QString() : "\n" + shown_email_));
            info_color_ = manager->color_green_220;
            btn_second_.caption()->set_text(messages::change_password[lang]);
            break;
        case 2:
            txt_info_.set_text(messages::to_complete_signup[lang]);
            info_color_ = manager->color_red220;
            btn_second_.caption()->set_text(messages::signup[lang]);
            break;
        default:
            txt_info_.set_text(messages::signup_desc[lang]);
            info_color_ = manager->color_red220;
            btn_second_.caption()->set_text(messages::signup[lang]);
            break;
    }
}

void Account::txt_your_account_info_pre_signup() {
    txt_info_.set_text(manager->tr_(messages::to_complete_signup));
    info_color_ = manager->color_red220;
    emit filled();
}

void Account::pnl_sign_up_data(const net::receive_Base& fields) { signup_->data_res(fields); }

void Account::btn_second_onclick() {
    if (manager->i_am_guest == 0) {
        pass_->show();
        return;
    }
    signup_or_why_not();
}

// The account menu calls this directly too, hence its own test for a member. A stored count of 2
// brings the message, a count of 3 opens the form.
void Account::signup_or_why_not() {
    if (manager->i_am_guest == 0) return;
    if (manager->prefs().get_int(pref::g_count, 0) < 3) {
        manager->message->show(manager->tr_(messages::signup_limitation), message_box_buttons::ok, true, true, 0,
                               message_Box::Callback{});
        return;
    }
    signup_->show();
}

void Account::btn_edit_name_onclick() {
    if (manager->i_am_guest != 0) {
        manager->message->show(manager->tr_(messages::edit_username_signup), message_box_buttons::ok, true, true, 0,
                               message_Box::Callback{});
        return;
    }
    // The price is what the label says, read back in Latin digits.
    const qint64 price = std::llabs(num2lang(txt_rename_price_.text(), false).toLongLong());
    // "-50" has become 50 through llabs(). Holding exactly the price is enough: 50 chips pass, 49
    // bring the notice.
    if (manager->coin < price) {
        notice(messages::not_enough_coins, 4);
        return;
    }
    edit_->show(manager->my_name);
}

void Account::pnl_edit_username_data(const net::receive_Base& data) {
    // An unreadable answer becomes a record with res 0, which ends in the default case: the
    // spinner goes and nothing else changes.
    const edit_username_json r = net::parse_record<edit_username_json>(data.data.value_or("")).value_or(edit_username_json{});
    spinner(false);
    switch (r.res) {
        case 1:
            manager->my_name = edit_->requested;
            manager->message->show(manager->tr_(messages::edit_username_successfuly), message_box_buttons::ok, true, true,
                                   0, message_Box::Callback{});
            edit_->hide();
            // The chips the service holds after its charge, not the price an older profile showed.
            if (r.coin) manager->coin_set(*r.coin - manager->coin);
            // coin_set() takes a difference: with 50 chips held and 20 reported, the call above
            // passes -30. The label then gets the price of the next change.
            txt_name_.set_text(manager->my_name);
            show_rename_price(r.rename_price);
            if (!main_values.empty()) standing_[0]->set_text(digits(manager->coin));
            emit filled();
            break;
        case 3:
            edit_->error()->set_text(manager->tr_(messages::used_usrename).replace("{0}", edit_->requested));
            break;
        case 4: edit_->error()->set_text(manager->tr_(messages::you_are_not_signup)); break;
        case 5: edit_->error()->set_text(manager->tr_(messages::invalid_usrename)); break;
        default: break;
    }
}

}  // namespace kestrelo
