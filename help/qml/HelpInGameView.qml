import QtQuick

// The table room's tutorial: a tip with coloured words and an OK (the screen behind it locked in a
// light shade), the readiness hint beside the ready switch (the switch stays touchable), and the
// pointing hand. Only the tutorial's own fixed texts are shown as rich text.
Item {
    id: root
    property var controller
    anchors.fill: parent
    readonly property bool rtl: controller ? controller.rightToLeft : false
    readonly property real pageLeft: (width - 720) / 2

    Rectangle {
        anchors.fill: parent
        visible: controller && controller.tipShown
        color: "#40000000"
        MouseArea { anchors.fill: parent }
    }
    Item {
        x: root.pageLeft
        width: 720
        height: root.height

        KPanel {
            id: tip
            visible: controller && controller.tipShown
            width: 660
            height: tipColumn.implicitHeight + 56
            x: 30
            y: controller ? Math.max(20, Math.min(root.height - height - 20, controller.tipY)) : 0
            Column {
                id: tipColumn
                anchors.centerIn: parent
                width: parent.width - 48
                spacing: 24
                Text {
                    width: parent.width
                    text: controller ? controller.tipText : ""
                    textFormat: Text.StyledText
                    wrapMode: Text.Wrap
                    color: Style.ink
                    font.family: Style.fontFamily
                    font.pixelSize: Style.textSize
                    lineHeight: 1.15
                    horizontalAlignment: Text.AlignHCenter
                }
                KButton { anchors.horizontalCenter: parent.horizontalCenter; width: 220; model: controller ? controller.btn_ok : null }
            }
        }

        // The readiness hint, above the ready switch.
        Rectangle {
            visible: controller && controller.hintShown
            x: 20 - root.pageLeft
            width: 520
            height: hint.implicitHeight + 32
            y: 1090 - 150 - height
            radius: 20
            color: "#e61b2a36"
            border.color: Style.gold
            border.width: 2
            Text {
                id: hint
                anchors.centerIn: parent
                width: parent.width - 32
                text: controller ? controller.hintText : ""
                textFormat: Text.StyledText
                wrapMode: Text.Wrap
                color: Style.ink
                font.family: Style.fontFamily
                font.pixelSize: Style.smallSize + 2
                horizontalAlignment: root.rtl ? Text.AlignRight : Text.AlignLeft
            }
        }

    }

    // The hand's places are the table's controls, which keep to the window's edges: a place in the
    // left half of a 720-wide screen stays as far from the left edge, one in the right half as far
    // from the right edge.
    Image {
        readonly property var m: controller ? controller.hand : null
        readonly property real px: !m ? 0 : m.x < 360 ? m.x : root.width - (720 - m.x)
        visible: m ? m.active : false
        source: "qrc:/images/pointer_128.svg"
        sourceSize: Qt.size(256, 256)
        width: 110; height: 110
        x: px - width * 0.42
        y: m ? m.y : 0
        transformOrigin: Item.Top
        rotation: m ? 180 + m.rotation : 0
    }
}
