import QtQuick

// The full-screen busy mark: dims nothing, blocks input, turns while shown.
Item {
    id: root
    property var controller
    anchors.fill: parent
    MouseArea { anchors.fill: parent }
    Rectangle {
        anchors.centerIn: parent
        width: 150; height: 150; radius: 75
        color: "#a0101a22"
        Image {
            anchors.centerIn: parent
            width: 110; height: 110
            source: controller ? controller.img_spinner.source : ""
            sourceSize: Qt.size(220, 220)
            rotation: controller ? controller.img_spinner.rotation : 0
        }
    }
}
