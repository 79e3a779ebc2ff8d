#pragma once

#include <QList>
#include <QObject>
#include <vector>

#include "core/ui/widgets.h"

namespace kestrelo {

// One row of a ranking list: name, level and score (shown = active).
class Rank_item : public ui::Node {
    Q_OBJECT
    QML_NAMED_ELEMENT(RankItem)
    QML_UNCREATABLE("owned by the ranking panel")
    Q_PROPERTY(kestrelo::ui::Text* txt_name READ name CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_level READ level CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_score READ score CONSTANT)
public:
    explicit Rank_item(QObject* parent = nullptr) : ui::Node(parent) { set_active(false); }
    ui::Text* name() { return &txt_name_; }
    ui::Text* level() { return &txt_level_; }
    ui::Text* score() { return &txt_score_; }

private:
    ui::Text txt_name_, txt_level_, txt_score_;
};

// Ranks 1 to 3: a cup or a number picture in place of the rank.
class Rank_item_top : public Rank_item {
    Q_OBJECT
    QML_NAMED_ELEMENT(RankItemTop)
    QML_UNCREATABLE("owned by the ranking panel")
    Q_PROPERTY(kestrelo::ui::Image* img_rank READ image CONSTANT)
public:
    using Rank_item::Rank_item;
    ui::Image* image() { return &img_rank_; }

private:
    ui::Image img_rank_;
};

// Ranks 4 to 200: the rank as a number, set once.
class Rank_item_other : public Rank_item {
    Q_OBJECT
    QML_NAMED_ELEMENT(RankItemOther)
    QML_UNCREATABLE("owned by the ranking panel")
    Q_PROPERTY(kestrelo::ui::Text* txt_rank READ rank CONSTANT)
public:
    using Rank_item::Rank_item;
    int number = 0;
    ui::Text* rank() { return &txt_rank_; }

private:
    ui::Text txt_rank_;
};

// A row of buttons of which one is chosen: the chosen one takes no touch, the one before takes
// touches again.
struct ButtonGroup {
    std::vector<ui::Button*> buttons;
    ui::Button* selected = nullptr;
    void select(ui::Button* b) {
        if (selected) selected->set_interactable(true);
        selected = b;
        if (b) b->set_interactable(false);
    }
    void select(int index) { select(index >= 0 && index < static_cast<int>(buttons.size()) ? buttons[static_cast<std::size_t>(index)] : nullptr); }
};

template <class T>
QList<QObject*> object_list(const std::vector<T*>& items) {
    QList<QObject*> out;
    for (T* i : items) out << i;
    return out;
}

}  // namespace kestrelo
