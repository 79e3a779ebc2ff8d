/*
 * Builds the games list and its captions when the panel is first shown and again after a language
 * change. A touched entry passes its game to the manager.
 */
#include "pnl_games.h"

#include "layout.h"
#include "messages.h"
#include "mysocket.h"

namespace kestrelo {

void main_game_list::init(mysocket* Manager, game_Current gameName) {
    manager_ = Manager;
    game_name = gameName;
    icon_ = mysocket::sprite_load_(QString::fromLatin1(kestrelo::game_name(gameName)));
    // Only hokm has a caption; any other game gets an empty one.
    caption_ = gameName == game_Current::hokm ? Manager->tr_(messages::hokm) : QString();
}

void main_game_list::touch() {
    // Does nothing on an entry that was never initialised.
    if (manager_) manager_->gameIconTouch(game_name);
}

Pnl_Games::Pnl_Games(QObject* parent) : Panel("pnl_games", QUrl("qrc:/Kestrelo/Core/GamesView.qml"), parent) {
    btn_qplay_.set_active(false);
    btn_free_games_.set_active(false);
}

void Pnl_Games::show() {
    if (app_language != manager_->app_language) {
        app_language = manager_->app_language;
        reset();
    }
    Panel::show();
}

void Pnl_Games::reset() {
    // Deletion waits for the event loop, since QML may still refer to the old entries until
    // entriesChanged makes it read the new list.
    for (auto* e : content_games_) e->deleteLater();
    content_games_.clear();
    auto* entry = new main_game_list(manager_->App_RightToLeft, this);
    entry->init(manager_, game_Current::hokm);
    content_games_.push_back(entry);
    btn_qplay_.caption()->set_text(manager_->tr_(messages::quick_play));
    btn_qplay_.caption()->set_rtl(manager_->App_RightToLeft);
    btn_free_games_.caption()->set_text(manager_->tr_(messages::free_games));
    rtl_tmp_set_offset({btn_qplay_.caption(), btn_free_games_.caption()}, manager_->app_language);
    // Sent once the new list is complete, because QML reads entries() in response.
    emit entriesChanged();
}

QList<QObject*> Pnl_Games::entries() const { return {content_games_.begin(), content_games_.end()}; }

}  // namespace kestrelo
