#pragma once

#include <QObject>
#include <QPointer>
#include <string>

#include "core/enums.h"
#include "core/mysocket.h"
#include "core/panel.h"
#include "core/theme_code.h"
#include "engine/loop.h"
#include "theme_textures.h"

namespace kestrelo {

class mysocket;
class hokm__main;
class table_Canvas;
class Theme;

// What the pickers work on: the core, the table's canvas and the pictures on it.
struct Theme_context {
    mysocket* manager = nullptr;
    table_Canvas* canvas = nullptr;
    Theme_textures* textures = nullptr;
};

// The main cloth and centre cloth pickers: what is shown (`main_index`, `runner_index`,
// `runner_enable`) and the theme in effect (the `_old` values).
class Theme_table : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ThemeTable)
    QML_UNCREATABLE("owned by the theme panel")
    Q_PROPERTY(kestrelo::ui::Node* pnl READ pnl CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_table READ txt_table CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_table_runner READ txt_table_runner CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_main_number READ txt_main_number CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_runner_number READ txt_runner_number CONSTANT)
    Q_PROPERTY(kestrelo::ui::Slider* sldr_main READ sldr_main CONSTANT)
    Q_PROPERTY(kestrelo::ui::Slider* sldr_runner READ sldr_runner CONSTANT)
    Q_PROPERTY(kestrelo::ui::Toggle* tgl_runner READ tgl_runner CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_main_next READ btn_main_next CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_main_previous READ btn_main_previous CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_runner_next READ btn_runner_next CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_runner_previous READ btn_runner_previous CONSTANT)
public:
    static constexpr int main_length = theme_code::main_count;
    static constexpr int runner_length = theme_code::runner_count;

    explicit Theme_table(QObject* parent = nullptr);
    void init(const Theme_context& c);

    int main_index = 1, runner_index = 1;
    bool runner_enable = false;
    int main_index_old = 1, runner_index_old = 1;
    bool runner_enable_old = false;

    // Takes the theme in effect as the `_old` values; unless the panel is open, shows it.
    void theme_set(const theme_code::Theme& in_effect, bool panel_open);
    // OK: whether the shown choice differs from the theme in effect, which it then becomes.
    bool close();
    // Cancel: the theme in effect again, on the table too.
    void cancel();
    void set_rtl(bool rtl);

    void sldr_main_changed(int value);
    void sldr_runner_changed(int value);
    void tgl_runner_changed(bool on);
    void btn_main_next_OnClick() { sldr_main_.set_value((main_index + 1) % main_length); }
    void btn_main_previous_OnClick() { sldr_main_.set_value((main_index + main_length - 1) % main_length); }
    void btn_runner_next_OnClick() { sldr_runner_.set_value((runner_index + 1) % runner_length); }
    void btn_runner_previous_OnClick() { sldr_runner_.set_value((runner_index + runner_length - 1) % runner_length); }

    ui::Node* pnl() { return &pnl_; }
    ui::Text* txt_table() { return &txt_table_; }
    ui::Text* txt_table_runner() { return &txt_table_runner_; }
    ui::Text* txt_main_number() { return &txt_main_number_; }
    ui::Text* txt_runner_number() { return &txt_runner_number_; }
    ui::Slider* sldr_main() { return &sldr_main_; }
    ui::Slider* sldr_runner() { return &sldr_runner_; }
    ui::Toggle* tgl_runner() { return &tgl_runner_; }
    ui::Button* btn_main_next() { return &btn_main_next_; }
    ui::Button* btn_main_previous() { return &btn_main_previous_; }
    ui::Button* btn_runner_next() { return &btn_runner_next_; }
    ui::Button* btn_runner_previous() { return &btn_runner_previous_; }

private:
    void show_choice();  // the controls and the table to main_index, runner_index, runner_enable
    void apply_main();
    void apply_runner();

    Theme_context c_;
    ui::Node pnl_;
    ui::Text txt_table_, txt_table_runner_, txt_main_number_, txt_runner_number_;
    ui::Slider sldr_main_, sldr_runner_;
    ui::Toggle tgl_runner_;
    ui::Button btn_main_next_, btn_main_previous_, btn_runner_next_, btn_runner_previous_;
};

// The card-back picker, with a preview of the back in the panel.
class Theme_back_card : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ThemeBackCard)
    QML_UNCREATABLE("owned by the theme panel")
    Q_PROPERTY(kestrelo::ui::Node* pnl READ pnl CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_number READ txt_number CONSTANT)
    Q_PROPERTY(kestrelo::ui::Slider* sldr READ sldr CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_next READ btn_next CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_previous READ btn_previous CONSTANT)
    Q_PROPERTY(kestrelo::ui::Image* img_preview READ img_preview CONSTANT)
public:
    static constexpr int length = theme_code::back_count;

    explicit Theme_back_card(QObject* parent = nullptr);
    void init(const Theme_context& c);

    int b_card_index = 0, b_card_index_old = 0;

    void theme_set(const theme_code::Theme& in_effect, bool panel_open);
    bool close();
    void cancel();
    void show();  // the sub-panel opens: the current back again, with its preview
    void hide();  // closed by OK or Cancel: the preview goes

    void sldr_changed(int value);
    void btn_next_OnClick() { sldr_.set_value((b_card_index + 1) % length); }
    void btn_previous_OnClick() { sldr_.set_value((b_card_index + length - 1) % length); }

    ui::Node* pnl() { return &pnl_; }
    ui::Text* txt_number() { return &txt_number_; }
    ui::Slider* sldr() { return &sldr_; }
    ui::Button* btn_next() { return &btn_next_; }
    ui::Button* btn_previous() { return &btn_previous_; }
    ui::Image* img_preview() { return &img_preview_; }

