/*
 * Declares the records for the server's answers and the panel that shows them to QML as tabs,
 * league rows, cup pictures and a prize button. Short answers come in as net::receive_Base
 * messages, while the longer lists are fetched by routines whose HTTP replies go to current_reply
 * and previous_reply. What has been fetched rests in public fields beside the chosen tabs. QML
 * reads the widgets through pointers to members of the panel, so the panel has to outlive its
 * view.
 */
#pragma once

#include <QList>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "core/enums.h"
#include "core/messages.h"
#include "core/panel.h"
#include "engine/http_client.h"
#include "engine/routine.h"
#include "net/receive_base.h"
#include "net/record.h"
#include "rank_items.h"
#include "ranking_help.h"
#include "ranking_lists.h"

namespace kestrelo {

// A forward declaration is enough because only pointers to it appear here; an inline body that
// calls into it would need the full header.
class mysocket;

// The answers the panel reads.
struct ranking_1 {
    std::int64_t index_rt = 0;
    std::int64_t index_p = 0;
    int res = 0;
    std::string rank_score;
    std::string r_t_next;
};
// The macro is given the fields by name, so a field added to the struct has to be named here as
// well to be part of the record.
NET_RECORD(ranking_1, index_rt, index_p, res, rank_score, r_t_next)

struct ranking_3 {
    std::string rank_score;
    int res = 0;
};
NET_RECORD(ranking_3, rank_score, res)

struct ranking_4 {
    // The prizes are text here, but Ranking keeps award_day, award_week and award_month as vectors
    // of numbers, so a conversion lies between the two.
    std::string award_day, award_week, award_month;
    std::string data;
    int res = 0;
};
NET_RECORD(ranking_4, award_day, award_week, award_month, data, res)

struct get_award_res {
    std::int64_t award = 0;
    int res = 0;
};
NET_RECORD(get_award_res, award, res)

// The ranking panel: the running leagues and the overall ranking, the finished leagues and their
// cups, my places, the daily countdown, and the prize of a finished league. Lists come as numbered
// snapshots over HTTPS; the finished leagues' one is kept in the preferences until its number
// changes.
class Ranking : public Panel {
    Q_OBJECT
    QML_NAMED_ELEMENT(RankingPanel)
    QML_UNCREATABLE("owned by the ranking")
    Q_PROPERTY(kestrelo::ui::Text* txt_title READ title CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_previous_league READ previous_league CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_current_league READ current_league CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_overall READ overall CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_glories READ glories CONSTANT)
    Q_PROPERTY(kestrelo::ui::Node* pnl_periods READ periods CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_daily READ daily CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_weekly READ weekly CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_monthly READ monthly CONSTANT)
    Q_PROPERTY(kestrelo::ui::Node* pnl_cups READ cups CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_gold READ gold CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_silver READ silver CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_bronze READ bronze CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_cups_overall READ cups_overall CONSTANT)
    Q_PROPERTY(QString cupGold READ cup_gold NOTIFY laidOut)
    Q_PROPERTY(QString cupSilver READ cup_silver NOTIFY laidOut)
    Q_PROPERTY(QString cupBronze READ cup_bronze NOTIFY laidOut)
    Q_PROPERTY(kestrelo::ui::Text* txt_my_rank_title READ my_rank_title CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_my_rank READ my_rank CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_my_score_title READ my_score_title CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_my_score READ my_score CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_timer READ timer CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_award READ award CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_award READ award_amount CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_help READ help_button CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_back READ back CONSTANT)
    Q_PROPERTY(QList<QObject*> top_rows READ top_rows_list CONSTANT)
    Q_PROPERTY(QList<QObject*> other_rows READ other_rows_list CONSTANT)
    Q_PROPERTY(bool rightToLeft READ right_to_left NOTIFY laidOut)
    Q_PROPERTY(bool atTable READ at_table NOTIFY sceneChanged)
public:
    // The constructor gets only the parent: manager_ and help_ start as null, and their values
    // come in the separate init_main step.
    explicit Ranking(QObject* parent = nullptr);
    ~Ranking() override;

    void init_main(mysocket* manager, ranking_Help* help);

    // The user asks for the rankings (the core's ranking call): busy mark, then "rank_1".
    void ranking_call();
    void rank_1(const net::receive_Base& data);
    void rank_3(const net::receive_Base& data);
    void award_res(const net::receive_Base& data);

    // The running leagues' list has come: Current League opens (Previous League after the
    // countdown's end).
    void current_arrived(ranking::CurrentList list);
    // The answers of the list downloads ("RankC" and "RankP" with that number).
    void current_reply(std::int64_t index, const engine::HttpReply& reply);
    // raw_rank_score is the text handed to download_previous, carried along so that the reply is
    // handled with the scores that belong to the same number.
    void previous_reply(std::int64_t index, const std::string& raw_rank_score, const engine::HttpReply& reply);

    // Q_INVOKABLE methods are found by name from QML, so renaming one breaks the view at run time
    // and not at compile time. The tab methods below lack the mark and can be called from C++
    // only.
    Q_INVOKABLE void btn_back_onclick();
    Q_INVOKABLE void btn_award_onclick();
    Q_INVOKABLE void btn_help_onclick();
    void main_tab(int tab);     // 0 Previous League, 1 Current League, 2 Overall, 3 Glories
    void period_tab(int period);  // 0 daily, 1 weekly, 2 monthly
    void cup_tab(int cup);        // 1 gold, 2 silver, 3 bronze, 4 overall cups

