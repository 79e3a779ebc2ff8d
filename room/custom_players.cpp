/*
 * Runs the panel where four players are chosen and the start of the game is requested. An icon
 * stands either in the pool or in one of four seats. With ahash set, icons are selected in the
 * pool; otherwise they are dragged into seats. init has to run before show or ready_add, which
 * read the manager it stores. show rebuilds pool and seats, ready_add and ready_del adjust them,
 * and a drag runs from drag_start through its drops to drag_end. OK checks the choice and sends
 * the ids in one request.
 */
#include "custom_players.h"

#include <QGuiApplication>
#include <algorithm>

#include "core/layout.h"
#include "core/message_box.h"
#include "core/messages.h"
#include "core/mysocket.h"
#include "core/spinner.h"
#include "net/record.h"
#include "net/request.h"
#include "user_icon.h"

namespace kestrelo {

pnl_custom_players::pnl_custom_players(QObject* parent)
    : Panel("pnl_custom_players", QUrl("qrc:/Kestrelo/Room/CustomPlayersView.qml"), parent) {
    connect(&btn_ok_, &ui::Button::clicked, this, [this] { btn_ok_onclick(); });
    connect(&btn_cancel_, &ui::Button::clicked, this, [this] { btn_cancel_onclick(); });
}

pnl_custom_players::~pnl_custom_players() = default;

void pnl_custom_players::init(mysocket* manager) {
    manager_ = manager;
    // Paused in the middle of a drag, the icon goes back to its slot as if let go.
    if (qGuiApp)
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
            // Every state but active counts, so merely losing focus ends a drag too.
            if (s != Qt::ApplicationActive && !dragged_.isEmpty()) drag_end();
        });
}

QList<QObject*> pnl_custom_players::pool() const { return {pool_.begin(), pool_.end()}; }

// Empty seats stay in the list as null, so an entry's index is its seat number.
QList<QObject*> pnl_custom_players::seats() const {
    QList<QObject*> out;
    for (user_icon_incustom* s : seats_) out << s;
    return out;
}

// where gets -1 for the pool or the seat index 0 to 3, the same coding place takes. With no match
// it is left untouched, so test the returned pointer.
user_icon_incustom* pnl_custom_players::find(const QString& id, int* where) const {
    for (user_icon_incustom* i : pool_)
        if (i->id() == id) {
            if (where) *where = -1;
            return i;
        }
    for (int s = 0; s < 4; ++s)
        if (seats_[static_cast<std::size_t>(s)] && seats_[static_cast<std::size_t>(s)]->id() == id) {
            if (where) *where = s;
            return seats_[static_cast<std::size_t>(s)];
        }
    return nullptr;
}

void pnl_custom_players::show(const QStringList& info, bool ahash) {
    mysocket& m = *manager_;
    // Captions and seat labels are rebuilt only when the language has changed since the last show.
    if (app_language != m.app_language) {
        app_language = m.app_language;
        btn_ok_.caption()->set_text(m.tr_(messages::bezan_bere));
        btn_cancel_.caption()->set_text(m.tr_(messages::bikhial));
        rtl_tmp_set_offset({btn_ok_.caption(), btn_cancel_.caption()}, app_language);
        rtl_ = m.App_RightToLeft;
        seat_labels_.clear();
        for (int i = 1; i <= 4; ++i) seat_labels_ << m.num2lang(i);
    }
    // deleteLater keeps the old icons alive past this call, until the event loop runs.
    for (user_icon_incustom* i : pool_) i->deleteLater();
    pool_.clear();
    for (user_icon_incustom*& s : seats_) {
        if (s) s->deleteLater();
        s = nullptr;
    }
    dragged_.clear();
    // Set before the icons are added, because ready_add hands it to each new one.
    ahash_ = ahash;
    pnl_profiles_.set_active(!ahash);
    // info is a flat run of id, level, name. An incomplete tail is dropped: with 7 strings the
    // loop reads at 0 and 3, then stops at 6 since 8 < 7 is false.
    for (int i = 0; i + 2 < info.size(); i += 3) ready_add(info[i], info[i + 1], info[i + 2]);
    // In front of everything but the dialogs (the busy mark and the message box stay above it).
    m.panels().bring_to_front(this);
    Panel::show();
    // ready_add signals per icon, but with an empty info only this tells the view that the old
    // ones are gone.
    emit slotsChanged();
}

void pnl_custom_players::ready_add(const QString& id, const QString& level, const QString& name) {
    // An id already in the pool or in a seat is ignored, which keeps one icon per id, as find
    // expects.
    if (find(id)) return;
    std::array<QColor, 2> colors{manager_->normal_color[0], manager_->normal_color[1]};
    pool_.push_back(new user_icon_incustom(id, level, name, ahash_, colors, this));
    emit slotsChanged();
}

void pnl_custom_players::ready_del(const QString& id) {
    user_icon_incustom* icon = find(id);
    if (!icon) return;
    // Deleting the dragged icon ends its drag, so later drops find nothing to move.
    if (dragged_ == id) dragged_.clear();
    take(icon);
    icon->deleteLater();
    emit slotsChanged();
}

