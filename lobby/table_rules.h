#pragma once

#include <QObject>
#include <QStringList>
#include <functional>

#include "core/enums.h"
#include "core/panel.h"
#include "hokm/rules_info.h"

namespace kestrelo {

class mysocket;

// A game's creation form, as the game-neutral holder sees it.
class game_mother_Rules {
public:
    virtual ~game_mother_Rules() = default;
    // The form's rule set in the object form.
    virtual QString get_rules() = 0;
    virtual void btn_Cancel_OnClick() = 0;
};

// A user text as the forms keep it: at most `max_bytes` of UTF-8, cut at a character's boundary,
// without line breaks or other control characters.
QString capped_text(const QString& text, int max_bytes);

// The lobby's form for a new Hokm table: name, statement, stake row, hands, seconds per move,
// minimum level, entry and the rule toggles. The service checks every value; the form caps the
// texts at the lengths the service accepts.
class hokm_rules_Pnl_get_table : public Panel, public game_mother_Rules {
    Q_OBJECT
    QML_NAMED_ELEMENT(TableCreationForm)
    QML_UNCREATABLE("owned by the lobby")
    Q_PROPERTY(kestrelo::ui::Text* txt_heading READ heading CONSTANT)
    Q_PROPERTY(kestrelo::ui::InputField* inp_title READ inp_title CONSTANT)
    Q_PROPERTY(kestrelo::ui::InputField* inp_desc READ inp_desc CONSTANT)
    Q_PROPERTY(kestrelo::ui::Dropdown* drp_level READ drp_level CONSTANT)
    Q_PROPERTY(kestrelo::ui::Dropdown* drp_dast_count READ drp_dast_count CONSTANT)
    Q_PROPERTY(kestrelo::ui::Dropdown* drp_time READ drp_time CONSTANT)
    Q_PROPERTY(kestrelo::ui::Dropdown* drp_min_level READ drp_min_level CONSTANT)
    Q_PROPERTY(kestrelo::ui::Dropdown* drp_join_state READ drp_join_state CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_level READ txt_level CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_dast_count READ txt_dast_count CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_time READ txt_time CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_min_level READ txt_min_level CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_join_state READ txt_join_state CONSTANT)
    Q_PROPERTY(QList<QObject*> toggles READ toggles CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_create READ btn_create CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_cancel READ btn_cancel CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_help READ btn_help CONSTANT)
    Q_PROPERTY(bool rtl READ rtl NOTIFY layoutChanged)
    Q_PROPERTY(int scroll_to_top READ scroll_to_top NOTIFY scrolledToTop)
public:
    explicit hokm_rules_Pnl_get_table(QObject* parent = nullptr);
    // stake_help: opens the stake table beside the level.
    void init_main(mysocket* manager, std::function<void()> stake_help);
    void show(bool show);
    QString get_rules() override;
    Q_INVOKABLE void btn_Cancel_OnClick() override;
    Q_INVOKABLE void btn_get_table_onclick();
    // The rule set the controls hold now (minimum level as the level itself).
    hokm::hokm_Rules_Info selected() const;

    QStringList array_dast_counts, array_times, array_min_levels;
    App_Language app_language = App_Language::none;
    std::int64_t cc = 0;
    QString message;

