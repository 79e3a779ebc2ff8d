/*
 * Fills the stake help from the core's stake table and answers lookups on that table. show
 * compares the language and the table's revision with those of the last build, rebuilds the rows
 * if either differs, and then opens the panel. The lookups pass straight to the table, so they
 * hold even before the panel was first shown, but they need init to have set the manager.
 */
#include "zarib_help.h"

#include "core/layout.h"
#include "core/messages.h"
#include "core/mysocket.h"

namespace kestrelo {

void Zarib_Item::init(const QString& zarib, qint64 winner_score, qint64 losser_score, qint64 winner_chip, qint64 losser_chip) {
    const bool rtl = manager_->App_RightToLeft;
    title_.set_text(zarib);
    top_prize_.set_text(manager_->tr_(messages::top_prize));
    lose_.set_text(manager_->tr_(messages::lose));
    entry_fee_.set_text(manager_->tr_(messages::entry_fee));
    // The sign is joined on before num2lang converts the digits, so 40 becomes "+40" first and is
    // then written in the user's numerals.
    winner_score_.set_text(manager_->num2lang("+" + QString::number(winner_score)));
    losser_score_.set_text(manager_->num2lang("-" + QString::number(losser_score)));
    winner_chip_.set_text(manager_->num2lang(winner_chip));
    losser_chip_.set_text(manager_->num2lang(losser_chip));
    for (ui::Text* t : {&title_, &top_prize_, &lose_, &entry_fee_, &winner_score_, &losser_score_, &winner_chip_, &losser_chip_})
        t->set_rtl(rtl);
}

Zarib_Help::Zarib_Help(QObject* parent) : Panel("zarib_help", QUrl("qrc:/Kestrelo/Lobby/ZaribHelpView.qml"), parent) {}

void Zarib_Help::init(mysocket* manager) {
    manager_ = manager;
    connect(&btn_ok_, &ui::Button::clicked, this, &Zarib_Help::btn_ok_onclick);
}

void Zarib_Help::show() {
    // Rows are laid out again only for a new language (or a new table from the server).
    if (app_language != manager_->app_language || table_revision_ != manager_->hz.revision()) {
        // Both marks are stored so that the next show with nothing changed skips the rebuild.
        app_language = manager_->app_language;
        table_revision_ = manager_->hz.revision();
        rebuild();
    }
    Panel::show();
}

void Zarib_Help::rebuild() {
    ++rebuilds_;
    // deleteLater keeps the old rows alive until control is back in the event loop, because the
    // view may hold them until rowsChanged makes it read the new list.
    for (auto* i : items_) i->deleteLater();
    items_.clear();
    txt_title_.set_text(manager_->tr_(messages::table_level));
    txt_title_.set_rtl(manager_->App_RightToLeft);
    btn_ok_.caption()->set_text(manager_->tr_(messages::basheh));
    rtl_tmp_set_offset({btn_ok_.caption()}, manager_->app_language);
    const int lang = static_cast<int>(manager_->app_language);
    for (std::size_t r = 0; r < manager_->hz.rows().size(); ++r) {
        const Zarib_Table::Row& row = manager_->hz.rows()[r];
        auto* item = new Zarib_Item(manager_, this);
        // Picks the title's column: language 2 takes column 1, language 3 column 2, and other
        // values fall back to column 0.
        const std::size_t t = lang == 2 || lang == 3 ? static_cast<std::size_t>(lang - 1) : 0;
        // The entry fee is what a loser is out of pocket, so it goes in as the loser's chips.
        item->init(QString::fromStdString(row.title[t]), row.winner_score, row.loser_score, row.winner_chip, row.entry_fee);
        items_.push_back(item);
    }
    emit rowsChanged();
}

const std::vector<std::string>& Zarib_Help::hokm_zarib_get() const { return manager_->hz.hokm_zarib_get(); }
qint64 Zarib_Help::get_entry_fee(int zarib_index) const { return manager_->hz.get_entry_fee(zarib_index); }
qint64 Zarib_Help::get_win_chip(int table_level) const { return manager_->hz.get_win_chip(table_level); }
qint64 Zarib_Help::get_score(int level, bool win) const { return manager_->hz.get_score(level, win); }
QString Zarib_Help::level_title(int level) const {
    return QString::fromStdString(manager_->hz.level_title(level, static_cast<int>(manager_->app_language)));
}

}  // namespace kestrelo
