import QtQuick

// A form over a dimmed screen: a card with a gold rule, a suit-marked title and its fields.
Item {
    id: root
    anchors.fill: parent
    default property alias content: column.data
    property var title
    property real cardWidth: 640
    property real cardTop: 250

    Rectangle { anchors.fill: parent; color: "#c4050c12" }
    MouseArea { anchors.fill: parent }  // nothing behind the form takes a touch

    KPanel {
        id: card
        width: root.cardWidth
        height: column.implicitHeight + 110
        anchors.horizontalCenter: parent.horizontalCenter
        y: Math.max(40, Math.min(root.cardTop, (root.height - height) / 2))
        Rectangle {
            anchors.top: parent.top
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.topMargin: 2
            width: 180; height: 6; radius: 3
            color: Style.gold
        }
        Column {
            id: column
            anchors.top: parent.top
            anchors.topMargin: 56
            anchors.horizontalCenter: parent.horizontalCenter
            width: card.width - 104
            spacing: 22
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "\u2660  \u2665  \u2666  \u2663"
                color: Style.goldDeep
                font.pixelSize: 26
            }
            KText {
                width: parent.width
                height: 60
                model: root.title
                color: Style.gold
                font.pixelSize: Style.titleSize
                font.bold: true
                wrapMode: Text.NoWrap
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 26
                horizontalAlignment: Text.AlignHCenter
            }
        }
    }
}
