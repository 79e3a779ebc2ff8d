import QtQuick

// A table's name, statement, minimum level and entry at the table: the host edits them.
Item {
    id: root
    property var controller
    anchors.fill: parent
    readonly property bool rtl: controller ? controller.rtl : false
    readonly property bool editable: controller ? controller.editable : false
    Rectangle { anchors.fill: parent; color: "#aa000000" }
    MouseArea { anchors.fill: parent }
    KPanel {
        id: card
        width: Math.min(parent.width, 760) - 40
        height: form.implicitHeight + 190
        anchors.centerIn: parent
        Column {
            id: form
            x: 24
            y: 24
            width: card.width - 48
            spacing: 14
            KText {
                width: parent.width
                model: controller ? controller.txt_heading : null
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: Style.titleSize
                font.bold: true
                color: Style.gold
            }
            LobbyInput { width: parent.width; model: controller ? controller.inp_title : null }
            LobbyInput { width: parent.width; model: controller ? controller.inp_desc : null }
            LobbyDropdown { width: parent.width; rtl: root.rtl; editable: root.editable; overlay: root; model: controller ? controller.drp_min_level : null; label: controller ? controller.txt_min_level : null }
            LobbyDropdown { width: parent.width; rtl: root.rtl; editable: root.editable; overlay: root; model: controller ? controller.drp_join_state : null; label: controller ? controller.txt_join_state : null }
        }
        Row {
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 24
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 20
            layoutDirection: root.rtl ? Qt.RightToLeft : Qt.LeftToRight
            KButton { width: (card.width - 88) / 2; model: controller ? controller.btn_ok : null }
            KButton { width: (card.width - 88) / 2; primary: false; model: controller ? controller.btn_cancel : null }
            KButton { width: (card.width - 88) / 2; model: controller ? controller.btn_close : null }
        }
    }
}
