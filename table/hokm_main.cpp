#include "hokm_main.h"

#include "core/mysocket.h"

namespace kestrelo {

hokm__main::hokm__main(QObject* parent)
    : QObject(parent), view_("table_view", QUrl("qrc:/Kestrelo/Table/TableView.qml")) {
    view_.set_scene(SceneId::table);
}

hokm__main::~hokm__main() {
    if (manager_) manager_->panels().remove(&view_);
}

void hokm__main::init_main(mysocket* manager, QObject*) {
    manager_ = manager;
    manager_->panels().add(&view_);
    view_.show();
}

void hokm__main::recive_data(const net::receive_Base& json) {
    received_.push_back(json.part.value_or(""));
    if (json.table_id && manager_ && manager_->table_id.isEmpty()) manager_->table_id = QString::fromStdString(*json.table_id);
}

void hokm__main::receive_data(const net::receive_Base& json, const QString&, bool) { recive_data(json); }

void hokm__main::req_lose(const std::string& part, std::int64_t, std::int64_t) { received_.push_back("lost:" + part); }

void hokm__main::set_spinner_msg_box(spinner_*, message_Box*, Panel*, Panel*, Panel*, Panel*, Panel*, Panel*, Panel*) {}

void hokm__main::profile(const std::string&) {}

}  // namespace kestrelo
