import QtQuick

// The invitation to register, rising from the bottom of the screen.
Item {
    id: root
    property var controller
    anchors.fill: parent

    Rectangle { anchors.fill: parent; color: "#99050c12" }
    MouseArea { anchors.fill: parent }

    KPanel {
        id: sheet
        width: Math.min(parent.width, 720) - 60
        height: column.implicitHeight + 96
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 60
        Column {
            id: column
            anchors.centerIn: parent
            width: parent.width - 80
            spacing: 34
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 120; height: 120; radius: 60
                color: "#22e8b949"
                border.color: Style.gold
                border.width: 3
                Text {
                    anchors.centerIn: parent
                    text: "\u2605"
                    color: Style.gold
                    font.pixelSize: 64
                }
            }
            KText {
                width: parent.width
                model: root.controller ? root.controller.txt_desc : null
                lineHeight: 1.2
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 24
                layoutDirection: root.controller && root.controller.txt_desc.rtl ? Qt.RightToLeft : Qt.LeftToRight
                KButton { width: 320; height: 92; model: root.controller ? root.controller.btn_signup : null }
                KButton { width: 240; height: 92; primary: false; model: root.controller ? root.controller.btn_later : null }
            }
        }
    }
}
