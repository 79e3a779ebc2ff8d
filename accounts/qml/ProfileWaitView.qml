import QtQuick

// The profile button's busy mark: a small turning mark in the middle of the table while a
// player's profile is on its way. It takes no touch: the table stays playable meanwhile.
Item {
    id: root
    property var controller
    anchors.fill: parent
    Rectangle {
        anchors.centerIn: parent
        width: 96; height: 96; radius: 48
        color: "#a0101a22"
        Image {
            anchors.centerIn: parent
            width: 70; height: 70
            source: controller ? controller.img_spinner.source : ""
            sourceSize: Qt.size(140, 140)
            rotation: controller ? controller.img_spinner.rotation : 0
        }
    }
}
