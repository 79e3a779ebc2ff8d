import QtQuick

// "Network is unreachable", with Try again and Quit, once a probe has failed.
Item {
    id: root
    property var controller
    anchors.fill: parent
    Rectangle { anchors.fill: parent; color: "#cc06121a" }
    MouseArea { anchors.fill: parent }
    KPanel {
        visible: controller && controller.pnl_ui_GO.active
        width: Math.min(parent.width, 720) - 100
        height: 420
        anchors.centerIn: parent
        Column {
            anchors.centerIn: parent
            width: parent.width - 64
            spacing: 40
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "\u26A0"
                color: Style.gold
                font.pixelSize: 84
            }
            KText {
                width: parent.width
                model: controller ? controller.txt_msg : null
                horizontalAlignment: Text.AlignHCenter
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 28
                layoutDirection: controller && controller.txt_msg.rtl ? Qt.RightToLeft : Qt.LeftToRight
                KButton { model: controller ? controller.btn_try_again : null; width: 250 }
                KButton { model: controller ? controller.btn_quit : null; primary: false; width: 200 }
            }
        }
    }
}
