import QtQuick

// A toggle bound to a controller's toggle state (UiToggle): the check box at the side the layout
// puts it, its label beside it; a tap flips it.
Item {
    id: root
    property var model
    implicitWidth: 360
    implicitHeight: 64
    visible: model ? model.active : false
    readonly property bool onRight: model ? model.boxOnRight : false

    Rectangle {
        id: box
        width: 48
        height: 48
        radius: 10
        anchors.verticalCenter: parent.verticalCenter
        x: root.onRight ? root.width - width - Math.abs(model ? model.boxX : 10) : Math.abs(model ? model.boxX : 10)
        color: model && model.isOn ? Style.gold : "transparent"
        border.color: Style.gold
        border.width: 3
        Text {
            anchors.centerIn: parent
            visible: root.model && root.model.isOn
            text: "✓"
            color: "#1d1608"
            font.pixelSize: 34
            font.bold: true
        }
    }
    KText {
        anchors.verticalCenter: parent.verticalCenter
        x: root.onRight ? 0 : box.x + box.width + 18
        width: root.width - box.width - 18 - Math.abs(root.model ? root.model.boxX : 10)
        model: root.model ? root.model.label : null
        wrapMode: Text.NoWrap
        elide: Text.ElideRight
    }
    MouseArea {
        anchors.fill: parent
        onClicked: if (root.model) root.model.flip()
    }
}
