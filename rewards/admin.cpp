/*
 * Drives two administrator panels: one asks the service for the number of users, the other lists
 * table names for a range of serial numbers. In both a button shows the full-screen spinner and
 * sends a request, and receive_data or req_lose takes the spinner away again. Both need init
 * first, as they reach the service, the spinner and the translations through the manager it
 * stores.
 */
#include "admin.h"

#include "core/layout.h"
#include "core/messages.h"
#include "core/mysocket.h"
#include "core/spinner.h"
#include "net/request.h"

namespace kestrelo {

namespace {
template <class T>
T data_of(const net::receive_Base& m) {
    // Defaults stand when the data is missing or is no object: Adkeys then has res 0 and is
    // ignored, while _965 has res 1 and no names and so empties the list.
    T r;
    if (auto j = net::parse_object(m.data.value_or(""))) net::Codec<T>::read(*j, r);
    return r;
}
// A whole number typed into a range input; nullopt for anything else.
std::optional<qint64> whole(const QString& s) {
    // Blanks around the number are allowed, so " 12 " gives 12; an empty field, "12a" or a number
    // beyond 64 bits clears `ok`.
    bool ok = false;
    const qint64 v = s.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}
}  // namespace

Admin::Admin(QObject* parent) : Panel("admin", QUrl("qrc:/Kestrelo/Rewards/AdminView.qml"), parent) {}

void Admin::init(mysocket* manager) {
    manager_ = manager;
    connect(&btn_users_scard_, &ui::Button::clicked, this, &Admin::btn_users_scard_onclick);
    connect(&btn_back_, &ui::Button::clicked, this, &Admin::btn_back_onclick);
}

bool Admin::entries_shown() const { return manager_ && manager_->admin == 1; }

void Admin::open() {
    if (!entries_shown()) return;
    mysocket& m = *manager_;
    btn_users_scard_.caption()->set_text(m.tr_(messages::users_count));
    btn_back_.caption()->set_text(m.tr_(messages::back));
    rtl_tmp_set_offset({btn_users_scard_.caption(), btn_back_.caption()}, m.app_language);
    show();
}

void Admin::btn_users_scard_onclick() {
    mysocket& m = *manager_;
    m.spinner_full_screen->show();
    cc = m.get_cc();
    // The part travels as the number of the command, not as a text.
    m.send_message(net::Request().num("cc", cc).str("req", "1").num("part", static_cast<int>(Admin_Command::admin)).open(), cc);
}

void Admin::receive_data(const net::receive_Base& data) {
    const Adkeys k = data_of<Adkeys>(data);
    manager_->spinner_full_screen->hide();
    // Takes only the answer to the request above, whose req "1" is the value of users_scard; a
    // refusal leaves the old count on show.
    if (k.res != 1 || k.req != static_cast<int>(Admin_Command::users_scard)) return;
    txt_users_scard_.set_text(manager_->num2lang(k.users_scard));
    txt_users_scard_.set_rtl(manager_->App_RightToLeft);
}

void Admin::req_lose() { manager_->spinner_full_screen->hide(); }

Tables_name::Tables_name(const QString& id, const QString& title, const QString& desc, QObject* parent) : QObject(parent) {
    txt_id_.set_text(id);
    txt_title_.set_text(title);
    txt_desc_.set_text(desc);
}

Ad::Ad(QObject* parent) : Panel("table_names", QUrl("qrc:/Kestrelo/Rewards/TableNamesView.qml"), parent) {}

void Ad::init(mysocket* manager) {
    manager_ = manager;
    connect(&btn_list_, &ui::Button::clicked, this, &Ad::btn_list_onclick);
    connect(&btn_delete_, &ui::Button::clicked, this, &Ad::btn_delete_onclick);
    connect(&btn_back_, &ui::Button::clicked, this, &Ad::btn_back_onclick);
    btn_list_.caption()->set_text(manager_->tr_(messages::list));
    btn_delete_.caption()->set_text(manager_->tr_(messages::delete_));
    btn_back_.caption()->set_text(manager_->tr_(messages::back));
    txt_title_.set_text(manager_->tr_(messages::table_names));
    // Whole numbers only: anything else typed is not taken.
    for (ui::InputField* f : {&inp_from_, &inp_to_})
        connect(f, &ui::InputField::textChanged, this, [f] {
            QString digits;
            // isDigit also accepts the digits of other scripts, hence the ASCII limit. "1a-2"
            // becomes "12", so a minus sign is dropped too.
            for (QChar c : f->text())
                if (c.isDigit() && c.unicode() < 128) digits += c;
            // Written back only on a difference: the new text can raise textChanged again, and the
            // second pass then finds nothing to change.
            if (digits != f->text()) f->set_text(digits);
        });
}

void Ad::btn_list_onclick() {
    const auto from = whole(inp_from_.text()), to = whole(inp_to_.text());
    if (!from || !to) return;
    mysocket& m = *manager_;
    m.spinner_full_screen->show();
    cc = m.get_cc();
    m.send_message(net::Request().num("cc", cc).str("part", "856").num("from", *from).num("to", *to).open(), cc);
}

// Sends nothing: only the list on screen and the two inputs are emptied, not the tables
// themselves.
void Ad::btn_delete_onclick() {
    clear_rows();
    inp_from_.set_text(QString());
    inp_to_.set_text(QString());
}

void Ad::clear_rows() {
    // A view may still be using a row during the current event, so deletion waits until control is
    // back in the event loop.
    for (Tables_name* r : rows_) r->deleteLater();
    rows_.clear();
    emit rowsChanged();
}

void Ad::receive_data(const std::string& part, const net::receive_Base& data) {
    if (part != "448") return;
    manager_->spinner_full_screen->hide();
    const _965 names = data_of<_965>(data);
    if (names.res != 1) return;
    clear_rows();
    // Three texts make a row and an incomplete rest is dropped: 7 texts give two rows. Adding to
    // i, rather than subtracting from the unsigned size, keeps an empty list from wrapping round.
    for (std::size_t i = 0; i + 2 < names.t_name.size(); i += 3)
        rows_.push_back(new Tables_name(QString::fromStdString(names.t_name[i]), QString::fromStdString(names.t_name[i + 1]),
                                        QString::fromStdString(names.t_name[i + 2]), this));
    emit rowsChanged();
}

void Ad::req_lose() { manager_->spinner_full_screen->hide(); }

}  // namespace kestrelo
