#pragma once

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The widget state a panel controller keeps for its view: the controller sets texts, visibility,
// alignment and positions; the QML view only binds to them and forwards input back.
namespace kestrelo::ui {

// Horizontal alignment of a text, vertically centred.
enum class Align { left, right, center };

// A rectangle's insets inside its parent (offset-min = (left, bottom), offset-max = (-right, -top)).
struct Insets {
    double left = 0, right = 0, top = 0, bottom = 0;
    bool operator==(const Insets&) const = default;
};

class Node : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(UiNode)
    QML_UNCREATABLE("owned by a controller")
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)
    Q_PROPERTY(double x READ x NOTIFY positionChanged)
    Q_PROPERTY(double y READ y NOTIFY positionChanged)
public:
    using QObject::QObject;
    bool active() const { return active_; }
    void set_active(bool a);
    double x() const { return pos_.x(); }
    double y() const { return pos_.y(); }
    QPointF position() const { return pos_; }
    void set_position(QPointF p);
signals:
    void activeChanged();
    void positionChanged();

private:
    bool active_ = true;
    QPointF pos_;
};

class Text : public Node {
    Q_OBJECT
    QML_NAMED_ELEMENT(UiText)
    QML_UNCREATABLE("owned by a controller")
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool rtl READ rtl NOTIFY changed)
    Q_PROPERTY(bool rich READ rich NOTIFY changed)
    Q_PROPERTY(int alignment READ alignment NOTIFY changed)
    Q_PROPERTY(double insetLeft READ inset_left NOTIFY changed)
    Q_PROPERTY(double insetRight READ inset_right NOTIFY changed)
    Q_PROPERTY(double insetTop READ inset_top NOTIFY changed)
    Q_PROPERTY(double insetBottom READ inset_bottom NOTIFY changed)
public:
    using Node::Node;
    QString text() const { return text_; }
    void set_text(const QString& t);
    bool rtl() const { return rtl_; }
    void set_rtl(bool r);
    // Styled text (colour and weight tags) for fixed texts of the program only; anything a user
    // typed is always plain.
    bool rich() const { return rich_; }
    void set_rich(bool r);
    Align align() const { return align_; }
    void set_align(Align a);
    int alignment() const;  // Qt::Alignment for the view
    Insets insets() const { return insets_; }
    void set_insets(Insets i);
    double inset_left() const { return insets_.left; }
    double inset_right() const { return insets_.right; }
    double inset_top() const { return insets_.top; }
    double inset_bottom() const { return insets_.bottom; }
signals:
    void changed();

private:
    QString text_;
    bool rtl_ = false;
    bool rich_ = false;
    Align align_ = Align::left;
    Insets insets_;
};

class Button : public Node {
    Q_OBJECT
    QML_NAMED_ELEMENT(UiButton)
    QML_UNCREATABLE("owned by a controller")
    Q_PROPERTY(kestrelo::ui::Text* caption READ caption CONSTANT)
    Q_PROPERTY(bool interactable READ interactable NOTIFY interactableChanged)
public:
    explicit Button(QObject* parent = nullptr);
    Text* caption() const { return caption_; }
    bool interactable() const { return interactable_; }
    void set_interactable(bool v);
    Q_INVOKABLE void click();
signals:
    void clicked();
    void interactableChanged();

private:
    Text* caption_;
    bool interactable_ = true;
};

class Image : public Node {
    Q_OBJECT
    QML_NAMED_ELEMENT(UiImage)
    QML_UNCREATABLE("owned by a controller")
    Q_PROPERTY(QString source READ source NOTIFY changed)
    Q_PROPERTY(double rotation READ rotation NOTIFY rotationChanged)
    Q_PROPERTY(double fill READ fill NOTIFY changed)
    Q_PROPERTY(QColor color READ color NOTIFY changed)
public:
    using Node::Node;
    QString source() const { return source_; }
    void set_source(const QString& s);
    double rotation() const { return rotation_; }
    void set_rotation(double degrees);
    double fill() const { return fill_; }
    void set_fill(double f);
    QColor color() const { return color_; }
    void set_color(const QColor& c);
signals:
    void changed();
    void rotationChanged();

private:
    QString source_;
    double rotation_ = 0;
    double fill_ = 1;
    QColor color_ = Qt::white;
};

}  // namespace kestrelo::ui

