import QtQuick

Item {
    id: root
    property var controller
    anchors.fill: parent
    Rectangle { anchors.fill: parent; color: "#99000000" }
    MouseArea { anchors.fill: parent }
    KPanel {
        width: Math.min(parent.width, 720) - 120
        height: 420
        anchors.centerIn: parent
        Column {
            anchors.centerIn: parent
            spacing: 30
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Kestrelo"
                color: Style.gold
                font.family: Style.fontFamily
                font.pixelSize: 56
                font.bold: true
            }
            KText {
                anchors.horizontalCenter: parent.horizontalCenter
                model: controller ? controller.txt_version : null
                color: Style.inkSoft
            }
            KButton { anchors.horizontalCenter: parent.horizontalCenter; model: controller ? controller.btn_ok : null }
        }
    }
}
