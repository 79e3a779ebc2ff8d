import QtQuick

// The rewarded video, full screen: our own short clip (cards drifting over the cloth), the seconds
// left and a skip button that ends it without a reward.
Item {
    id: root
    property var controller
    anchors.fill: parent
    Rectangle { anchors.fill: parent; color: "black" }
    MouseArea { anchors.fill: parent }

    Rectangle {
        id: screen
        anchors.centerIn: parent
        width: parent.width
        height: Math.min(parent.height, parent.width * 1.2)
        gradient: Gradient {
            GradientStop { position: 0; color: Style.felt }
            GradientStop { position: 1; color: Style.feltDeep }
        }
        Repeater {
            model: 6
            delegate: Rectangle {
                required property int index
                readonly property real p: controller ? controller.progress : 0
                width: 120; height: 170; radius: 12
                color: index % 2 ? "#f6f1e4" : "#b9343a"
                border.color: Style.gold
                border.width: 4
                x: (screen.width - width) / 2 + Math.cos(p * 6.28 + index) * screen.width * 0.3
                y: (screen.height - height) / 2 + Math.sin(p * 6.28 * 1.5 + index * 1.3) * screen.height * 0.25
                rotation: p * 360 + index * 40
            }
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 40
            text: "Kestrelo"
            color: Style.gold
            font.family: Style.fontFamily
            font.pixelSize: 72
            font.bold: true
        }
    }
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 10
        color: "#30ffffff"
        Rectangle { height: parent.height; width: parent.width * (controller ? controller.progress : 0); color: Style.gold }
    }
    Rectangle {
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 30
        width: 200; height: 80; radius: 40
        color: "#99000000"
        border.color: "#80ffffff"
        Text {
            anchors.centerIn: parent
            text: (controller ? controller.secondsLeft : 0) + "  \u2715"
            color: "white"
            font.family: Style.fontFamily
            font.pixelSize: 34
        }
        MouseArea { anchors.fill: parent; onClicked: if (root.controller) root.controller.btn_skip_onclick() }
    }
}
