import QtQuick

// A round previous or next button of a picker.
Rectangle {
    id: root
    property var model
    property string glyph
    width: 74
    height: 74
    radius: 37
    color: tap.pressed ? Style.goldDeep : "#223746"
    border.color: Style.gold
    border.width: 2
    Text {
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -4
        text: root.glyph
        color: Style.gold
        font.pixelSize: 52
        font.bold: true
    }
    MouseArea {
        id: tap
        anchors.fill: parent
        onClicked: if (root.model) root.model.click()
    }
}
