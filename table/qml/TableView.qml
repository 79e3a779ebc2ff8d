import QtQuick
import Kestrelo.Core

// The table's cloth, before any card is on it.
Item {
    id: root
    property var controller
    anchors.fill: parent
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: "#0c3a2c" }
            GradientStop { position: 1.0; color: "#14664a" }
        }
    }
    Rectangle {
        width: 520; height: 520; radius: 260
        anchors.centerIn: parent
        color: "#1d7a58"
        border.color: "#2c8f6a"
        border.width: 6
        Text {
            anchors.centerIn: parent
            text: "\u2660 \u2665 \u2666 \u2663"
            color: "#2fae80"
            font.pixelSize: 72
        }
    }
}
