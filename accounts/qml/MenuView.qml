import QtQuick

// The account menu: a column of entries beside the level bar's menu button (under it at a table,
// above it in the lobby); a touch outside only closes it.
Item {
    id: root
    property var controller
    anchors.fill: parent
    readonly property bool rtl: controller ? controller.rightToLeft : false
    readonly property bool table: controller ? controller.atTable : false

    Rectangle { anchors.fill: parent; color: "#80000000" }
    MouseArea { anchors.fill: parent; onClicked: if (controller) controller.background_onclick() }

    KPanel {
        width: 420
        // Beside the level bar; scrolled when the window is too short for every entry.
        height: Math.min(entries.implicitHeight + 44, parent.height - 134 - 24)
        x: root.rtl ? parent.width - width - 16 : 16
        y: root.table ? 134 : parent.height - height - 134
        MouseArea { anchors.fill: parent }  // a touch between the entries keeps the menu open
        Flickable {
            anchors.fill: parent
            anchors.topMargin: 22
            anchors.bottomMargin: 22
            contentHeight: entries.implicitHeight
            interactive: contentHeight > height
            clip: true
            Column {
                id: entries
                anchors.horizontalCenter: parent.horizontalCenter
                width: parent.width - 44
                spacing: 12
                Repeater {
                    model: controller ? [controller.btn_account, controller.btn_edit_name, controller.btn_change_password,
                                         controller.btn_signup, controller.btn_signin, controller.btn_ranking,
                                         controller.btn_settings, controller.btn_sound, controller.btn_free_coin,
                                         controller.btn_help, controller.btn_admin, controller.btn_table_names,
                                         controller.btn_about, controller.btn_quit] : []
                    delegate: KButton {
                        required property var modelData
                        required property int index
                        width: entries.width
                        height: 76
                        primary: index === 0
                        captionSize: Style.smallSize + 2
                        model: modelData
                    }
                }
            }
        }
    }
}