// Unlinks the icon without deleting it; the caller then places it again or deletes it.
void pnl_custom_players::take(user_icon_incustom* icon) {
    pool_.erase(std::remove(pool_.begin(), pool_.end(), icon), pool_.end());
    for (user_icon_incustom*& s : seats_)
        if (s == icon) s = nullptr;
}

// A seat is overwritten unchecked, so the caller must know it is empty. A negative where appends
// to the pool.
void pnl_custom_players::place(user_icon_incustom* icon, int where) {
    if (where < 0)
        pool_.push_back(icon);
    else
        seats_[static_cast<std::size_t>(where)] = icon;
}

void pnl_custom_players::btn_ok_onclick() {
    mysocket& m = *manager_;
    std::vector<QString> players;
    if (ahash_) {
        for (user_icon_incustom* i : pool_)
            if (i->selected()) players.push_back(i->id());
        // Exactly four: three or five selected icons bring up the message and leave the panel
        // open.
        if (players.size() != 4) {
            m.message->show(m.tr_(messages::players_not_enough), message_box_buttons::ok, true, true, 0,
                            message_Box::Callback{});
            return;
        }
    } else {
        // Seats are read from 0 to 3, so the order of the ids in the request is the seating order.
        for (user_icon_incustom* s : seats_) {
            if (!s) {
                m.message->show(m.tr_(messages::jay_bazikona), message_box_buttons::ok, true, true, 0,
                                message_Box::Callback{});
                return;
            }
            players.push_back(s->id());
        }
    }
    hide();
    m.spinner_full_screen->show();
    const std::int64_t cc = m.get_cc();
    net::OrderedJson ids = net::OrderedJson::array();
    for (const QString& p : players) ids.push_back(p.toStdString());
    m.send_message(net::Request()
                       .num("cc", cc)
                       .str("table_id", m.table_id.toStdString())
                       .str("game", "hokm")
                       .str("part", "play")
                       .str("type", ahash_ ? "cr" : "c")
                       .raw("p", net::dump_compact(ids))
                       .open(),
                   cc);
}

// --- dragging ---------------------------------------------------------------------------------------------

void pnl_custom_players::drag_start(const QString& id) {
    if (ahash_) return;  // under the ace-card rule icons are tapped, not dragged
    int where = -1;
    user_icon_incustom* icon = find(id, &where);
    if (!icon) return;
    // The drag is remembered by id, not by pointer, and each drop looks the icon up afresh.
    dragged_ = id;
    drag_from_ = where;
    icon->set_dragging(true);
    emit slotsChanged();
}

void pnl_custom_players::drop_on_seat(int seat) {
    int where = -1;
    user_icon_incustom* icon = dragged_.isEmpty() ? nullptr : find(dragged_, &where);
    if (!icon || seat < 0 || seat > 3) return;
    // A seat takes an icon only when empty; dropping on the one sitting there swaps them.
    if (seats_[static_cast<std::size_t>(seat)]) return;
    // take must come first: run after place, it would clear the seat just filled.
    take(icon);
    place(icon, seat);
    emit slotsChanged();
}

void pnl_custom_players::drop_on_icon(const QString& other_id) {
    int from = -1, to = -1;
    user_icon_incustom* icon = dragged_.isEmpty() ? nullptr : find(dragged_, &from);
    user_icon_incustom* other = find(other_id, &to);
    if (!icon || !other || icon == other) return;
    if (from < 0 && to < 0) {
        std::iter_swap(std::find(pool_.begin(), pool_.end(), icon), std::find(pool_.begin(), pool_.end(), other));
    } else if (from >= 0 && to >= 0) {
        std::swap(seats_[static_cast<std::size_t>(from)], seats_[static_cast<std::size_t>(to)]);
    } else {
        // One in the pool, one in a seat: each takes the other's place.
        user_icon_incustom* pooled = from < 0 ? icon : other;
        user_icon_incustom* seated = from < 0 ? other : icon;
        // Just one of from and to is negative here. Dragging from the pool (from = -1) onto seat 2
        // (to = 2) gives seat = 2; the seated icon takes the dragged one's position in the pool,
        // and the others keep theirs.
        const int seat = from < 0 ? to : from;
        *std::find(pool_.begin(), pool_.end(), pooled) = seated;
        seats_[static_cast<std::size_t>(seat)] = pooled;
    }
    emit slotsChanged();
}

void pnl_custom_players::drop_on_pool() {
    int where = -1;
    user_icon_incustom* icon = dragged_.isEmpty() ? nullptr : find(dragged_, &where);
    // An icon already in the pool keeps its position; one coming from a seat goes to the end.
    if (!icon || where < 0) return;
    take(icon);
    place(icon, -1);
    emit slotsChanged();
}

// Drops move the icon but leave the drag open; only here is its dragging mark cleared. With no
// drop before it, the icon is still in its old slot, since drag_start moves nothing.
void pnl_custom_players::drag_end() {
    if (user_icon_incustom* icon = dragged_.isEmpty() ? nullptr : find(dragged_)) icon->set_dragging(false);
    dragged_.clear();
    drag_from_ = -1;
    emit slotsChanged();
}

}  // namespace kestrelo
