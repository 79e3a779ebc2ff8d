/*
 * Declares the stake help panel and the row object it makes for each table level, both readable
 * from QML but not creatable there. The panel holds its rows, title and button, while the figures
 * stay in the core's table that the manager reaches. init has to come before show or a lookup, as
 * they go through the manager pointer. After a rebuild, rowsChanged tells the view to fetch the
 * rows again.
 */
#pragma once

#include <QObject>
#include <vector>

#include "core/enums.h"
#include "core/panel.h"

namespace kestrelo {

class mysocket;

// One table level in the stake help: title, top prize, what a loss costs, entry fee.
class Zarib_Item : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ZaribItem)
    QML_UNCREATABLE("made by the stake help")
    Q_PROPERTY(kestrelo::ui::Text* txt_title READ title CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_top_prize READ top_prize_label CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_lose READ lose_label CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_entry_fee READ entry_fee_label CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_winner_score READ winner_score CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_losser_score READ losser_score CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_winner_chip READ winner_chip CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_losser_chip READ losser_chip CONSTANT)
public:
    // The parent given here owns the row; the manager is merely borrowed and must outlive it.
    Zarib_Item(mysocket* manager, QObject* parent) : QObject(parent), manager_(manager) {}
    // Writes the eight labels in the manager's current language. A row does not follow a later
    // language change; the panel replaces it instead.
    void init(const QString& zarib, qint64 winner_score, qint64 losser_score, qint64 winner_chip, qint64 losser_chip);

    ui::Text* title() { return &title_; }
    ui::Text* top_prize_label() { return &top_prize_; }
    ui::Text* lose_label() { return &lose_; }
    ui::Text* entry_fee_label() { return &entry_fee_; }
    ui::Text* winner_score() { return &winner_score_; }
    ui::Text* losser_score() { return &losser_score_; }
    ui::Text* winner_chip() { return &winner_chip_; }
    ui::Text* losser_chip() { return &losser_chip_; }

private:
    mysocket* manager_;
    // Held by value, so the pointers the constant properties hand to QML stay the same for the
    // row's life and just the texts change.
    ui::Text title_, top_prize_, lose_, entry_fee_, winner_score_, losser_score_, winner_chip_, losser_chip_;
};

// The stake help: every table level with its prizes and fee. Its lookups read the core's stake
// table, the one the table and the room read too.
class Zarib_Help : public Panel {
    Q_OBJECT
    QML_NAMED_ELEMENT(ZaribHelp)
    QML_UNCREATABLE("owned by the lobby")
    Q_PROPERTY(kestrelo::ui::Text* txt_title READ title CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_ok READ ok CONSTANT)
    Q_PROPERTY(QList<QObject*> rows READ rows NOTIFY rowsChanged)
public:
    explicit Zarib_Help(QObject* parent = nullptr);
    void init(mysocket* manager);
    // Refreshes the rows if they are out of date before it opens the panel.
    void show();
    Q_INVOKABLE void btn_ok_onclick() { hide(); }

    const std::vector<std::string>& hokm_zarib_get() const;
    qint64 get_entry_fee(int zarib_index) const;
    qint64 get_win_chip(int table_level) const;
    QString level_title(int level) const;
    qint64 get_score(int level, bool win) const;

    // Builds a fresh list on each call. The pointers in it are good until the next rebuild, which
    // schedules the old rows for deletion.
    QList<QObject*> rows() const { return {items_.begin(), items_.end()}; }
    // How often the rows were built, which shows whether a show reused them.
    int rebuilds() const { return rebuilds_; }
    ui::Text* title() { return &txt_title_; }
    ui::Button* ok() { return &btn_ok_; }
    // The language of the last build. It starts at none, so the first show in a real language
    // builds the rows.
    App_Language app_language = App_Language::none;

signals:
    void rowsChanged();

private:
    void rebuild();

    mysocket* manager_ = nullptr;
    // Starts at -1, a mark for no table read yet.
    int table_revision_ = -1;
    int rebuilds_ = 0;
    // In the table's order. The panel owns the rows as their QObject parent, not through this
    // vector.
    std::vector<Zarib_Item*> items_;
    ui::Text txt_title_;
    ui::Button btn_ok_;
};

}  // namespace kestrelo
