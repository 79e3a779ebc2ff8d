import QtQuick

// The captcha picture on a light card; three pulsing dots until it arrives.
Rectangle {
    id: root
    property var model
    implicitWidth: 460
    implicitHeight: 170
    radius: 22
    color: "#f4efe2"
    border.color: Style.goldDeep
    border.width: 2
    Image {
        anchors.fill: parent
        anchors.margins: 12
        visible: root.model ? root.model.active : false
        source: root.model && root.model.active ? root.model.source : ""
        fillMode: Image.PreserveAspectFit
        smooth: true
    }
    Row {
        anchors.centerIn: parent
        spacing: 18
        visible: root.model ? !root.model.active : true
        Repeater {
            model: 3
            Rectangle {
                required property int index
                width: 18; height: 18; radius: 9
                color: Style.goldDeep
                SequentialAnimation on opacity {
                    loops: Animation.Infinite
                    PauseAnimation { duration: index * 180 }
                    NumberAnimation { from: 0.25; to: 1; duration: 360 }
                    NumberAnimation { from: 1; to: 0.25; duration: 360 }
                    PauseAnimation { duration: (2 - index) * 180 }
                }
            }
        }
    }
}
