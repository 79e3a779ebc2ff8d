/*
 * Fills the table's two panels and passes the user's answer on through the callback given to
 * init(). The trump panel builds its images once, marks locked choices by their opacity and reads
 * that opacity back when a touch arrives. The end panel copies one game's figures into its
 * widgets, keeps three values aside and hands them over when OK is pressed. Both start hidden, and
 * end_Game::show() needs init() first, since it takes texts and seat ids from the manager.
 */
#include "hud_panels.h"

#include <QStringList>

#include "core/messages.h"
#include "core/mysocket.h"

namespace kestrelo {

// --- trump panel -------------------------------------------------------------------------------------------

pnl_Suits::pnl_Suits(QObject* parent) : ui::Node(parent) {
    for (int i = 0; i < 9; ++i) {
        auto& s = suit_[static_cast<std::size_t>(i)];
        s = std::make_unique<ui::Image>();
        s->setObjectName(QStringLiteral("suit%1").arg(i));
        s->set_source(QStringLiteral("qrc:/images/suit%1.png").arg(i));
        // Values 4 and 5 name no trump: their places stay empty.
        s->set_active(i != 4 && i != 5);
    }
    // The two-argument set_active() hides the base's one, so the base has to be named here.
    ui::Node::set_active(false);
}

void pnl_Suits::init(mysocket* manager, std::function<void(int)> user0_Suit_Clicked) {
    manager_ = manager;
    clicked_ = std::move(user0_Suit_Clicked);
}

QList<QObject*> pnl_Suits::choices() const {
    QList<QObject*> out;
    for (const auto& s : suit_) out << s.get();
    return out;
}

void pnl_Suits::set_active(bool setactive, bool sna) {
    // Opacity is renewed only on opening; `sna` has no effect when the panel closes.
    if (setactive) {
        for (ui::Image* c : {suit_s(), suit_n(), suit_a()}) c->set_color(QColor::fromRgbF(1, 1, 1, sna ? 1 : dimmed));
    }
    ui::Node::set_active(setactive);
}

void pnl_Suits::user0Suit(int index) {
    if (index < 0 || index > 8 || !active()) return;
    const ui::Image& c = *suit_[static_cast<std::size_t>(index)];
    // QColor keeps alpha as a 16-bit integer, so 0.295 comes back slightly off and an exact
    // comparison would miss it.
    if (std::abs(c.color().alphaF() - dimmed) < 1e-3) return;
    if (c.objectName() == "suit4" || c.objectName() == "suit5") return;
    // A touch counts only while the manager's `time` is true; a manager already destroyed reads as
    // null and refuses too.
    if (!manager_ || !manager_->time) return;
    if (clicked_) clicked_(index);
}

// --- end panel ----------------------------------------------------------------------------------------------

end_Game::end_Game(QObject* parent) : ui::Node(parent) {
    ui::Node::set_active(false);
    QObject::connect(&btn_ok_, &ui::Button::clicked, this, [this] { btn_ok_onclick(); });
}

void end_Game::init(mysocket* manager, std::function<void(const std::string&, qint64, qint64)> ok) {
    manager_ = manager;
    ok_ = std::move(ok);
}

int end_Game::result_font_size() const { return rtl() ? 17 : 15; }
bool end_Game::rtl() const { return manager_ && manager_->App_RightToLeft; }

void end_Game::show(bool win, qint64 coin, qint64 score_, bool i_am_player, const std::array<QString, 4>& players,
                    int goal, int team_0_dast, int team_1_dast, int team_0_kot, int team_1_kot, int team_0_h_kot,
                    int team_1_h_kot, const std::string& player_0_2_id, const std::string& level_for_update) {
    mysocket& m = *manager_;
    // 1.
    chip = coin;
    // Kept until OK is pressed, when btn_ok_onclick() hands them back.
    score = score_;
    level_4_update = level_for_update;
    txt_game_over_.set_text(m.tr_(messages::game_over));
    // 2. The left column is always seats 0 and 2, whichever server team they are.
    const QStringList team0 = QString::fromStdString(player_0_2_id).split(',', Qt::SkipEmptyParts);
    const auto in_team0 = [&](const QString& id) { return !id.isEmpty() && team0.contains(id.trimmed()); };
    // `players` holds the names; the seats' ids are still the core's until the game is cleared.
    if (!in_team0(m.players_Id[0]) && !in_team0(m.players_Id[2])) {
        // With seats u_me, u_b, u_c, u_a and the list "u_a,u_b", neither seat 0 nor seat 2 is
        // listed, so kots 1 and 3 become 3 and 1. One listed seat is enough to prevent the swap.
        // The dast counts are shown as passed.
        std::swap(team_0_kot, team_1_kot);
        std::swap(team_0_h_kot, team_1_h_kot);
    }
    // 3.
    pnl_you_win_.set_active(i_am_player);
    pnl_scores_.set_active(i_am_player);
    if (i_am_player) {
        txt_win_.set_text(m.tr_(win ? messages::you_won : messages::you_lost));
        // With a coin of 0 or less, both the amount and its picture are hidden.
        const bool chips = coin > 0;
        txt_coin_.set_active(chips);
        img_chip_.set_active(chips);
        if (chips) txt_coin_.set_text("+" + m.num2lang(coin));
        // Only a gain needs a sign added: 10 gives "+10", while -10 already carries its minus and
        // 0 stays bare.
        txt_score_.set_text((score_ > 0 ? QStringLiteral("+") : QString()) + m.num2lang(score_));
    }
    // 4.
    txt_team_0_player_1_.set_text(players[0]);
    txt_team_0_player_2_.set_text(players[2]);
    txt_team_1_player_1_.set_text(players[1]);
    txt_team_1_player_2_.set_text(players[3]);
    txt_goal_.set_text(m.tr_(messages::goal) + " " + m.num2lang(goal) + " " + m.tr_(messages::dast_));
    txt_dast_.set_text(m.tr_(messages::dast_));
    txt_kot_.set_text(m.tr_(messages::kot));
    txt_h_kot_.set_text(m.tr_(messages::hakem_kot));
    txt_team_0_dast_.set_text(m.num2lang(team_0_dast));
    txt_team_1_dast_.set_text(m.num2lang(team_1_dast));
    txt_team_0_kot_.set_text(m.num2lang(team_0_kot));
    txt_team_1_kot_.set_text(m.num2lang(team_1_kot));
    txt_team_0_h_kot_.set_text(m.num2lang(team_0_h_kot));
    txt_team_1_h_kot_.set_text(m.num2lang(team_1_h_kot));
    btn_ok_.caption()->set_text(m.tr_(messages::basheh));
    const bool r = m.App_RightToLeft;
    for (ui::Text* t : {&txt_game_over_, &txt_win_, &txt_team_0_player_1_, &txt_team_0_player_2_,
                        &txt_team_1_player_1_, &txt_team_1_player_2_, &txt_goal_, &txt_dast_, &txt_kot_, &txt_h_kot_,
                        &txt_coin_, &txt_score_, btn_ok_.caption()})
        t->set_rtl(r);
    // Tells bindings to read the font size and direction again before the panel appears.
    emit changed();
    set_active(true);
}

void end_Game::btn_ok_onclick() {
    if (!active()) return;
    // Hidden before the callback runs, so a repeated click stops at the check above and a callback
    // that shows the panel again is not undone.
    set_active(false);
    if (ok_) ok_(level_4_update, score, chip);
}

}  // namespace kestrelo
