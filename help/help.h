#pragma once

#include <QObject>
#include <QPointF>

#include "core/panel.h"
#include "engine/loop.h"
#include "engine/routine.h"
#include "table/hud_marks.h"

namespace kestrelo {

class mysocket;

// The first-run walkthrough in the lobby: a welcome page, touching the Hokm game, a sample table
// list, a sample table-creation form, then a practice table played without the service, and a
// page about registering. While it runs no server traffic is handled and nothing is sent; every
// way it closes gives the traffic back.
class Help : public Panel {
    Q_OBJECT
    QML_NAMED_ELEMENT(HelpWalkthrough)
    QML_UNCREATABLE("owned by the help")
    Q_PROPERTY(int page READ page NOTIFY changed)
    Q_PROPERTY(bool descShown READ desc_shown NOTIFY changed)
    Q_PROPERTY(double pi READ pi NOTIFY changed)
    Q_PROPERTY(bool rightToLeft READ rtl NOTIFY changed)
    Q_PROPERTY(QStringList texts READ texts NOTIFY changed)
    Q_PROPERTY(kestrelo::ui::Button* btn_ok READ btn_ok CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_game READ btn_game CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_plus READ btn_plus CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_create READ btn_create CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_ok_5 READ btn_ok_5 CONSTANT)
    Q_PROPERTY(kestrelo::Hand_Icon* hand READ hand CONSTANT)
public:
    // Where the pages' controls stand, in canvas units from the top left of a 720-wide page; the
    // view lays them out at these places and the hand points at them.
    static constexpr QPointF game_item{360, 560};
    static constexpr QPointF plus_button{600, 1030};
    static constexpr QPointF create_button{360, 1080};
    // Which way the hand points, clockwise from straight down.
    static constexpr double down = 0, up = 180, up_right = 225;
    static constexpr int practice_chips = 200;
    static constexpr const char* practice_table_key = "cHJh";  // four base64 characters, never used

    explicit Help(QObject* parent = nullptr);
    ~Help() override;
    void init(mysocket* manager);

    // The walkthrough opens (not at a table).
    void show();
    // Page 5, once the practice table has closed.
    void show_2();
    // Hides every page, the hand and the component; stops the scrolling.
    void hide();
    // Any way out (the back key, a reconnect): hidden, and the session's traffic handled again.
    void close();
    // From the walkthrough's first page to the end of page 5, the practice table included.
    bool running() const { return running_; }
    // The walkthrough at `page` (1 to 5) with its waits run out, for demonstrations (no service).
    void demo(int page);

    void btn_ok_onclick();          // page 1
    void btn_game_onclick();        // page 2: the Hokm game
    void btn_plus_onclick();        // page 3: a new table
    void btn_create_onclick();      // page 4: the practice table
    void btn_ok_5_onclick();        // page 5

    int page() const { return page_; }
    bool desc_shown() const { return desc_shown_; }
    double pi() const { return pi_; }
    bool rtl() const;
    QStringList texts() const;
    ui::Button* btn_ok() { return &btn_ok_; }
    ui::Button* btn_game() { return &btn_game_; }
    ui::Button* btn_plus() { return &btn_plus_; }
    ui::Button* btn_create() { return &btn_create_; }
    ui::Button* btn_ok_5() { return &btn_ok_5_; }
    Hand_Icon* hand() { return &hand_; }

signals:
    void changed();

private:
    void open(int page);
    void finish(bool send_end);
    engine::Routine page_3();
    engine::Routine page_4();

    mysocket* manager_ = nullptr;
    bool init_ = false;
    bool running_ = false;
    bool anim = false;
    int page_ = 0;
    bool desc_shown_ = false;
    double pi_ = 1;
    ui::Button btn_ok_, btn_game_, btn_plus_, btn_create_, btn_ok_5_;
    Hand_Icon hand_;
    engine::Loop::Hook hand_step_;
    engine::Routine page_routine_;
    engine::RoutineGroup routines_;
};

}  // namespace kestrelo
