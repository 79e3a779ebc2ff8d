import QtQuick

// The message menu: Delete, Delete for all, or the host's question with its two toggles and OK;
// the ban list's Unban. A touch beside it closes it.
Item {
    id: root
    property var controller
    anchors.fill: parent

    Rectangle { anchors.fill: parent; color: "#99000000" }
    MouseArea {
        anchors.fill: parent
        onClicked: if (root.controller) root.controller.close()
    }
    KPanel {
        objectName: "chat_menu_panel"
        anchors.centerIn: parent
        width: 520
        height: column.implicitHeight + 56
        MouseArea { anchors.fill: parent }
        Column {
            id: column
            x: 28
            y: 28
            width: parent.width - 56
            spacing: 14
            KText {
                width: parent.width
                model: root.controller ? root.controller.txt_question : null
                color: Style.gold
                font.pixelSize: Style.textSize
                font.bold: true
            }
            Repeater {
                model: root.controller ? [root.controller.btn_delete, root.controller.btn_delete_for_all,
                                          root.controller.btn_unban] : []
                delegate: KButton {
                    required property var modelData
                    model: modelData
                    width: column.width
                    height: 76
                    captionSize: 28
                }
            }
            ToggleRowView {
                row: root.controller ? root.controller.tgl_delete_for_all : null
                width: column.width
            }
            ToggleRowView {
                row: root.controller ? root.controller.tgl_ban_user : null
                width: column.width
                opacity: root.controller && !root.controller.banChangeable ? 0.5 : 1
            }
            Row {
                spacing: 14
                layoutDirection: root.controller && root.controller.tgl_ban_user && root.controller.tgl_ban_user.rightToLeft
                                 ? Qt.RightToLeft : Qt.LeftToRight
                KButton {
                    model: root.controller ? root.controller.btn_ok : null
                    width: (column.width - 14) / 2
                    height: 76
                    captionSize: 28
                }
                KButton {
                    model: root.controller ? root.controller.btn_cancel : null
                    primary: false
                    width: (column.width - 14) / 2
                    height: 76
                    captionSize: 28
                }
            }
        }
    }
}
