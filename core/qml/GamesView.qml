import QtQuick

// The games list: one card per game; a tap opens that game's tables.
Item {
    id: root
    property var controller
    anchors.fill: parent

    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 260
        spacing: 36
        Repeater {
            model: controller ? controller.content_games : []
            delegate: Rectangle {
                id: card
                required property var modelData
                width: 560
                height: 300
                radius: 36
                gradient: Gradient {
                    GradientStop { position: 0; color: "#214f63" }
                    GradientStop { position: 1; color: "#15313f" }
                }
                border.color: mouse.pressed ? Style.gold : Style.panelEdge
                border.width: 3
                scale: mouse.pressed ? 0.97 : 1
                Behavior on scale { NumberAnimation { duration: 90 } }
                Row {
                    anchors.centerIn: parent
                    spacing: 40
                    layoutDirection: card.modelData.rightToLeft ? Qt.RightToLeft : Qt.LeftToRight
                    Image {
                        width: 200; height: 200
                        source: card.modelData.icon
                        sourceSize: Qt.size(400, 400)
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: card.modelData.caption
                        textFormat: Text.PlainText
                        color: Style.ink
                        font.family: Style.fontFamily
                        font.pixelSize: 72
                        font.bold: true
                    }
                }
                MouseArea {
                    id: mouse
                    anchors.fill: parent
                    onClicked: card.modelData.touch()
                }
            }
        }
        // Hokm's quick play and its list of free games (shown once the lobby is installed).
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 24
            layoutDirection: controller && controller.btn_qplay.caption.rtl ? Qt.RightToLeft : Qt.LeftToRight
            KButton { width: 300; model: controller ? controller.btn_qplay : null }
            KButton { width: 236; primary: false; model: controller ? controller.btn_free_games : null }
        }
    }
}