    // --- state, as the panel keeps it -----------------------------------------------------------
    int tab_1 = -1, tab_2 = -1, tab_3 = -1;
    // An empty optional means that no list is held, which differs from holding a list without
    // entries; test it before reading.
    std::optional<ranking::CurrentList> items_current;
    std::optional<ranking::PreviousList> items_previous;
    std::vector<std::int64_t> array_my_rank_score_current;   // 7, as shown
    std::vector<std::int64_t> array_my_rank_score_previous;  // 27, as shown
    std::vector<std::int64_t> award_day, award_week, award_month;
    std::int64_t cdn_rt_index = 0, cdn_p_index = 0;
    std::int64_t day_time = 0;
    int week_time = 0, month_time = 0;
    bool call_ranking_in_timer = false;
    bool help_touch = false;
    // Both answers come from the routines themselves and not from a separate flag, so they cannot
    // drift from what is really running.
    bool countdown_running() const { return countdown_.running(); }
    bool polling() const { return poll_.running(); }
    static constexpr double kPollSeconds = 5;

    // These accessors return the address of a member, which stays the same for the panel's whole
    // life. That is why their properties can be CONSTANT although the text or state inside the
    // widget changes.
    ui::Text* title() { return &txt_title_; }
    ui::Button* previous_league() { return &btn_previous_league_; }
    ui::Button* current_league() { return &btn_current_league_; }
    ui::Button* overall() { return &btn_overall_; }
    ui::Button* glories() { return &btn_glories_; }
    ui::Node* periods() { return &pnl_periods_; }
    ui::Button* daily() { return &btn_daily_; }
    ui::Button* weekly() { return &btn_weekly_; }
    ui::Button* monthly() { return &btn_monthly_; }
    ui::Node* cups() { return &pnl_cups_; }
    ui::Button* gold() { return &btn_gold_; }
    ui::Button* silver() { return &btn_silver_; }
    ui::Button* bronze() { return &btn_bronze_; }
    ui::Button* cups_overall() { return &btn_cups_overall_; }
    ui::Text* my_rank_title() { return &txt_my_rank_title_; }
    ui::Text* my_rank() { return &txt_my_rank_; }
    ui::Text* my_score_title() { return &txt_my_score_title_; }
    ui::Text* my_score() { return &txt_my_score_; }
    ui::Text* timer() { return &txt_timer_; }
    ui::Button* award() { return &btn_award_; }
    ui::Text* award_amount() { return &txt_award_; }
    ui::Button* help_button() { return &btn_help_; }
    ui::Button* back() { return &btn_back_; }
    const std::vector<Rank_item_top*>& top_rows() const { return top_rows_; }
    const std::vector<Rank_item_other*>& other_rows() const { return other_rows_; }
    // Builds a new list of QObject pointers on each call, the form QML can use as a model. The
    // property is CONSTANT, so QML is not told when the vector changes: the rows have to exist
    // before the view first reads them.
    QList<QObject*> top_rows_list() const { return object_list(top_rows_); }
    QList<QObject*> other_rows_list() const { return object_list(other_rows_); }
    // QML reads the three cup pictures and rightToLeft again only on laidOut, so whatever changes
    // their result has to be followed by that signal.
    QString cup_gold() const;
    QString cup_silver() const;
    QString cup_bronze() const;
    bool right_to_left() const;
    // Worked out from the current scene on each call, so there is no stored copy to update; QML
    // asks again on sceneChanged.
    bool at_table() const { return scene() == SceneId::table; }

signals:
    void laidOut();

private:
    void set_rtl();
    void close();
    void send_rank_1();
    void failed(const Text& text, bool locked);
    engine::Routine download_current(std::int64_t index);
    // The text is taken by value, so the routine has its own copy and does not depend on the
    // caller's string while the download is under way.
    engine::Routine download_previous(std::int64_t index, std::string raw_rank_score);
    engine::Routine countdown();
    engine::Routine poll_later();
    void countdown_start();
    void countdown_stop();
    void show_current(int period);
    void previous_load();
    bool previous_from_preferences();
    void previous_display();
    void prize_button(int period);
    // The two flags stand side by side and have the same type, so swapped arguments would compile
    // without a warning.
    void fill_rows(const ranking::Section& entries, bool cup_pictures, bool scores);
    QString digits(std::int64_t n) const;

    mysocket* manager_ = nullptr;
    ranking_Help* help_ = nullptr;
    App_Language app_language_ = App_Language::none;
    bool opening_ = false;    // the user asked; the next "rank_1" opens the panel
    // Periods run from 0 to 2, so -1 stands for no claim.
    int award_period_ = -1;   // the period of the prize claim under way
    ui::Text txt_title_;
    ui::Button btn_previous_league_, btn_current_league_, btn_overall_, btn_glories_;
    ui::Node pnl_periods_, pnl_cups_;
    ui::Button btn_daily_, btn_weekly_, btn_monthly_;
    ui::Button btn_gold_, btn_silver_, btn_bronze_, btn_cups_overall_;
    ui::Text txt_my_rank_title_, txt_my_rank_, txt_my_score_title_, txt_my_score_, txt_timer_;
    ui::Button btn_award_, btn_help_, btn_back_;
    ui::Text txt_award_;
    ButtonGroup main_group_, period_group_, cup_group_;
    // These are plain pointers: clearing a vector deletes no row, so the rows' lifetime has to be
    // managed elsewhere.
    std::vector<Rank_item_top*> top_rows_;
    std::vector<Rank_item_other*> other_rows_;
    engine::RoutineGroup routines_;
    // Members are destroyed in reverse order, so these routines go before routines_, the rows and
    // the widgets. Declared higher up, they would outlive objects that they may still use.
    engine::Routine countdown_, poll_, download_;
};

}  // namespace kestrelo
