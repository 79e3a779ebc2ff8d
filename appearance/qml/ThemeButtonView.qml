import QtQuick

// The table's theme button, in the bottom-right corner: a painter's palette, and the spinner over
// it while a theme change is on its way.
Item {
    id: root
    property var controller
    anchors.fill: parent

    Rectangle {
        id: button
        objectName: "theme_button"
        width: 92
        height: 92
        radius: 46
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: 18
        anchors.bottomMargin: 24
        color: tap.pressed ? "#0b1a22" : "#d90b1a22"
        border.color: Style.gold
        border.width: 3
        // The palette: a board with four colours on it.
        Rectangle {
            anchors.centerIn: parent
            width: 54
            height: 44
            radius: 22
            color: "#f0dfb8"
            rotation: -18
            Repeater {
                model: ["#c81e32", "#1f6b45", "#1f3f8a", "#e8b949"]
                delegate: Rectangle {
                    required property string modelData
                    required property int index
                    width: 12
                    height: 12
                    radius: 6
                    color: modelData
                    x: [8, 21, 34, 30][index]
                    y: [9, 5, 12, 25][index]
                }
            }
        }
        Image {
            anchors.centerIn: parent
            width: 84
            height: 84
            visible: root.controller ? root.controller.spinner.active : false
            source: root.controller ? root.controller.spinner.source : ""
            rotation: root.controller ? -root.controller.spinner.rotation : 0
            smooth: true
        }
        MouseArea {
            id: tap
            anchors.fill: parent
            onClicked: if (root.controller) root.controller.btn.click()
        }
    }
}
