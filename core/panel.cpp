/*
 * Implements panels and the registry that lists them for QML. Panels signal changes of scene and
 * z, while the registry hands out z values from a rising counter, so the panel numbered last is
 * drawn in front within its layer. The shared moves work by renumbering panels, never by
 * reordering the list, so model rows keep registration order.
 */
#include "panel.h"

#include <QQmlEngine>
#include <algorithm>

namespace kestrelo {

// A panel starts hidden, until show is called.
Panel::Panel(QString name, QUrl view, QObject* parent) : ui::Node(parent), name_(std::move(name)), view_(std::move(view)) {
    set_active(false);
}

void Panel::set_scene(SceneId s) {
    if (s == scene_) return;
    scene_ = s;
    emit sceneChanged();
}

void Panel::set_z(int z) {
    if (z == z_) return;
    z_ = z;
    emit zChanged();
}

void PanelRegistry::add(Panel* p) {
    // The new row is the current size, and the model requires this announcement before the vector
    // changes.
    beginInsertRows({}, static_cast<int>(panels_.size()), static_cast<int>(panels_.size()));
    p->set_z(next_z(p));
    // Keeps the QML engine from deleting a panel that it receives through the model.
    QQmlEngine::setObjectOwnership(p, QQmlEngine::CppOwnership);
    panels_.push_back(p);
    endInsertRows();
}

void PanelRegistry::remove(Panel* p) {
    auto it = std::find(panels_.begin(), panels_.end(), p);
    // Removing an unregistered panel does nothing.
    if (it == panels_.end()) return;
    const int row = static_cast<int>(it - panels_.begin());
    beginRemoveRows({}, row, row);
    panels_.erase(it);
    endRemoveRows();
}

Panel* PanelRegistry::find(const QString& name) const {
    for (auto* p : panels_)
        if (p->name() == name) return p;
    return nullptr;
}

void PanelRegistry::hide_all() {
    for (auto* p : panels_)
        if (p->close_for_all) p->close_for_all();
}

void PanelRegistry::move_travellers(SceneId to) {
    std::vector<Panel*> moving;
    for (auto* p : panels_)
        if (p->travels_with_table) {
            p->set_scene(to);
            moving.push_back(p);
        }
    // On the way back to the main scene only the scene changes; z values stay.
    if (to != SceneId::table) return;
    // Moved into a table, they come in front of the table's own panels (the table was registered
    // before them), keeping their order among themselves; dialogs stay in their layer above.
    std::stable_sort(moving.begin(), moving.end(), [](Panel* a, Panel* b) { return a->z() < b->z(); });
    for (auto* p : moving) p->set_z(next_z(p));
}

void PanelRegistry::restore_drawing_order() {
    std::vector<Panel*> ranked;
    for (auto* p : panels_)
        if (p->front_rank >= 0) ranked.push_back(p);
    // Equal ranks keep registration order. Unranked panels keep their z, so within a layer they
    // end up behind the ranked ones.
    std::stable_sort(ranked.begin(), ranked.end(), [](Panel* a, Panel* b) { return a->front_rank < b->front_rank; });
    for (auto* p : ranked) p->set_z(next_z(p));
    for (auto* p : panels_)
        if (p->restore_position) p->set_position(p->home_position);
}

int PanelRegistry::rowCount(const QModelIndex& parent) const {
    // The list is flat, so a valid parent, meaning an item, has no children.
    return parent.isValid() ? 0 : static_cast<int>(panels_.size());
}

QVariant PanelRegistry::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(panels_.size())) return {};
    Panel* p = panels_[static_cast<std::size_t>(index.row())];
    switch (role) {
        case PanelRole: return QVariant::fromValue(static_cast<QObject*>(p));
        case ViewRole: return p->view();
        case NameRole: return p->name();
        default: return {};
    }
}

QHash<int, QByteArray> PanelRegistry::roleNames() const {
    return {{PanelRole, "panel"}, {ViewRole, "view"}, {NameRole, "name"}};
}

}  // namespace kestrelo
