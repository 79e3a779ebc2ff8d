/*
 * Declares the two panels that QML draws from C++ state: one takes a trump choice, the other
 * presents a finished game. QML cannot create them; it reads their child widgets through constant
 * properties, so the pointers stay the same while the widgets' contents change. Each panel owns
 * its widgets, holds the manager without owning it, and reports back through a function stored by
 * init(). Call init() before showing either panel, then set_active() or show() to open it.
 */
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "core/ui/widgets.h"

namespace kestrelo {

// Named only, as the panels hold just a pointer to it; the .cpp includes the full class.
class mysocket;

// The hakem's trump choice: nine choices "suit0" .. "suit8", the digit being the trump value. The
// three no-trump pictures are dimmed unless the table allows them; 4 and 5 are never accepted.
class pnl_Suits : public ui::Node {
    Q_OBJECT
    QML_NAMED_ELEMENT(TrumpPanel)
    QML_UNCREATABLE("owned by the table")
    Q_PROPERTY(QList<QObject*> choices READ choices CONSTANT)
public:
    // Creates all nine images at once, so choice() has an object for every index from 0 to 8, even
    // the two inactive places.
    explicit pnl_Suits(QObject* parent = nullptr);
    // Until this is called, touches are dropped, since user0Suit() needs both a manager and a
    // callback. An empty callback is accepted and simply not called.
    void init(mysocket* manager, std::function<void(int suit)> user0_Suit_Clicked);
    // `sna` sets the three no-trump pictures to full opacity when true and to `dimmed` when false.
    // It must be given on each opening, because the panel keeps no other record of it.
    void set_active(bool setactive, bool sna);
    // A touch on choice `index` (its digit).
    Q_INVOKABLE void user0Suit(int index);

    // Builds a new list on each call, but the pointers in it are the same for the panel's whole
    // life, which is what CONSTANT promises.
    QList<QObject*> choices() const;
    // `i` must be 0 to 8; it is not checked here, and user0Suit() tests its index before using the
    // array.
    ui::Image* choice(int i) { return suit_[static_cast<std::size_t>(i)].get(); }
    ui::Image* suit_s() { return choice(6); }
    ui::Image* suit_n() { return choice(7); }
    ui::Image* suit_a() { return choice(8); }
    // Both a look and a lock: user0Suit() refuses a choice whose alpha is within 0.001 of this
    // value, so giving a picture this opacity for another reason would also disable it.
    static constexpr double dimmed = 0.295;

private:
    // Becomes null by itself when the manager is destroyed, so the checks on it stay meaningful.
    QPointer<mysocket> manager_;
    std::function<void(int)> clicked_;
    std::array<std::unique_ptr<ui::Image>, 9> suit_;
};

// The end-of-game panel: result, chips and score for a player, the two teams with their hands, kots
// and hakem kots, and the goal.
class end_Game : public ui::Node {
    Q_OBJECT
    QML_NAMED_ELEMENT(EndGamePanel)
    QML_UNCREATABLE("owned by the table")
    Q_PROPERTY(kestrelo::ui::Text* txt_game_over READ txt_game_over CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_win READ txt_win CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_team_0_player_1 READ txt_team_0_player_1 CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_team_0_player_2 READ txt_team_0_player_2 CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_team_1_player_1 READ txt_team_1_player_1 CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_team_1_player_2 READ txt_team_1_player_2 CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_goal READ txt_goal CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_dast READ txt_dast CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_kot READ txt_kot CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_h_kot READ txt_h_kot CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_team_0_dast READ txt_team_0_dast CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_team_1_dast READ txt_team_1_dast CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_team_0_kot READ txt_team_0_kot CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_team_1_kot READ txt_team_1_kot CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_team_0_h_kot READ txt_team_0_h_kot CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_team_1_h_kot READ txt_team_1_h_kot CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_coin READ txt_coin CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_score READ txt_score CONSTANT)
    Q_PROPERTY(kestrelo::ui::Node* pnl_you_win READ pnl_you_win CONSTANT)
    Q_PROPERTY(kestrelo::ui::Node* pnl_scores READ pnl_scores CONSTANT)
    Q_PROPERTY(kestrelo::ui::Node* img_chip READ img_chip CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_ok READ btn_ok CONSTANT)
    Q_PROPERTY(int resultFontSize READ result_font_size NOTIFY changed)
    Q_PROPERTY(bool rtl READ rtl NOTIFY changed)
public:
    explicit end_Game(QObject* parent = nullptr);
    // OK hands the levels text, the score and the chips back.
    void init(mysocket* manager, std::function<void(const std::string& levels, qint64 score, qint64 chip)> ok);
    // `player_0_2_id` is a comma-separated list of one server team's ids, compared with the
    // manager's ids of seats 0 and 2; call this while those are still set. `players` is in seat
    // order, so partners are two apart: 0 with 2, and 1 with 3.
    void show(bool win, qint64 coin, qint64 score, bool i_am_player, const std::array<QString, 4>& players, int goal,
              int team_0_dast, int team_1_dast, int team_0_kot, int team_1_kot, int team_0_h_kot, int team_1_h_kot,
              const std::string& player_0_2_id, const std::string& level_for_update);
    // Does nothing while the panel is hidden.
    void btn_ok_onclick();

