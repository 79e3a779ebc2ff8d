#pragma once

#include <QColor>
#include <QList>
#include <optional>
#include <vector>

#include "account_form.h"
#include "net/receive_base.h"
#include "net/record.h"

namespace kestrelo {

class Edit_user_name;
class change_Pass;
class signUp;

// A profile as the "profile" answer carries it.
struct account_fields {
    std::string main;
    std::string rank;
    std::optional<std::string> name;   // another user's; absent for the own profile
    std::optional<std::string> email;  // the own address of a member
    int rename_price = 0;
};
NET_RECORD(account_fields, main, rank, name, email, rename_price)

// The answer to "edit_username".
struct edit_username_json {
    int res = 0;
    int rename_price = 0;
    std::optional<std::int64_t> coin;  // the chips after the change
};
NET_RECORD(edit_username_json, res, rename_price, coin)

// The account panel: a player's profile (chips, level, wins, kots, ranks and scores in the running
// and finished leagues, cups). For the user's own it also says whether the account can be
// recovered and offers the name change and the password change, or the sign-up for a guest.
class Account : public AccountForm {
    Q_OBJECT
    QML_NAMED_ELEMENT(AccountPanel)
    QML_UNCREATABLE("owned by the accounts subsystem")
    Q_PROPERTY(kestrelo::ui::Text* txt_name READ name CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_info READ info CONSTANT)
    Q_PROPERTY(QColor infoColor READ info_color NOTIFY filled)
    Q_PROPERTY(kestrelo::ui::Button* btn_edit_name READ edit_name CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_rename_price READ rename_price CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_second READ second CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_ok READ ok CONSTANT)
    Q_PROPERTY(QList<QObject*> titles READ title_list CONSTANT)
    Q_PROPERTY(QList<QObject*> standing READ standing_list CONSTANT)
    Q_PROPERTY(QList<QObject*> current_league READ current_list CONSTANT)
    Q_PROPERTY(QList<QObject*> previous_league READ previous_list CONSTANT)
    Q_PROPERTY(QList<QObject*> glories READ glories_list CONSTANT)
    Q_PROPERTY(QString cupGold READ cup_gold NOTIFY filled)
    Q_PROPERTY(QString cupSilver READ cup_silver NOTIFY filled)
    Q_PROPERTY(QString cupBronze READ cup_bronze NOTIFY filled)
    Q_PROPERTY(int scrollInset READ scroll_inset NOTIFY filled)
    Q_PROPERTY(bool atTable READ at_table NOTIFY sceneChanged)
    Q_PROPERTY(bool rightToLeft READ right_to_left NOTIFY filled)
public:
    explicit Account(QObject* parent = nullptr);
    void init(mysocket* manager, Edit_user_name* edit, change_Pass* pass, signUp* signup);

    void show(const std::string& data);
    void pnl_sign_up_data(const net::receive_Base& fields);
    void txt_your_account_info_pre_signup();
    void pnl_edit_username_data(const net::receive_Base& data);

    Q_INVOKABLE void btn_ok_onclick() { hide(); }
    Q_INVOKABLE void btn_edit_name_onclick();
    Q_INVOKABLE void btn_second_onclick();
    // From the account menu: the sign-up (or why not yet), and the name change once the own
    // profile, which holds its price, has come.
    void signup_or_why_not();
    void edit_name_when_shown() { edit_name_next_ = true; }

    // The values after the last display, as shown (ranks counted from 1, -1 as 0).
    std::vector<std::int64_t> main_values, rank_values;
    bool own = false;

    ui::Text* name() { return &txt_name_; }
    ui::Text* info() { return &txt_info_; }
    QColor info_color() const { return info_color_; }
    ui::Button* edit_name() { return &btn_edit_name_; }
    ui::Text* rename_price() { return &txt_rename_price_; }
    ui::Button* second() { return &btn_second_; }
    ui::Button* ok() { return &btn_ok_; }
    // Titles in this order: chips, level, win, kot, hakem kot, overall ranking, rank, score,
    // current league, previous league, daily, weekly, monthly, glories, daily league, weekly
    // league, monthly league.
    enum Title { t_coin, t_level, t_win, t_kot, t_hakem_kot, t_overall, t_rank, t_score, t_current, t_previous,
                 t_daily, t_weekly, t_monthly, t_glories, t_daily_league, t_weekly_league, t_monthly_league, kTitles };
    ui::Text* title(Title t) { return titles_[t].get(); }
    // chips, level, wins, kots, hakem kots, overall rank, overall score
    ui::Text* standing(int i) { return standing_[static_cast<std::size_t>(i)].get(); }
    // daily rank, daily score, weekly rank, weekly score, monthly rank, monthly score
    ui::Text* current(int i) { return current_[static_cast<std::size_t>(i)].get(); }
    ui::Text* previous(int i) { return previous_[static_cast<std::size_t>(i)].get(); }
    // per period (daily, weekly, monthly): gold, silver, bronze cups, overall-cups rank
    ui::Text* glory(int i) { return glories_[static_cast<std::size_t>(i)].get(); }
    QList<QObject*> title_list() const { return objects(titles_); }
    QList<QObject*> standing_list() const { return objects(standing_); }
    QList<QObject*> current_list() const { return objects(current_); }
    QList<QObject*> previous_list() const { return objects(previous_); }
    QList<QObject*> glories_list() const { return objects(glories_); }
    QString cup_gold() const;
    QString cup_silver() const;
    QString cup_bronze() const;
    int scroll_inset() const { return scroll_inset_; }
    bool at_table() const { return scene() == SceneId::table; }
    bool right_to_left() const;

signals:
    void filled();

private:
    template <std::size_t N>
    static QList<QObject*> objects(const std::array<std::unique_ptr<ui::Text>, N>& a) {
        QList<QObject*> out;
        for (const auto& t : a) out << t.get();
        return out;
    }
    void set_rtl();
    void show_rename_price(int price);
    void guest_state_info(const std::optional<std::string>& email);
    QString digits(std::int64_t n) const;

    Edit_user_name* edit_ = nullptr;
    change_Pass* pass_ = nullptr;
    signUp* signup_ = nullptr;
    bool edit_name_next_ = false;
    QString shown_email_;
    QColor info_color_ = Qt::white;
    int scroll_inset_ = 310;
    ui::Text txt_name_, txt_info_, txt_rename_price_;
    ui::Button btn_edit_name_, btn_second_, btn_ok_;
    std::array<std::unique_ptr<ui::Text>, kTitles> titles_;
    std::array<std::unique_ptr<ui::Text>, 7> standing_;
    std::array<std::unique_ptr<ui::Text>, 6> current_, previous_;
    std::array<std::unique_ptr<ui::Text>, 12> glories_;
};

}  // namespace kestrelo
