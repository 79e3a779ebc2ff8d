#pragma once

// What a loaded view shows, for the views tests: its visible items and their texts.
#include <QQuickItem>
#include <QStringList>
#include <vector>

namespace kestrelo::testing {

inline void visible_items(QQuickItem* item, std::vector<QQuickItem*>& out) {
    if (!item->isVisible()) return;
    out.push_back(item);
    for (QQuickItem* c : item->childItems()) visible_items(c, out);
}

inline QStringList shown_texts(QObject* root) {
    std::vector<QQuickItem*> items;
    visible_items(qobject_cast<QQuickItem*>(root), items);
    QStringList out;
    for (QQuickItem* i : items)
        if (i->metaObject()->indexOfProperty("text") >= 0) out << i->property("text").toString();
    return out;
}

}  // namespace kestrelo::testing
