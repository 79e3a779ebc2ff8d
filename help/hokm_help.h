#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

#include "core/panel.h"
#include "engine/routine.h"

namespace kestrelo {

class mysocket;

// The seven help pages of the card table: chips, level and score; the ready list; the two chat
// pages; the member list; chat messages; the user's own icon and menu; the rules of play. Opened
// from the table menu (closed by its close button, and it keeps the page where it was left), or
// by the practice table of the walkthrough, whose last page's Next closes that table.
class hokm_help : public Panel {
    Q_OBJECT
    QML_NAMED_ELEMENT(HokmHelp)
    QML_UNCREATABLE("owned by the table")
    Q_PROPERTY(int pnl_index READ index NOTIFY pageChanged)
    Q_PROPERTY(bool pageShown READ page_shown NOTIFY pageChanged)
    Q_PROPERTY(QStringList texts READ texts NOTIFY pageChanged)
    Q_PROPERTY(QList<double> indicators READ indicators NOTIFY pageChanged)
    Q_PROPERTY(bool rightToLeft READ rtl NOTIFY pageChanged)
    Q_PROPERTY(kestrelo::ui::Button* btn_next READ btn_next CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_next2 READ btn_next2 CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_previous READ btn_previous CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_close READ btn_close CONSTANT)
public:
    static constexpr int pnl_len = 6;  // the last page's index
    static constexpr double grey_off = 0.55, grey_on = 0.8;

    explicit hokm_help(QObject* parent = nullptr);
    ~hokm_help() override;
    // Wires the buttons and joins the panels of the table scene.
    void init(mysocket* manager);
    void show(bool from_main);
    Q_INVOKABLE void btn_next_onclick();
    Q_INVOKABLE void btn_previous_onclick();
    Q_INVOKABLE void btn_close_onclick();
    // The table's panels to put away when the help opens from the menu (the member list, the chat).
    std::function<void()> room_panels_hide;

    bool from_main = false;
    int index() const { return pnl_index_; }
    bool page_shown() const { return page_shown_; }
    QStringList texts() const;
    QList<double> indicators() const { return indicators_; }
    bool rtl() const;
    ui::Button* btn_next() { return &btn_next_; }
    ui::Button* btn_next2() { return &btn_next2_; }
    ui::Button* btn_previous() { return &btn_previous_; }
    ui::Button* btn_close() { return &btn_close_; }

signals:
    void pageChanged();

private:
    void go(int index);
    void set_texts();
    engine::Routine practice_open();

    QPointer<mysocket> manager_;
    int pnl_index_ = 0;
    bool page_shown_ = true;
    int language_ = -1;
    QList<double> indicators_;
    ui::Button btn_next_, btn_next2_, btn_previous_, btn_close_;
    engine::RoutineGroup routines_;
};

}  // namespace kestrelo
