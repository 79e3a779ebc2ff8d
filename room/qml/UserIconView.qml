import QtQuick

// One person of the room's lists: the readiness colour, his initial, name and level, the waiting
// spinner or the host's star. A press goes to the controller, which opens the table menu.
Rectangle {
    id: root
    property var icon
    width: 118
    height: 150
    radius: 18
    color: icon ? (mouse.pressed ? icon.pressedColor : icon.normalColor) : "transparent"
    border.color: icon && icon.star ? Style.gold : "#40ffffff"
    border.width: icon && icon.star ? 3 : 2

    Rectangle {
        id: face
        anchors.horizontalCenter: parent.horizontalCenter
        y: 10
        width: 64
        height: 64
        radius: 32
        color: "#173646"
        border.color: Style.gold
        border.width: 2
        Text {
            anchors.centerIn: parent
            text: root.icon && root.icon.name.length > 0 ? root.icon.name.charAt(0).toUpperCase() : ""
            textFormat: Text.PlainText
            color: Style.ink
            font.family: Style.fontFamily
            font.pixelSize: 32
            font.bold: true
        }
    }
    Text {
        id: nameText
        anchors.top: face.bottom
        anchors.topMargin: 4
        width: parent.width - 10
        anchors.horizontalCenter: parent.horizontalCenter
        horizontalAlignment: Text.AlignHCenter
        text: root.icon ? root.icon.name : ""
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: Style.ink
        font.family: Style.fontFamily
        font.pixelSize: 22
        font.bold: true
    }
    Text {
        anchors.top: nameText.bottom
        width: parent.width - 10
        anchors.horizontalCenter: parent.horizontalCenter
        horizontalAlignment: Text.AlignHCenter
        text: root.icon ? root.icon.level : ""
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: Style.inkSoft
        font.family: Style.fontFamily
        font.pixelSize: root.icon ? root.icon.levelFontSize * 2 : 20
    }
    // The waiting spinner, or the host's star.
    Image {
        visible: root.icon ? root.icon.img_spinner.active : false
        source: root.icon ? root.icon.img_spinner.source : ""
        x: parent.width - width - 4
        y: 4
        width: 34
        height: 34
        rotation: root.icon ? root.icon.img_spinner.rotation : 0
        sourceSize: Qt.size(68, 68)
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        onClicked: if (root.icon) root.icon.touch()
    }
}
