/*
 * Declares the prize panel and its row type as QML types that QML may read but not create.
 * Children are plain members handed out by address, so a property declared CONSTANT keeps one
 * pointer for the life of its object. The panel keeps three lists of amounts and a pool of rows,
 * and signals a changed row list and a changed layout separately.
 */
#pragma once

#include <QList>
#include <memory>
#include <vector>

#include "core/enums.h"
#include "core/panel.h"
#include "rank_items.h"

namespace kestrelo {

class mysocket;

// One prize of the prize table: a cup picture (places 1 to 3) or the place, and the chips.
class Prize_item : public ui::Node {
    Q_OBJECT
    QML_NAMED_ELEMENT(PrizeItem)
    QML_UNCREATABLE("owned by the prize table")
    Q_PROPERTY(kestrelo::ui::Image* img_cup READ cup CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_rank READ rank CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_amount READ amount CONSTANT)
public:
    using ui::Node::Node;
    // Points into this item, so the pointer is good for as long as the item lives and must not be
    // deleted.
    ui::Image* cup() { return &img_cup_; }
    ui::Text* rank() { return &txt_rank_; }
    ui::Text* amount() { return &txt_amount_; }

private:
    ui::Image img_cup_;
    ui::Text txt_rank_, txt_amount_;
};

// The prize table of the finished leagues: the rules of the rankings, and one row per prize of the
// chosen period.
class ranking_Help : public Panel {
    Q_OBJECT
    QML_NAMED_ELEMENT(RankingHelp)
    QML_UNCREATABLE("owned by the ranking")
    Q_PROPERTY(kestrelo::ui::Text* txt_help READ help CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_daily READ daily CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_weekly READ weekly CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_monthly READ monthly CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_ok READ ok CONSTANT)
    Q_PROPERTY(QList<QObject*> rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(bool rightToLeft READ right_to_left NOTIFY laidOut)
public:
    explicit ranking_Help(QObject* parent = nullptr);
    void init(mysocket* manager);

    // The lists are taken by value: a caller can move its own in, or pass copies and keep them.
    void show(std::vector<std::int64_t> day, std::vector<std::int64_t> week, std::vector<std::int64_t> month);
    Q_INVOKABLE void btn_ok_onclick();
    void period(int p);  // 0 daily, 1 weekly, 2 monthly

    ui::Text* help() { return &txt_help_; }
    ui::Button* daily() { return &btn_daily_; }
    ui::Button* weekly() { return &btn_weekly_; }
    ui::Button* monthly() { return &btn_monthly_; }
    ui::Button* ok() { return &btn_ok_; }
    // Plain pointers for QML, without ownership; the rows themselves belong to `rows_`.
    QList<QObject*> rows() const;
    const std::vector<std::unique_ptr<Prize_item>>& prize_rows() const { return rows_; }
    bool right_to_left() const;

signals:
    void rowsChanged();
    void laidOut();

private:
    void set_rtl();

    // Null in a new panel; install_ranking() passes the core to init() before it hooks up the
    // calls that open the ranking.
    mysocket* manager_ = nullptr;
    App_Language app_language_ = App_Language::none;
    // Three lists, as many as period() has values.
    std::array<std::vector<std::int64_t>, 3> prizes_;
    // Held by pointer because a QObject can be neither copied nor moved; growing the vector leaves
    // each row at its address.
    std::vector<std::unique_ptr<Prize_item>> rows_;
    std::size_t shown_ = 0;
    ui::Text txt_help_;
    ui::Button btn_daily_, btn_weekly_, btn_monthly_, btn_ok_;
    ButtonGroup periods_;
};

}  // namespace kestrelo