    ui::Text* heading() { return &heading_; }
    ui::InputField* inp_title() { return &title_; }
    ui::InputField* inp_desc() { return &desc_; }
    ui::Dropdown* drp_level() { return &level_; }
    ui::Dropdown* drp_dast_count() { return &dast_count_; }
    ui::Dropdown* drp_time() { return &time_; }
    ui::Dropdown* drp_min_level() { return &min_level_; }
    ui::Dropdown* drp_join_state() { return &join_state_; }
    ui::Text* txt_level() { return &txt_level_; }
    ui::Text* txt_dast_count() { return &txt_dast_count_; }
    ui::Text* txt_time() { return &txt_time_; }
    ui::Text* txt_min_level() { return &txt_min_level_; }
    ui::Text* txt_join_state() { return &txt_join_state_; }
    ui::Toggle* tgl_koot_d6() { return &koot_d6_; }
    ui::Toggle* tgl_ace() { return &ace_; }
    ui::Toggle* tgl_custom() { return &custom_; }
    ui::Toggle* tgl_sna() { return &sna_; }
    ui::Toggle* tgl_6655() { return &_6655_; }
    QList<QObject*> toggles() { return {&ace_, &custom_, &sna_, &koot_d6_, &_6655_, &bam_, &under_ten_, &middle_card_}; }
    ui::Button* btn_create() { return &btn_create_; }
    ui::Button* btn_cancel() { return &btn_cancel_; }
    ui::Button* btn_help() { return &btn_help_; }
    bool rtl() const;
    int scroll_to_top() const { return scrolls_; }

signals:
    void layoutChanged();
    void scrolledToTop();

private:
    void relabel();
    mysocket* manager_ = nullptr;
    ui::Text heading_, txt_level_, txt_dast_count_, txt_time_, txt_min_level_, txt_join_state_;
    ui::InputField title_, desc_;
    ui::Dropdown level_, dast_count_, time_, min_level_, join_state_;
    ui::Toggle koot_d6_, ace_, custom_, sna_, _6655_, bam_, under_ten_, middle_card_;
    ui::Button btn_create_, btn_cancel_, btn_help_;
    int scrolls_ = 0;
};

// The game-neutral holder of the creation forms: Hokm's is the only one.
class pnl_get_Table : public QObject {
    Q_OBJECT
public:
    explicit pnl_get_Table(QObject* parent = nullptr) : QObject(parent) {}
    void init_main(mysocket* manager, hokm_rules_Pnl_get_table* hokm_form);
    void init(game_Current game, bool show);
    QString get_rules() { return get_table_rule ? get_table_rule->get_rules() : QString(); }
    void btn_Cancel_OnClick() {
        if (get_table_rule) get_table_rule->btn_Cancel_OnClick();
    }
    void hide();

    game_Current game = game_Current::none;
    game_mother_Rules* get_table_rule = nullptr;
    hokm_rules_Pnl_get_table* pnl_rules = nullptr;

private:
    hokm_rules_Pnl_get_table* hokm_ = nullptr;
};

// The table's rules at the table: the host edits them while no game runs; everyone else reads them.
// It always shows the last rules the service sent: an edit lives until OK is answered or Cancel.
class hokm_Rules_pnl : public Panel {
    Q_OBJECT
    QML_NAMED_ELEMENT(TableRulesPanel)
    QML_UNCREATABLE("owned by the table room")
    Q_PROPERTY(kestrelo::ui::Text* txt_heading READ heading CONSTANT)
    Q_PROPERTY(kestrelo::ui::Dropdown* drp_level READ drp_level CONSTANT)
    Q_PROPERTY(kestrelo::ui::Dropdown* drp_dast_count READ drp_dast_count CONSTANT)
    Q_PROPERTY(kestrelo::ui::Dropdown* drp_time READ drp_time CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_level READ txt_level CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_dast_count READ txt_dast_count CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_time READ txt_time CONSTANT)
    Q_PROPERTY(QList<QObject*> toggles READ toggles CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_ok READ btn_ok CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_cancel READ btn_cancel CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_close READ btn_close CONSTANT)
    Q_PROPERTY(bool editable READ editable NOTIFY editableChanged)
    Q_PROPERTY(bool rtl READ rtl NOTIFY editableChanged)
public:
    explicit hokm_Rules_pnl(QObject* parent = nullptr);
    void init_main(mysocket* manager);
    void show(bool host, bool isplaying);
    Q_INVOKABLE void btn_ok_onclick();
    Q_INVOKABLE void btn_cancel_onclick();
    // level_from_server < 0: hands and time come as their values, not indexes.
    void set_rules(const hokm::hokm_Rules_Info& hr, int level_from_server);
    // The edit was refused or lost: the controls show the last rules received again.
    void restore();

    bool get_random_status() const { return ahash; }
    int get_time() const { return time + 10; }
    int get_dast_count() const { return dast_count + 1; }
    bool get_sna() const { return sna; }
    bool get_6655() const { return _6655; }
    bool get_kootd6() const { return koot_dast6; }
    int get_zarib_index() const { return table_level; }
    int get_level() const { return level_.value(); }

    // The last values received (indexes for hands and time).
    int table_level = 0, dast_count = 2, time = 5;
    bool sna = false, koot_dast6 = false, _6655 = false, ahash = true;
    QStringList zz, array_dast_counts, array_times;
    App_Language app_language = App_Language::none;
    std::int64_t cc = 0;