private:
    void apply(bool preview);
    void set_slider(int value);  // without the change handler

    Theme_context c_;
    bool self_change_ = false;
    ui::Node pnl_;
    ui::Text txt_number_;
    ui::Slider sldr_;
    ui::Button btn_next_, btn_previous_;
    ui::Image img_preview_;
};

// The Card sub-panel: it only shows and hides.
class Theme_card : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ThemeCard)
    QML_UNCREATABLE("owned by the theme panel")
    Q_PROPERTY(kestrelo::ui::Node* pnl READ pnl CONSTANT)
public:
    explicit Theme_card(QObject* parent = nullptr) : QObject(parent) { pnl_.set_active(false); }
    ui::Node* pnl() { return &pnl_; }

private:
    ui::Node pnl_;
};

// The table's theme button: opens the theme panel, except while its spinner shows that a theme
// change is on its way to the service.
class Theme_btn : public Panel {
    Q_OBJECT
    QML_NAMED_ELEMENT(ThemeButton)
    QML_UNCREATABLE("owned by the table")
    Q_PROPERTY(kestrelo::ui::Button* btn READ btn CONSTANT)
    Q_PROPERTY(kestrelo::ui::Image* spinner READ spinner CONSTANT)
public:
    explicit Theme_btn(QObject* parent = nullptr);
    ~Theme_btn() override;
    void init(mysocket* manager, Theme* panel);

    void spinner_start();
    void spinner_stop();
    bool spinning() const { return spinner_.active(); }
    Q_INVOKABLE void btn_OnClick();

    ui::Button* btn() { return &btn_; }
    ui::Image* spinner() { return &spinner_; }

private:
    QPointer<mysocket> manager_;  // the core may go before the table at the end of the run
    QPointer<Theme> panel_;
    ui::Button btn_;
    ui::Image spinner_;
    engine::Loop::Hook frame_;
};

// The theme panel of a table: the Table, Card and Back card sub-panels with live preview on the
// table, OK and Cancel. It also takes the table's "71" theme messages.
class Theme : public Panel {
    Q_OBJECT
    QML_NAMED_ELEMENT(Theme)
    QML_UNCREATABLE("owned by the table")
    Q_PROPERTY(kestrelo::Theme_table* theme_table READ theme_table CONSTANT)
    Q_PROPERTY(kestrelo::Theme_back_card* theme_back_card READ theme_back_card CONSTANT)
    Q_PROPERTY(kestrelo::Theme_card* theme_card READ theme_card CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_table READ btn_table CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_card READ btn_card CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_back_card READ btn_back_card CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_ok READ btn_ok CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_cancel READ btn_cancel CONSTANT)
    Q_PROPERTY(bool rtl READ rtl NOTIFY rtlChanged)
public:
    explicit Theme(QObject* parent = nullptr);
    ~Theme() override;

    // Once per table build: wires the pickers to the table and shows the theme in effect.
    void init(hokm__main* table, mysocket* manager, Theme_btn* button, Theme_textures* textures);

    // The theme in effect: the user's own when `use_theme_me`, else the table's; the default when
    // that one is absent.
    theme_code::Theme in_effect() const;
    // Re-reads the theme in effect and, unless the panel is open, shows it on the table.
    void theme_set();
    void show();
    Q_INVOKABLE void btn_ok_OnClick();
    Q_INVOKABLE void btn_cancel_OnClick();
    Q_INVOKABLE void btn_table_OnClick();
    Q_INVOKABLE void btn_card_OnClick();
    Q_INVOKABLE void btn_back_card_OnClick();
    // "71" for this table: `sender` empty for the answer to this user's own "43".
    void theme_data_receive(const std::string& sender, const std::string& data);
    // The user's "43" was abandoned: the button is free again.
    void request_lost();

    Theme_table* theme_table() { return &theme_table_; }
    Theme_back_card* theme_back_card() { return &theme_back_card_; }
    Theme_card* theme_card() { return &theme_card_; }
    ui::Button* btn_table() { return &btn_table_; }
    ui::Button* btn_card() { return &btn_card_; }
    ui::Button* btn_back_card() { return &btn_back_card_; }
    ui::Button* btn_ok() { return &btn_ok_; }
    ui::Button* btn_cancel() { return &btn_cancel_; }
    bool rtl() const { return rtl_; }
    Theme_textures* textures() { return textures_; }

signals:
    void rtlChanged();

private:
    void close_panel();
    void toggle_sub_panel(ui::Node* chosen);
    void lay_out();

    QPointer<mysocket> manager_;  // the core may go before the table at the end of the run
    QPointer<hokm__main> table_;
    QPointer<Theme_btn> button_;
    Theme_textures* textures_ = nullptr;
    Theme_table theme_table_;
    Theme_back_card theme_back_card_;
    Theme_card theme_card_;
    ui::Button btn_table_, btn_card_, btn_back_card_, btn_ok_, btn_cancel_;
    App_Language laid_out_ = App_Language::none;
    bool offsets_set_ = false;
    bool rtl_ = false;
};

}  // namespace kestrelo
