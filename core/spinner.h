#pragma once

#include "engine/loop.h"
#include "panel.h"

namespace kestrelo {

class mysocket;

// A turning busy mark. Turns clockwise at the core's spinner speed while shown.
class spinner_ : public Panel {
    Q_OBJECT
    QML_NAMED_ELEMENT(Spinner)
    QML_UNCREATABLE("owned by the core")
    Q_PROPERTY(kestrelo::ui::Image* img_spinner READ image CONSTANT)
public:
    explicit spinner_(QString name = "spinner_full_screen",
                      QUrl view = QUrl("qrc:/Kestrelo/Core/SpinnerView.qml"), QObject* parent = nullptr);
    void init(mysocket* manager);
    void show();
    void hide();
    bool anim = false;
    ui::Image* image() { return &img_spinner_; }

protected:
    mysocket* manager_ = nullptr;
    ui::Image img_spinner_;
    engine::Loop::Hook frame_;
};

// The "Loading..." mark at the end of a scrolling list.
class spinner_Item : public spinner_ {
    Q_OBJECT
    QML_NAMED_ELEMENT(SpinnerItem)
    QML_UNCREATABLE("owned by a list")
    Q_PROPERTY(kestrelo::ui::Text* txt_loading READ loading CONSTANT)
public:
    explicit spinner_Item(QObject* parent = nullptr);
    void show();
    ui::Text* loading() { return &txt_loading_; }

private:
    ui::Text txt_loading_;
};

}  // namespace kestrelo
