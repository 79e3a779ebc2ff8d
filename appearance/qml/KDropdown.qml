import QtQuick

// A drop-down list bound to a controller's drop-down state (UiDropdown): the caption with its
// arrow on the side the layout puts it; a tap opens the options, a choice goes back to it.
Item {
    id: root
    property var model
    property bool open: false
    implicitWidth: 360
    implicitHeight: 76
    z: open ? 10 : 0

    Rectangle {
        id: field
        width: parent.width
        height: root.implicitHeight
        radius: 18
        color: "#223746"
        border.color: root.open ? Style.gold : Style.panelEdge
        border.width: 2
        KText {
            anchors.fill: parent
            anchors.leftMargin: root.model ? root.model.caption.insetLeft : 10
            anchors.rightMargin: root.model ? root.model.caption.insetRight : 30
            model: root.model ? root.model.caption : null
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            x: root.model && root.model.arrowOnLeft ? 12 : parent.width - width - 12
            text: root.open ? "▲" : "▼"
            color: Style.gold
            font.pixelSize: 22
        }
        MouseArea {
            anchors.fill: parent
            onClicked: root.open = !root.open
        }
    }
    Rectangle {
        visible: root.open
        anchors.top: field.bottom
        anchors.topMargin: 6
        width: parent.width
        height: options.height + 12
        radius: 18
        color: Style.panelSolid
        border.color: Style.gold
        border.width: 2
        Column {
            id: options
            anchors.centerIn: parent
            width: parent.width - 12
            Repeater {
                model: root.model ? root.model.options : []
                delegate: Rectangle {
                    required property string modelData
                    required property int index
                    width: options.width
                    height: 70
                    radius: 14
                    color: pick.pressed ? "#33495a" : "transparent"
                    readonly property bool checkRight: root.model ? root.model.checkOnRight : false
                    Text {
                        id: check
                        anchors.verticalCenter: parent.verticalCenter
                        x: parent.checkRight ? parent.width - width - 15 : 15
                        visible: root.model && root.model.value === index
                        text: "✓"
                        color: Style.gold
                        font.pixelSize: 28
                    }
                    Text {
                        anchors.fill: parent
                        anchors.leftMargin: parent.checkRight ? 16 : 56
                        anchors.rightMargin: parent.checkRight ? 56 : 16
                        text: modelData
                        textFormat: Text.PlainText
                        color: Style.ink
                        font.family: Style.fontFamily
                        font.pixelSize: Style.textSize
                        verticalAlignment: Text.AlignVCenter
                        horizontalAlignment: root.model && root.model.item_label.alignment === Qt.AlignRight ? Text.AlignRight : Text.AlignLeft
                    }
                    MouseArea {
                        id: pick
                        anchors.fill: parent
                        onClicked: {
                            root.open = false
                            if (root.model) root.model.choose(index)
                        }
                    }
                }
            }
        }
    }
}