    ui::Text* heading() { return &heading_; }
    ui::Dropdown* drp_level() { return &level_; }
    ui::Dropdown* drp_dast_count() { return &dast_count_; }
    ui::Dropdown* drp_time() { return &time_; }
    ui::Text* txt_level() { return &txt_level_; }
    ui::Text* txt_dast_count() { return &txt_dast_count_; }
    ui::Text* txt_time() { return &txt_time_; }
    ui::Toggle* tgl_ace() { return &ace_; }
    ui::Toggle* tgl_custom() { return &custom_; }
    ui::Toggle* tgl_sna() { return &sna_; }
    ui::Toggle* tgl_koot_d6() { return &koot_d6_; }
    ui::Toggle* tgl_6655() { return &_6655_; }
    QList<QObject*> toggles() { return {&ace_, &custom_, &sna_, &koot_d6_, &_6655_}; }
    ui::Button* btn_ok() { return &btn_ok_; }
    ui::Button* btn_cancel() { return &btn_cancel_; }
    ui::Button* btn_close() { return &btn_close_; }
    bool editable() const { return editable_; }
    bool rtl() const;

signals:
    void editableChanged();

private:
    void relabel();
    mysocket* manager_ = nullptr;
    ui::Text heading_, txt_level_, txt_dast_count_, txt_time_;
    ui::Dropdown level_, dast_count_, time_;
    ui::Toggle ace_, custom_, sna_, koot_d6_, _6655_;
    ui::Button btn_ok_, btn_cancel_, btn_close_;
    bool editable_ = false;
};

// The table's name, statement, minimum level and entry at the table: the host edits them (during a
// game too); it always shows the last values the service sent.
class hokm_info_Pnl : public Panel {
    Q_OBJECT
    QML_NAMED_ELEMENT(TableInfoPanel)
    QML_UNCREATABLE("owned by the table room")
    Q_PROPERTY(kestrelo::ui::Text* txt_heading READ heading CONSTANT)
    Q_PROPERTY(kestrelo::ui::InputField* inp_title READ inp_title CONSTANT)
    Q_PROPERTY(kestrelo::ui::InputField* inp_desc READ inp_desc CONSTANT)
    Q_PROPERTY(kestrelo::ui::Dropdown* drp_min_level READ drp_min_level CONSTANT)
    Q_PROPERTY(kestrelo::ui::Dropdown* drp_join_state READ drp_join_state CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_min_level READ txt_min_level CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_join_state READ txt_join_state CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_ok READ btn_ok CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_cancel READ btn_cancel CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_close READ btn_close CONSTANT)
    Q_PROPERTY(bool editable READ editable NOTIFY editableChanged)
    Q_PROPERTY(bool rtl READ rtl NOTIFY editableChanged)
public:
    explicit hokm_info_Pnl(QObject* parent = nullptr);
    void init_main(mysocket* manager);
    void show(bool host);
    Q_INVOKABLE void btn_set_info_onclick();
    Q_INVOKABLE void btn_cancel_onclick();
    // get_table: the creation form's own object. Either way min_level is the level itself.
    void set_info(const hokm::hokm_Rules_Info& hr, bool get_table);
    void restore();

    QString title, desc;
    int min_level = 1, join_state = 0;  // indexes of the last values received
    App_Language app_language = App_Language::none;
    std::int64_t cc = 0;

    ui::Text* heading() { return &heading_; }
    ui::InputField* inp_title() { return &title_; }
    ui::InputField* inp_desc() { return &desc_; }
    ui::Dropdown* drp_min_level() { return &min_level_; }
    ui::Dropdown* drp_join_state() { return &join_state_; }
    ui::Text* txt_min_level() { return &txt_min_level_; }
    ui::Text* txt_join_state() { return &txt_join_state_; }
    ui::Button* btn_ok() { return &btn_ok_; }
    ui::Button* btn_cancel() { return &btn_cancel_; }
    ui::Button* btn_close() { return &btn_close_; }
    bool editable() const { return editable_; }
    bool rtl() const;

signals:
    void editableChanged();

private:
    void relabel();
    mysocket* manager_ = nullptr;
    ui::Text heading_, txt_min_level_, txt_join_state_;
    ui::InputField title_, desc_;
    ui::Dropdown min_level_, join_state_;
    ui::Button btn_ok_, btn_cancel_, btn_close_;
    bool editable_ = false;
};

}  // namespace kestrelo
