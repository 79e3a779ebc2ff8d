#pragma once

#include <QList>
#include <QObject>

#include "core/panel.h"
#include "net/receive_base.h"
#include "net/record.h"

namespace kestrelo {

class mysocket;

// The administrators' requests.
enum class Admin_Command : int { admin = 0, users_scard = 1, tables_scard = 2 };

// The answer to the users count (part "admin"): `res` 1 answered, 2 refused.
struct Adkeys {
    std::int64_t users_scard = 0;
    int req = 0;
    int res = 0;
};
NET_RECORD(Adkeys, users_scard, req, res)

// The administrator panel: the number of users, for accounts whose administrator level is 1.
class Admin : public Panel {
    Q_OBJECT
    QML_NAMED_ELEMENT(AdminPanel)
    QML_UNCREATABLE("owned by the rewards")
    Q_PROPERTY(kestrelo::ui::Button* btn_users_scard READ btn_users_scard CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_back READ btn_back CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_users_scard READ txt_users_scard CONSTANT)
public:
    explicit Admin(QObject* parent = nullptr);
    // Wires the buttons; the panel and its entries exist only for an administrator.
    void init(mysocket* manager);
    bool entries_shown() const;
    void open();
    void btn_users_scard_onclick();
    Q_INVOKABLE void btn_back_onclick() { hide(); }
    void receive_data(const net::receive_Base& data);
    void req_lose();

    std::int64_t cc = 0;
    ui::Button* btn_users_scard() { return &btn_users_scard_; }
    ui::Button* btn_back() { return &btn_back_; }
    ui::Text* txt_users_scard() { return &txt_users_scard_; }

private:
    mysocket* manager_ = nullptr;
    ui::Button btn_users_scard_, btn_back_;
    ui::Text txt_users_scard_;
};

// The table-names answer ("448"): triples of table id, name and statement.
struct _965 {
    std::vector<std::string> t_name;
    int res = 1;
};
NET_RECORD(_965, t_name, res)

// One row of the table-names list. Names and statements are the users' own words: plain text.
class Tables_name : public QObject {
    Q_OBJECT
    Q_PROPERTY(kestrelo::ui::Text* txt_id READ txt_id CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_title READ txt_title CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_desc READ txt_desc CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_name READ txt_name CONSTANT)
public:
    Tables_name(const QString& id, const QString& title, const QString& desc, QObject* parent);
    ui::Text* txt_id() { return &txt_id_; }
    ui::Text* txt_title() { return &txt_title_; }
    ui::Text* txt_desc() { return &txt_desc_; }
    ui::Text* txt_name() { return &txt_name_; }

private:
    ui::Text txt_id_, txt_title_, txt_desc_, txt_name_;
};

// The table-names list: the names and statements of the tables in a range of serial numbers.
class Ad : public Panel {
    Q_OBJECT
    QML_NAMED_ELEMENT(TableNamesPanel)
    QML_UNCREATABLE("owned by the rewards")
    Q_PROPERTY(kestrelo::ui::InputField* inp_from READ inp_from CONSTANT)
    Q_PROPERTY(kestrelo::ui::InputField* inp_to READ inp_to CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_list READ btn_list CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_delete READ btn_delete CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_back READ btn_back CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_title READ txt_title CONSTANT)
    Q_PROPERTY(QList<QObject*> rows READ rows NOTIFY rowsChanged)
public:
    explicit Ad(QObject* parent = nullptr);
    void init(mysocket* manager);
    void btn_list_onclick();
    // Clears the list and the range.
    void btn_delete_onclick();
    Q_INVOKABLE void btn_back_onclick() { hide(); }
    void receive_data(const std::string& part, const net::receive_Base& data);
    void req_lose();

    std::int64_t cc = 0;
    ui::InputField* inp_from() { return &inp_from_; }
    ui::InputField* inp_to() { return &inp_to_; }
    ui::Button* btn_list() { return &btn_list_; }
    ui::Button* btn_delete() { return &btn_delete_; }
    ui::Button* btn_back() { return &btn_back_; }
    ui::Text* txt_title() { return &txt_title_; }
    QList<QObject*> rows() const { return {rows_.begin(), rows_.end()}; }
    const std::vector<Tables_name*>& row_list() const { return rows_; }

signals:
    void rowsChanged();

private:
    void clear_rows();
    mysocket* manager_ = nullptr;
    ui::InputField inp_from_, inp_to_;
    ui::Button btn_list_, btn_delete_, btn_back_;
    ui::Text txt_title_;
    std::vector<Tables_name*> rows_;
};

}  // namespace kestrelo
