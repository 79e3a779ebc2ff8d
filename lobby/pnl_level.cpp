/*
 * Turns a level and a score into the texts and progress range that the level bar draws.
 * Level_Bar::of takes the range from a score table, or from a formula at high levels, and
 * pnl_Level keeps the last level, score and chips so it can write them again when the language
 * changes. init has to come before the setters, which use the manager for translation and digits.
 */
#include "pnl_level.h"

#include <array>

#include "core/layout.h"
#include "core/messages.h"
#include "core/mysocket.h"

namespace kestrelo {

namespace {
// Index = level - 1. Entry 1 is -1, so any score puts a level-2 player beyond the top of level 2.
constexpr std::array<qint64, 14> hokm_score_table = {0, -1, 249, 699, 1399, 2499, 3799, 5599, 7999, 10299, 12899, 15599, 18499, 21999};
}  // namespace

const QColor Level_Bar::fill_above = QColor::fromRgbF(0.725f, 0.725f, 0.725f, 1);
const QColor Level_Bar::fill_below = QColor::fromRgbF(1, 1, 0.785f, 1);

// The table ends at level 14 with 21999 and the formula carries on from it: level 15 gives 15 *
// 2000 - 6001 = 23999.
qint64 Level_Bar::top_score(int level) {
    if (level >= 15) return static_cast<qint64>(level) * 2000 - 6001;
    if (level >= 1) return hokm_score_table[static_cast<std::size_t>(level - 1)];
    return hokm_score_table[0];  // level 0 and below: no progress to show
}

// A score beyond the level's top gets the next level's range. At level 5, whose top is 1399, a
// score of 1500 runs from 1400 to 2499, while 1000 runs from 700 to 1399. The value is not clamped
// to the range.
Level_Bar Level_Bar::of(int level, qint64 score) {
    Level_Bar b;
    b.above_top = score > top_score(level);
    b.fill = b.above_top ? fill_above : fill_below;
    const qint64 a = b.above_top ? level : static_cast<qint64>(level) - 1;
    if (a > 13) {
        b.min = a * 2000 - 6000;
        b.max = b.min + 1999;
        b.value = score;
    } else if (a > 1) {
        // From the top of the level below plus one to the top of this one (indices count from 0).
        b.min = hokm_score_table[static_cast<std::size_t>(a - 1)] + 1;
        b.max = hokm_score_table[static_cast<std::size_t>(a)];
        b.value = score;
    } else {
        // No range is kept for levels this low, so the bar is empty; max stays above min to give
        // it a width.
        b.min = 0;
        b.max = 1;
        b.value = 0;
    }
    return b;
}

pnl_Level::pnl_Level(QObject* parent) : Panel("pnl_level", QUrl("qrc:/Kestrelo/Lobby/LevelView.qml"), parent) {
    pnl_level_score_.set_active(false);
    bar_ = Level_Bar::of(0, 0);
}

void pnl_Level::init(mysocket* manager, QString menu_name) {
    manager_ = manager;
    menu_name_ = std::move(menu_name);
    connect(&btn_menu_, &ui::Button::clicked, this, &pnl_Level::btn_menu_onclick);
    // Numbers are written in the app's language too, so the kept values are set again along with
    // the titles.
    connect(manager_, &mysocket::languageChanged, this, [this] {
        set_rtl();
        level_score_set(level_, score_);
        coin_set(coin_);
    });
    set_rtl();
    coin_set(manager_->coin);
}

bool pnl_Level::right_to_left() const { return manager_ && manager_->App_RightToLeft; }

void pnl_Level::set_rtl() {
    txt_level_title_.set_text(manager_->tr_(messages::level));
    txt_score_title_.set_text(manager_->tr_(messages::score_));
    btn_menu_.caption()->set_text(QStringLiteral("\u2630"));
    for (ui::Text* t : {&txt_level_title_, &txt_level_, &txt_score_title_, &txt_score_, &txt_coin_, &txt_bar_max_}) t->set_rtl(manager_->App_RightToLeft);
    // rightToLeft is announced by this signal as well, so it is sent even though the bar's numbers
    // are unchanged.
    emit barChanged();
}

void pnl_Level::coin_set(qint64 val) {
    coin_ = val;
    txt_coin_.set_text(manager_->num2lang(val));
}

void pnl_Level::level_score_set(int level, qint64 score) {
    level_ = level;
    score_ = score;
    txt_level_.set_text(manager_->num2lang(mysocket::card_level(level)));
    txt_score_.set_text(manager_->num2lang(score));
    bar_ = Level_Bar::of(level, score);
    txt_bar_max_.set_text(manager_->num2lang(bar_.max));
    emit barChanged();
}

void pnl_Level::level_score_show(bool val) {
    // The account menu's button stays beside the level, in the lobby and at a table.
    pnl_level_score_.set_active(val);
}

void pnl_Level::btn_menu_onclick() {
    if (Panel* menu = manager_->panels().find(menu_name_)) menu->show();
}

void pnl_Level::coin_touched() {
    if (manager_ && manager_->hooks.free_coin_open) manager_->hooks.free_coin_open();
}

}  // namespace kestrelo
