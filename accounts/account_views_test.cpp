/*
 * Loads the QML view of five account panels without a window and checks what they show. A core
 * fixture supplies the scene, and install_accounts wires the panels to it. Each panel is put into
 * a state through its C++ controller and its view is then created on one shared engine. Warnings
 * from that engine are gathered along the way and judged at the end.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>

#include "accounts/accounts.h"
#include "core/core_fixture.h"
#include "tests/support/shown_texts.h"

using kestrelo::testing::shown_texts;
using kestrelo::testing::visible_items;

// A statically linked QML plugin has to be imported by name, or the engine can't find the module's
// types.
Q_IMPORT_QML_PLUGIN(Kestrelo_CorePlugin)
Q_IMPORT_QML_PLUGIN(Kestrelo_AccountsPlugin)

using namespace kestrelo;

namespace {

}  // namespace

TEST(AccountPanelViews, TheProfileMenuAndFormsLoadAndShowTheirState) {
    kestrelo::testing::CoreFixture f;
    QQmlEngine engine;
    QList<QQmlError> warnings;
    engine.setOutputWarningsToStandardError(false);
    QObject::connect(&engine, &QQmlEngine::warnings, [&](const QList<QQmlError>& w) { warnings += w; });
    Accounts& a = *install_accounts(*f.scene);
    mysocket& m = f.core();
    m.set_App_Language(App_Language::Farsi);
    m.init();
    // The initial properties are set before the view's bindings first run, so they never see a
    // null controller. The caller owns the returned object, which is null when creation failed.
    auto create = [&](Panel* p) {
        QQmlComponent c(&engine, p->view());
        EXPECT_TRUE(c.isReady()) << p->name().toStdString() << ": " << c.errorString().toStdString();
        return std::unique_ptr<QObject>(c.createWithInitialProperties(
            {{"controller", QVariant::fromValue<QObject*>(p)}, {"width", 720}, {"height", 1280}}));
    };
    // The sample profile supplies the numbers expected below: coin 1250, the 23 in "main", and the
    // zero-based 11 in "rank", shown as 12.
    a.demo_account();
    auto account = create(&a.pnl_account);
    ASSERT_NE(account, nullptr);
    QStringList shown = shown_texts(account.get());
    for (const QString& t : {QStringLiteral("guest4127"), messages::signup_desc[App_Language::Farsi],
                             messages::coin_Big[App_Language::Farsi], QStringLiteral("۱۲۵۰"), QStringLiteral("۲۳"),
                             messages::current_league[App_Language::Farsi], QStringLiteral("۱۲")})
        EXPECT_TRUE(shown.contains(t)) << t.toStdString() << " in " << shown.join('|').toStdString();

    a.pnl_menu.show();
    auto menu = create(&a.pnl_menu);
    shown = shown_texts(menu.get());
    EXPECT_TRUE(shown.contains(messages::account[App_Language::Farsi])) << shown.join('|').toStdString();
    EXPECT_TRUE(shown.contains(messages::signup[App_Language::Farsi]));
    EXPECT_FALSE(shown.contains(messages::change_password[App_Language::Farsi])) << "a guest has no password";

    a.pnl_change_pass.show();
    auto pass = create(&a.pnl_change_pass);
    shown = shown_texts(pass.get());
    EXPECT_TRUE(shown.contains(messages::enter_confirm_new_password[App_Language::Farsi])) << shown.join('|').toStdString();
    a.pnl_edit_user_name.show("guest4127");
    auto edit = create(&a.pnl_edit_user_name);
    EXPECT_TRUE(shown_texts(edit.get()).contains(messages::edit_name[App_Language::Farsi]));
    a.btn_profile.OnClick("42");
    auto wait = create(&a.btn_profile);
    ASSERT_NE(wait, nullptr);
    EXPECT_FALSE(wait->findChildren<QQuickItem*>().isEmpty());
    // A broken binding only warns and still leaves a view, so each warning counts as a failure
    // here.
    for (const auto& w : warnings) ADD_FAILURE() << w.toString().toStdString();
}

int main(int argc, char** argv) {
    // Qt Quick items need a QGuiApplication, so it is made before a test runs.
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
