// The room's views load, bind to their controllers and forward touches, without a window.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>

#include "core/messages.h"
#include "room_fixture.h"
#include "tests/support/shown_texts.h"

Q_IMPORT_QML_PLUGIN(Kestrelo_CorePlugin)
Q_IMPORT_QML_PLUGIN(Kestrelo_TablePlugin)
Q_IMPORT_QML_PLUGIN(Kestrelo_RoomPlugin)

namespace kestrelo::testing {
namespace {

struct ViewFixture : RoomFixture {
    QQmlEngine engine;
    QList<QQmlError> warnings;
    ViewFixture() {
        engine.setOutputWarningsToStandardError(false);
        QObject::connect(&engine, &QQmlEngine::warnings, [this](const QList<QQmlError>& w) { warnings += w; });
    }
    std::unique_ptr<QObject> create(Panel* p) {
        QQmlComponent c(&engine, p->view());
        EXPECT_TRUE(c.isReady()) << p->name().toStdString() << ": " << c.errorString().toStdString();
        std::unique_ptr<QObject> item(c.createWithInitialProperties(
            {{"controller", QVariant::fromValue<QObject*>(p)}, {"width", 720}, {"height", 1280}}));
        EXPECT_NE(item, nullptr) << p->name().toStdString();
        return item;
    }
    // Warnings other than pictures the sprite provider would serve in the program.
    QStringList real_warnings() const {
        QStringList out;
        for (const QQmlError& e : warnings)
            if (!e.toString().contains("image://sprites") && !e.toString().contains("image provider")) out << e.toString();
        return out;
    }
};

QQuickItem* named(QObject* root, const char* name) { return root->findChild<QQuickItem*>(name); }

TEST(RoomViews, EveryViewLoadsBindsAndShowsItsControllersState) {
    ViewFixture f;
    f.enter_waiting("u_me", f.five(), {"u_b", "u_c", "u_me"});
    std::map<QString, std::unique_ptr<QObject>> views;
    for (Panel* p : std::initializer_list<Panel*>{&f.menu(), &f.ready(), &f.users(), &f.custom()})
        views[p->name()] = f.create(p);
    f.run(0.1);

    // The member list behind its button: the counter, then the rows with their names.
    QObject* users = views["users_panel"].get();
    EXPECT_TRUE(shown_texts(users).contains(f.users().txt_member()->text()));
    EXPECT_FALSE(named(users, "members_list")->isVisible());
    f.users().btn_users()->click();
    EXPECT_TRUE(named(users, "members_list")->isVisible());
    const QStringList rows = shown_texts(users);
    for (const char* name : {"Ava", "Bahar", "Cyrus", "Dara", "Elham"}) EXPECT_TRUE(rows.contains(name)) << name;

    // The ready list: the local user first.
    QObject* ready = views["ready_panel"].get();
    auto* list = named(ready, "ready_list");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->property("count").toInt(), 3);
    EXPECT_TRUE(shown_texts(ready).contains("Cyrus"));

    // The menu for the host's own icon, its Play first; the seat icon opens it.
    QObject* menu = views["main_Menu"].get();
    f.users().seat_icon()->touch();
    ASSERT_TRUE(f.menu().shown());
    const QStringList texts = shown_texts(menu);
    EXPECT_TRUE(texts.contains(f.core().tr_(messages::play))) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(f.core().tr_(messages::mute_players)));
    EXPECT_FALSE(texts.contains(f.core().tr_(messages::ban)));

    // The custom panel, seats shown under chosen partners.
    f.custom().show(f.ready().get_info_of_ready(), false);
    QObject* custom = views["pnl_custom_players"].get();
    EXPECT_TRUE(named(custom, "seats")->isVisible());
    EXPECT_TRUE(shown_texts(custom).contains("Bahar"));
    EXPECT_TRUE(f.real_warnings().isEmpty()) << f.real_warnings().join('\n').toStdString();
}

TEST(RoomViews, TheChatShowsItsEntriesAsPlainTextAndItsMenuItsToggles) {
    ViewFixture f;
    f.enter_waiting("u_me", f.five());
    auto chat = f.create(&f.room.chat());
    auto menu = f.create(&f.room.chat().menu());
    const QString tagged = "<b>bold?</b> a\\b\nnext";
    net::receive_Base m;
    m.part = "chat";
    m.table_id = "t1";
    m.sender = "u_b";
    m.counter = 9;
    m.data = nlohmann::json{{"part", "chat"}, {"result", 1}, {"data", tagged.toStdString()}}.dump();
    f.table.recive_data(m);
    f.room.chat().req_join(4, "u_x", "5", "Xerxes");
    f.run(0.1);
    // The timed view shows them; the text as it came, never as rich text.
    EXPECT_TRUE(named(chat.get(), "chat_timed")->isVisible());
    EXPECT_FALSE(named(chat.get(), "chat_full")->isVisible());
    std::vector<QQuickItem*> items;
    visible_items(qobject_cast<QQuickItem*>(chat.get()), items);
    bool found = false;
    for (QQuickItem* i : items)
        if (i->property("text").toString() == tagged) {
            found = true;
            EXPECT_EQ(i->property("textFormat").toInt(), 0) << "Text.PlainText";
        }
    EXPECT_TRUE(found);
    // The switch opens the full page with the input; the request with its buttons.
    f.room.chat().btn_chat()->click();
    f.run(0.1);
    EXPECT_TRUE(named(chat.get(), "chat_full")->isVisible());
    EXPECT_TRUE(named(chat.get(), "chat_input")->isVisible());
    const QStringList page = shown_texts(chat.get());
    EXPECT_TRUE(page.contains("Xerxes")) << page.join('|').toStdString();
    EXPECT_TRUE(page.contains(f.core().tr_(messages::accept)));
    // The host's question on another's message: both toggles.
    for (chat_entry* e : f.room.chat().full_entries())
        if (e->kind() == chat_entry::other) e->touch();
    f.room.chat().menu().btn_delete()->click();
    const QStringList texts = shown_texts(menu.get());
    EXPECT_TRUE(texts.contains(f.core().tr_(messages::delete_for_all))) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(f.core().tr_(messages::ban_user)));
    EXPECT_TRUE(texts.contains(f.core().tr_(messages::delete_message_soali)));
    EXPECT_TRUE(f.real_warnings().isEmpty()) << f.real_warnings().join('\n').toStdString();
}

}  // namespace
}  // namespace kestrelo::testing

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
