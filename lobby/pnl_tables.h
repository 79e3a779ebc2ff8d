#pragma once

#include <QColor>
#include <QObject>
#include <QSizeF>
#include <optional>
#include <vector>

#include "core/enums.h"
#include "core/panel.h"
#include "net/receive_base.h"
#include "tables_records.h"

namespace kestrelo {

class mysocket;

// A row of the table list; the view draws it by its kind ("table", "notice", "empty").
class TablesRow : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(TablesRow)
    QML_UNCREATABLE("made by the table list")
    Q_PROPERTY(QString kind READ kind CONSTANT)
    Q_PROPERTY(bool rtl READ rtl CONSTANT)
public:
    TablesRow(QString kind, bool rtl, QObject* parent) : QObject(parent), kind_(std::move(kind)), rtl_(rtl) {}
    QString kind() const { return kind_; }
    bool rtl() const { return rtl_; }

private:
    QString kind_;
    bool rtl_;
};

// One table: its name, statement, state, hands, rules and entry, and the join flow when touched.
class pnl_Tables_Hokm_Item : public TablesRow {
    Q_OBJECT
    QML_NAMED_ELEMENT(TablesHokmItem)
    QML_UNCREATABLE("made by the table list")
    Q_PROPERTY(kestrelo::ui::Text* txt_title READ title CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_desc READ desc CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_state READ state CONSTANT)
    Q_PROPERTY(QColor state_color READ state_color NOTIFY changed)
    Q_PROPERTY(kestrelo::ui::Text* txt_dast READ dast CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_sna READ sna CONSTANT)
    Q_PROPERTY(QColor sna_color READ sna_color NOTIFY changed)
    Q_PROPERTY(kestrelo::ui::Text* txt_min_level READ min_level_text CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_level READ level CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_join_state READ join_state_text CONSTANT)
    Q_PROPERTY(kestrelo::ui::Image* img_partner READ partner CONSTANT)
    Q_PROPERTY(QSizeF partner_size READ partner_size NOTIFY changed)
public:
    pnl_Tables_Hokm_Item(bool rtl, QObject* parent) : TablesRow("table", rtl, parent) {}
    void init(mysocket* manager, const hokm_tables_item& item);
    void update_info(const hokm_tables_item& item);
    Q_INVOKABLE void OnPointerClick();
    bool item_touch(bool result);

    QString table_id;
    int join_state = 0;
    int min_level = 0;
    qint64 t = 0;
    std::int64_t cc = 0;

    ui::Text* title() { return &title_; }
    ui::Text* desc() { return &desc_; }
    ui::Text* state() { return &state_; }
    ui::Text* dast() { return &dast_; }
    ui::Text* sna() { return &sna_; }
    ui::Text* min_level_text() { return &min_level_; }
    ui::Text* level() { return &level_; }
    ui::Text* join_state_text() { return &join_state_; }
    ui::Image* partner() { return &partner_; }
    QColor state_color() const { return state_color_; }
    QColor sna_color() const { return sna_color_; }
    QSizeF partner_size() const { return partner_size_; }

signals:
    void changed();

private:
    void box(const QString& text);
    mysocket* manager_ = nullptr;
    ui::Text title_, desc_, state_, dast_, sna_, min_level_, level_, join_state_;
    ui::Image partner_;
    QColor state_color_, sna_color_;
    QSizeF partner_size_;
};

// A notice the service puts atop the list.
class Tables_item : public TablesRow {
    Q_OBJECT
    QML_NAMED_ELEMENT(TablesNotice)
    QML_UNCREATABLE("made by the table list")
    Q_PROPERTY(kestrelo::ui::Text* txt_title READ title CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_desc READ desc CONSTANT)
public:
    Tables_item(bool rtl, QObject* parent) : TablesRow("notice", rtl, parent) {}
    void set(const QString& title, const QString& desc);
    ui::Text* title() { return &title_; }
    ui::Text* desc() { return &desc_; }

private:
    ui::Text title_, desc_;
};

// "No table found".
class Empty_Item : public TablesRow {
    Q_OBJECT
    QML_NAMED_ELEMENT(TablesEmpty)
    QML_UNCREATABLE("made by the table list")
    Q_PROPERTY(kestrelo::ui::Text* txt READ text CONSTANT)
public:
    Empty_Item(bool rtl, QObject* parent) : TablesRow("empty", rtl, parent) {}
    ui::Text* text() { return &text_; }

private:
    ui::Text text_;
};

// The lobby's list of a game's tables, page by page: refreshed by pulling it down or the search
// button, the next page by pulling it up past its end. Quick play, the free games and the
// creation form are in reach from it.
class pnl_Tables : public Panel {
    Q_OBJECT
    QML_NAMED_ELEMENT(TablesPanel)
    QML_UNCREATABLE("owned by the lobby")
    Q_PROPERTY(kestrelo::ui::Text* txt_title READ title CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_search READ btn_search CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_back READ btn_back CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_create READ btn_create CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_qplay READ btn_qplay CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_free_games READ btn_free_games CONSTANT)
    Q_PROPERTY(QList<QObject*> rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(bool spinner_shown READ spinner_shown NOTIFY spinnerChanged)
    Q_PROPERTY(bool rtl READ rtl NOTIFY rowsChanged)
public:
    explicit pnl_Tables(QObject* parent = nullptr);
    void init(mysocket* manager);

    void show(game_Current current_state);
    void new_search_fun(game_Current current_state, bool first);
    Q_INVOKABLE void btn_search_onclick();
    void sendReq(bool first);
    void data_set(const net::receive_Base& message);
    void data_not_load();
    // The end of a drag of the list: `position` how far its content is scrolled (negative: pulled
    // down past the top), `extra` how much taller the content is than the list.
    Q_INVOKABLE void drag_ended(double position, double extra);

    // Pulls beyond these start a new search (down) or ask for the next page (up).
    static constexpr double pull_down = -70, pull_up = 86;
    // Rows searched for a table already listed.
    static constexpr int searched_rows = 100;

    std::int64_t set_number = 1;
    game_Current current_state = game_Current::none;
    bool can_search = true;
    App_Language app_language = App_Language::none;
    std::int64_t cc = 0;

    QList<QObject*> rows() const { return {rows_.begin(), rows_.end()}; }
    const std::vector<TablesRow*>& row_list() const { return rows_; }
    bool spinner_shown() const { return spinner_; }
    bool rtl() const;
    ui::Text* title() { return &title_; }
    ui::Button* btn_search() { return &btn_search_; }
    ui::Button* btn_back() { return &btn_back_; }
    ui::Button* btn_create() { return &btn_create_; }
    ui::Button* btn_qplay() { return &btn_qplay_; }
    ui::Button* btn_free_games() { return &btn_free_games_; }

    // A sample list for the demonstration screens (sends nothing).
    void demo(const std::string& items_json);

signals:
    void rowsChanged();
    void spinnerChanged();

private:
    void set_labels();
    void set_spinner(bool shown);
    void clear_rows();
    void apply_items(const std::vector<hokm_tables_item>& items);

    mysocket* manager_ = nullptr;
    std::vector<TablesRow*> rows_;  // the list's children but the spinner row, which is always last
    bool spinner_ = false;
    ui::Text title_;
    ui::Button btn_search_, btn_back_, btn_create_, btn_qplay_, btn_free_games_;
};

}  // namespace kestrelo
