#pragma once

#include <QColor>
#include <QObject>

#include "core/panel.h"

namespace kestrelo {

class mysocket;

// Where a level's progress bar runs and how it is coloured, from the level and the score.
struct Level_Bar {
    qint64 min = 0, max = 1, value = 0;
    QColor fill;
    bool above_top = false;  // the score is beyond the level's top score

    static Level_Bar of(int level, qint64 score);
    // The highest score of `level` before the next one.
    static qint64 top_score(int level);
    static const QColor fill_above;  // (0.725, 0.725, 0.725)
    static const QColor fill_below;  // (1, 1, 0.785)
};

// The level bar: the account-menu button, level name and score with the progress to the next level
// (once a game is chosen), and chips.
class pnl_Level : public Panel {
    Q_OBJECT
    QML_NAMED_ELEMENT(LevelPanel)
    QML_UNCREATABLE("owned by the lobby")
    Q_PROPERTY(kestrelo::ui::Node* pnl_level_score READ level_score CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_level_title READ level_title CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_level READ level CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_score_title READ score_title CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_score READ score CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_coin READ coin CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_bar_max READ bar_max_text CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_menu READ menu CONSTANT)
    Q_PROPERTY(double barMin READ bar_min NOTIFY barChanged)
    Q_PROPERTY(double barMax READ bar_max NOTIFY barChanged)
    Q_PROPERTY(double barValue READ bar_value NOTIFY barChanged)
    Q_PROPERTY(QColor barColor READ bar_color NOTIFY barChanged)
    Q_PROPERTY(bool rightToLeft READ right_to_left NOTIFY barChanged)
public:
    explicit pnl_Level(QObject* parent = nullptr);

    // menu_name: the account menu panel the menu button opens (looked up when touched).
    void init(mysocket* manager, QString menu_name = QStringLiteral("pnl_menu"));
    void coin_set(qint64 val);
    void level_score_set(int level, qint64 score);
    void level_score_show(bool val);

    const Level_Bar& bar() const { return bar_; }
    ui::Node* level_score() { return &pnl_level_score_; }
    ui::Text* level_title() { return &txt_level_title_; }
    ui::Text* level() { return &txt_level_; }
    ui::Text* score_title() { return &txt_score_title_; }
    ui::Text* score() { return &txt_score_; }
    ui::Text* coin() { return &txt_coin_; }
    ui::Text* bar_max_text() { return &txt_bar_max_; }
    ui::Button* menu() { return &btn_menu_; }
    double bar_min() const { return static_cast<double>(bar_.min); }
    double bar_max() const { return static_cast<double>(bar_.max); }
    double bar_value() const { return static_cast<double>(bar_.value); }
    QColor bar_color() const { return bar_.fill; }
    bool right_to_left() const;
    // The chips were touched: the free-coin panel opens (once that feature is there).
    Q_INVOKABLE void coin_touched();

signals:
    void barChanged();

private:
    void set_rtl();
    void btn_menu_onclick();

    mysocket* manager_ = nullptr;
    QString menu_name_;
    int level_ = 0;
    qint64 score_ = 0, coin_ = 0;
    Level_Bar bar_;
    ui::Node pnl_level_score_;
    ui::Text txt_level_title_, txt_level_, txt_score_title_, txt_score_, txt_coin_, txt_bar_max_;
    ui::Button btn_menu_;
};

}  // namespace kestrelo
