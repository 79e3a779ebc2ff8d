#pragma once

#include <QObject>
#include <functional>
#include <vector>

#include "core/enums.h"
#include "core/panel.h"
#include "engine/routine.h"
#include "net/receive_base.h"

namespace kestrelo {

class mysocket;

// One game kind of the free-games list: hands, and what the winners and the losers get.
class FreeGameItem : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(FreeGameItem)
    QML_UNCREATABLE("made by the free-games list")
    Q_PROPERTY(kestrelo::ui::Text* txt_title READ title CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_dast READ dast CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_winner READ winner CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_lose READ lose CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_score READ score_label CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_chip READ chip_label CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_winner_score READ winner_score CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_loser_score READ loser_score CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_winner_chip READ winner_chip CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_loser_chip READ loser_chip CONSTANT)
public:
    FreeGameItem(mysocket* manager, QObject* parent) : QObject(parent), manager_(manager) {}
    void init(int index, const QString& title, const std::array<int, 5>& numbers);
    // Starts a game of this kind: a table of its hands.
    Q_INVOKABLE void touch();
    std::function<void(int hands)> start;

    int index = 0;
    int hands = 0;
    int chip_lose = 0;
    ui::Text* title() { return &title_; }
    ui::Text* dast() { return &dast_; }
    ui::Text* winner() { return &winner_; }
    ui::Text* lose() { return &lose_; }
    ui::Text* score_label() { return &score_; }
    ui::Text* chip_label() { return &chip_; }
    ui::Text* winner_score() { return &winner_score_; }
    ui::Text* loser_score() { return &loser_score_; }
    ui::Text* winner_chip() { return &winner_chip_; }
    ui::Text* loser_chip() { return &loser_chip_; }

private:
    mysocket* manager_;
    ui::Text title_, dast_, winner_, lose_, score_, chip_, winner_score_, loser_score_, winner_chip_, loser_chip_;
};

// The server's game kinds for quick play, for information.
class FreeGames : public Panel {
    Q_OBJECT
    QML_NAMED_ELEMENT(FreeGames)
    QML_UNCREATABLE("owned by the lobby")
    Q_PROPERTY(kestrelo::ui::Button* btn_cancel READ cancel CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_title READ title CONSTANT)
    Q_PROPERTY(QList<QObject*> rows READ rows NOTIFY rowsChanged)
public:
    explicit FreeGames(QObject* parent = nullptr);
    void init(mysocket* manager);
    void show();                                    // asks the server for the list
    void show_items(const std::string& data);       // the fglist answer
    Q_INVOKABLE void btn_cancel_onclick() { hide(); }

    static constexpr std::size_t max_rows = 64;     // a longer list is cut here
    // What touching a kind does: the creation form with the kind's hands (set by the lobby).
    std::function<void(int hands)> start_kind;
    QList<QObject*> rows() const { return {items_.begin(), items_.end()}; }
    ui::Button* cancel() { return &btn_cancel_; }
    ui::Text* title() { return &txt_title_; }

signals:
    void rowsChanged();

private:
    mysocket* manager_ = nullptr;
    std::vector<FreeGameItem*> items_;
    ui::Button btn_cancel_;
    ui::Text txt_title_;
};

// Quick play: a place in the server's matching queue, kept alive while the panel waits.
class QPlay : public Panel {
    Q_OBJECT
    QML_NAMED_ELEMENT(QuickPlay)
    QML_UNCREATABLE("owned by the lobby")
    Q_PROPERTY(kestrelo::ui::Text* txt_searching READ searching CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_count READ count CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_cancel READ cancel CONSTANT)
public:
    // The theme every quick-play table is shown with.
    static constexpr const char* table_theme = "0091009014";
    static constexpr double keep_alive_seconds = 4;

    explicit QPlay(QObject* parent = nullptr);
    // btn_qplay / btn_free: the buttons that start quick play and open the free-games list.
    void init(mysocket* manager, ui::Button* btn_qplay, ui::Button* btn_free, FreeGames* free_games);

    void btn_qplay_OnClick();
    void btn_qplay_OnClick1();
    Q_INVOKABLE void btn_cancel_OnClick();
    void receive_data(const net::receive_Base& message);
    void freegamelist(const net::receive_Base& message);
    void req_lose();
    void call_in_sync();
    void hide();

    // The searching panel with `players` gathered, for the demonstration screens (sends nothing).
    void demo(int players);

    bool keep_alive_running() const { return keep_alive_.running(); }
    ui::Text* searching() { return &txt_searching_; }
    ui::Text* count() { return &txt_count_; }
    ui::Button* cancel() { return &btn_cancel_; }
    App_Language app_language = App_Language::none;

private:
    void set_labels();
    void count_set(int n);
    void keep_alive_start();
    engine::Routine keep_alive();
    void notice(const QString& text, double seconds);

    mysocket* manager_ = nullptr;
    FreeGames* free_games_ = nullptr;
    ui::Button* btn_qplay_ = nullptr;
    ui::Text txt_searching_, txt_count_;
    ui::Button btn_cancel_;
    engine::RoutineGroup routines_;
    engine::Routine keep_alive_;
};

}  // namespace kestrelo