    qint64 chip = 0;
    qint64 score = 0;
    std::string level_4_update;

// Pastes an underscore to the name: txt_goal becomes an accessor returning the address of
// txt_goal_. The name must therefore match both the member and the READ part of its property.
#define KESTRELO_END_TEXT(n) \
    ui::Text* n() { return &n##_; }
    KESTRELO_END_TEXT(txt_game_over)
    KESTRELO_END_TEXT(txt_win)
    KESTRELO_END_TEXT(txt_team_0_player_1)
    KESTRELO_END_TEXT(txt_team_0_player_2)
    KESTRELO_END_TEXT(txt_team_1_player_1)
    KESTRELO_END_TEXT(txt_team_1_player_2)
    KESTRELO_END_TEXT(txt_goal)
    KESTRELO_END_TEXT(txt_dast)
    KESTRELO_END_TEXT(txt_kot)
    KESTRELO_END_TEXT(txt_h_kot)
    KESTRELO_END_TEXT(txt_team_0_dast)
    KESTRELO_END_TEXT(txt_team_1_dast)
    KESTRELO_END_TEXT(txt_team_0_kot)
    KESTRELO_END_TEXT(txt_team_1_kot)
    KESTRELO_END_TEXT(txt_team_0_h_kot)
    KESTRELO_END_TEXT(txt_team_1_h_kot)
    KESTRELO_END_TEXT(txt_coin)
    KESTRELO_END_TEXT(txt_score)
#undef KESTRELO_END_TEXT
    ui::Node* pnl_you_win() { return &pnl_you_win_; }
    ui::Node* pnl_scores() { return &pnl_scores_; }
    ui::Node* img_chip() { return &img_chip_; }
    ui::Button* btn_ok() { return &btn_ok_; }
    // 17 for right-to-left languages, otherwise 15.
    int result_font_size() const;
    // False while there is no manager, so a binding may read it before init().
    bool rtl() const;

signals:
    // Emitted by show() alone; a language change while the panel is open does not raise it.
    void changed();

private:
    QPointer<mysocket> manager_;
    // Takes levels, score, chip in that order, while show() takes the coin before the score. Both
    // numbers are qint64, so the compiler would not notice them exchanged.
    std::function<void(const std::string&, qint64, qint64)> ok_;
    ui::Text txt_game_over_, txt_win_, txt_team_0_player_1_, txt_team_0_player_2_, txt_team_1_player_1_,
        txt_team_1_player_2_, txt_goal_, txt_dast_, txt_kot_, txt_h_kot_, txt_team_0_dast_, txt_team_1_dast_,
        txt_team_0_kot_, txt_team_1_kot_, txt_team_0_h_kot_, txt_team_1_h_kot_, txt_coin_, txt_score_;
    // The first two are switched on for a player and off for a viewer; the chip picture also
    // depends on the coin.
    ui::Node pnl_you_win_, pnl_scores_, img_chip_;
    ui::Button btn_ok_;
};

}  // namespace kestrelo
