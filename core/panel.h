#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QUrl>
#include <functional>
#include <vector>

#include "ui/widgets.h"

namespace kestrelo {

enum class SceneId : int { main = 0, table = 1 };

// A screen panel: a node (shown = active) with a view, a scene it currently belongs to and a drawing
// order. How it takes part in the shared moves (into a table scene, "hide every panel", restoring
// the drawing order) is a property of the panel, set once when it is registered.
class Panel : public ui::Node {
    Q_OBJECT
    QML_NAMED_ELEMENT(Panel)
    QML_UNCREATABLE("owned by the core")
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QUrl view READ view CONSTANT)
    Q_PROPERTY(int scene READ scene_index NOTIFY sceneChanged)
    Q_PROPERTY(int z READ z NOTIFY zChanged)
public:
    Panel(QString name, QUrl view, QObject* parent = nullptr);

    QString name() const { return name_; }
    QUrl view() const { return view_; }
    SceneId scene() const { return scene_; }
    int scene_index() const { return static_cast<int>(scene_); }
    void set_scene(SceneId s);
    int z() const { return z_; }
    void set_z(int z);

    void show() { set_active(true); }
    void hide() { set_active(false); }
    bool shown() const { return active(); }

    // Registration properties.
    bool travels_with_table = false;       // moved into an open table scene, in front of its panels, and back
    bool dialog = false;                   // drawn above every ordinary panel (message box, busy mark, network check)
    std::function<void()> close_for_all;   // how "hide every panel" closes it; unset: not touched
    int front_rank = -1;                   // place in the restored drawing order; -1: not reordered
    QPointF home_position;                 // where it goes when it comes back to the main scene
    bool restore_position = false;

signals:
    void sceneChanged();
    void zChanged();

private:
    QString name_;
    QUrl view_;
    SceneId scene_ = SceneId::main;
    int z_ = 0;
};

// Every panel of the program, in registration order, as a list model for the QML shell.
class PanelRegistry : public QAbstractListModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(PanelRegistry)
    QML_UNCREATABLE("owned by the core")
public:
    enum Role { PanelRole = Qt::UserRole + 1, ViewRole, NameRole };
    using QAbstractListModel::QAbstractListModel;

    void add(Panel* p);
    void remove(Panel* p);
    Panel* find(const QString& name) const;
    const std::vector<Panel*>& panels() const { return panels_; }

    // The shared moves.
    void hide_all();                 // every panel with a close_for_all action
    void move_travellers(SceneId to);  // panels that travel with a table (to a table: brought to the front)
    void restore_drawing_order();    // front_rank ascending, then home positions
    void bring_to_front(Panel* p) { p->set_z(next_z(p)); }  // above every panel of its layer

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    int next_z(Panel* p) { return ++next_z_ + (p->dialog ? dialog_layer : 0); }
    static constexpr int dialog_layer = 1'000'000;

    std::vector<Panel*> panels_;
    int next_z_ = 0;
};

}  // namespace kestrelo