namespace kestrelo::ui {

// Where a child sits inside its parent: the anchor (middle of the left or right edge) and offset.
enum class Anchor { middle_left, middle_right };

class Toggle : public Node {
    Q_OBJECT
    QML_NAMED_ELEMENT(UiToggle)
    QML_UNCREATABLE("owned by a controller")
    Q_PROPERTY(bool isOn READ is_on NOTIFY changed)
    Q_PROPERTY(bool boxOnRight READ box_on_right NOTIFY changed)
    Q_PROPERTY(double boxX READ box_x NOTIFY changed)
    Q_PROPERTY(kestrelo::ui::Text* label READ label CONSTANT)
public:
    explicit Toggle(QObject* parent = nullptr);
    bool is_on() const { return on_; }
    void set_on(bool v);
    Q_INVOKABLE void flip() { set_on(!on_); emit flipped(on_); }
    Anchor box_anchor = Anchor::middle_left;
    QPointF box_position{10, 1};
    bool box_on_right() const { return box_anchor == Anchor::middle_right; }
    double box_x() const { return box_position.x(); }
    void set_box(Anchor a, QPointF p);
    Text* label() const { return label_; }
signals:
    void changed();
    void flipped(bool on);

private:
    bool on_ = false;
    Text* label_;
};

class Dropdown : public Node {
    Q_OBJECT
    QML_NAMED_ELEMENT(UiDropdown)
    QML_UNCREATABLE("owned by a controller")
    Q_PROPERTY(QStringList options READ options NOTIFY optionsChanged)
    Q_PROPERTY(int value READ value NOTIFY valueChanged)
    Q_PROPERTY(kestrelo::ui::Text* caption READ caption CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* item_label READ item_label CONSTANT)
    Q_PROPERTY(bool arrowOnLeft READ arrow_on_left NOTIFY layoutChanged)
    Q_PROPERTY(bool checkOnRight READ check_on_right NOTIFY layoutChanged)
public:
    explicit Dropdown(QObject* parent = nullptr);
    QStringList options() const { return options_; }
    void clear_options();
    void add_option(const QString& o);
    int value() const { return value_; }
    void set_value(int v);  // refreshes the caption from the selected option
    Q_INVOKABLE void choose(int v) { set_value(v); emit chosen(v); }
    Text* caption() const { return caption_; }
    Text* item_label() const { return item_label_; }
    Anchor arrow_anchor = Anchor::middle_right;
    QPointF arrow_position{-15, 0};
    Anchor check_anchor = Anchor::middle_left;
    QPointF check_position{15, 0};
    bool arrow_on_left() const { return arrow_anchor == Anchor::middle_left; }
    bool check_on_right() const { return check_anchor == Anchor::middle_right; }
    void layout_changed() { emit layoutChanged(); }
signals:
    void optionsChanged();
    void valueChanged();
    void layoutChanged();
    void chosen(int value);

private:
    QStringList options_;
    int value_ = 0;
    Text* caption_;
    Text* item_label_;
};

}  // namespace kestrelo::ui

namespace kestrelo::ui {

// A one-line text input. The controller sets the text, placeholder, masking and whether the user
// may edit it; the view reports typing through edit() and takes the keyboard focus on request.
class InputField : public Node {
    Q_OBJECT
    QML_NAMED_ELEMENT(UiInputField)
    QML_UNCREATABLE("owned by a controller")
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(kestrelo::ui::Text* placeholder READ placeholder CONSTANT)
    Q_PROPERTY(bool password READ password NOTIFY changed)
    Q_PROPERTY(bool interactable READ interactable NOTIFY changed)
    Q_PROPERTY(int alignment READ alignment NOTIFY changed)
    Q_PROPERTY(bool focused READ focused NOTIFY focusedChanged)
public:
    explicit InputField(QObject* parent = nullptr);
    QString text() const { return text_; }
    void set_text(const QString& t);
    Text* placeholder() const { return placeholder_; }
    bool password() const { return password_; }
    void set_password(bool p);
    bool interactable() const { return interactable_; }
    void set_interactable(bool v);  // false: read-only
    Align align() const { return align_; }
    void set_align(Align a);
    int alignment() const;
    bool focused() const { return focused_; }
    void focus();                    // asks the view for the keyboard focus
    void set_focused(bool f);        // what the view reports
    // Typing in the view; ignored while the field is read-only.
    Q_INVOKABLE void edit(const QString& typed);
    Q_INVOKABLE void report_focus(bool f) { set_focused(f); }
    // Enter (or the keyboard's done key) in the field: the form's own button acts.
    Q_INVOKABLE void submit() { emit submitted(); }
signals:
    void submitted();
    void textChanged();
    void changed();
    void focusedChanged();
    void focusRequested();

private:
    QString text_;
    Text* placeholder_;
    bool password_ = false;
    bool interactable_ = true;
    Align align_ = Align::left;
    bool focused_ = false;
};

}  // namespace kestrelo::ui

namespace kestrelo::ui {

// A slider over whole numbers. Every change of its value, by the user or by the program, is
// reported by `changed` (a handler that must not react to the program's own moves keeps a guard).
class Slider : public Node {
    Q_OBJECT
    QML_NAMED_ELEMENT(UiSlider)
    QML_UNCREATABLE("owned by a controller")
    Q_PROPERTY(int value READ value NOTIFY changed)
    Q_PROPERTY(int minimum READ minimum NOTIFY rangeChanged)
    Q_PROPERTY(int maximum READ maximum NOTIFY rangeChanged)
    Q_PROPERTY(bool interactable READ interactable NOTIFY interactableChanged)
public:
    using Node::Node;
    int value() const { return value_; }
    int minimum() const { return min_; }
    int maximum() const { return max_; }
    void set_range(int lo, int hi);
    void set_value(int v);  // kept inside the range
    bool interactable() const { return interactable_; }
    void set_interactable(bool v);
    // The user dragged it (the view reports whole numbers).
    Q_INVOKABLE void move(int v) {
        if (interactable_) set_value(v);
    }
signals:
    void changed(int value);
    void rangeChanged();
    void interactableChanged();

private:
    int value_ = 0, min_ = 0, max_ = 1;
    bool interactable_ = true;
};

}  // namespace kestrelo::ui
