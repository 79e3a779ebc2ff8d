/*
 * Declares the games panel and the entry objects it offers to QML. The panel creates the entries
 * in reset and publishes them through content_games; each keeps the manager so that a touch can be
 * passed on.
 */
#pragma once

#include <QObject>
#include <vector>

#include "enums.h"
#include "panel.h"

namespace kestrelo {

class mysocket;

// One game in the games list.
class main_game_list : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(GameEntry)
    QML_UNCREATABLE("owned by the games list")
    Q_PROPERTY(QString icon READ icon CONSTANT)
    Q_PROPERTY(QString caption READ caption CONSTANT)
    Q_PROPERTY(bool rightToLeft READ right_to_left CONSTANT)
public:
    main_game_list(bool right_to_left, QObject* parent) : QObject(parent), rtl_(right_to_left) {}
    // Must run before QML sees the entry: icon and caption are CONSTANT properties, so later
    // changes would go unnoticed.
    void init(mysocket* Manager, game_Current gameName);
    Q_INVOKABLE void touch();

    QString icon() const { return icon_; }
    QString caption() const { return caption_; }
    bool right_to_left() const { return rtl_; }
    game_Current game_name = game_Current::none;

private:
    mysocket* manager_ = nullptr;
    QString icon_, caption_;
    // Fixed at construction; a change of direction reaches the list through new entries.
    bool rtl_;
};

class Pnl_Games : public Panel {
    Q_OBJECT
    QML_NAMED_ELEMENT(GamesPanel)
    QML_UNCREATABLE("owned by the core")
    Q_PROPERTY(QList<QObject*> content_games READ entries NOTIFY entriesChanged)
    Q_PROPERTY(kestrelo::ui::Button* btn_qplay READ btn_qplay CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_free_games READ btn_free_games CONSTANT)
public:
    explicit Pnl_Games(QObject* parent = nullptr);
    // Needed before show or reset, which both use the manager unchecked.
    void init(mysocket* manager) { manager_ = manager; }
    void show();
    // Rebuilds unconditionally; the language comparison is made in show.
    void reset();
    QList<QObject*> entries() const;
    // The language the entries were last built for by show; none forces a build at the first
    // opening.
    App_Language app_language = App_Language::none;
    // Quick play and the free-games list of Hokm; hidden until the lobby takes them.
    ui::Button* btn_qplay() { return &btn_qplay_; }
    ui::Button* btn_free_games() { return &btn_free_games_; }

signals:
    void entriesChanged();

private:
    mysocket* manager_ = nullptr;
    // Entries have the panel as their QObject parent, so those still listed are deleted with it.
    std::vector<main_game_list*> content_games_;
    ui::Button btn_qplay_, btn_free_games_;
};

}  // namespace kestrelo
