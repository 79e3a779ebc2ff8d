import QtQuick

// Quick play waiting for players: what is happening, how many are gathered, Cancel.
Item {
    id: root
    property var controller
    anchors.fill: parent
    Rectangle { anchors.fill: parent; color: "#99000000" }
    MouseArea { anchors.fill: parent }
    KPanel {
        width: Math.min(parent.width, 720) - 120
        height: 440
        anchors.centerIn: parent
        Column {
            anchors.centerIn: parent
            width: parent.width - 64
            spacing: 30
            // Four seats filling up.
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 18
                Repeater {
                    model: ["\u2660", "\u2665", "\u2666", "\u2663"]
                    Rectangle {
                        required property string modelData
                        width: 70; height: 92; radius: 10
                        color: "#f6f1e4"
                        border.color: Style.goldDeep
                        border.width: 2
                        Text {
                            anchors.centerIn: parent
                            text: parent.modelData
                            color: parent.modelData === "\u2665" || parent.modelData === "\u2666" ? "#b0302a" : "#1b2a36"
                            font.pixelSize: 44
                        }
                    }
                }
            }
            KText {
                width: parent.width
                model: controller ? controller.txt_searching : null
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: Style.titleSize
                color: Style.gold
            }
            KText {
                width: parent.width
                model: controller ? controller.txt_count : null
                horizontalAlignment: Text.AlignHCenter
            }
            KButton { anchors.horizontalCenter: parent.horizontalCenter; width: 260; primary: false; model: controller ? controller.btn_cancel : null }
        }
    }
}
