import QtQuick

// A labelled drop-down bound to a controller's drop-down state (UiDropdown): the label, the chosen
// option, and the options in a list that opens over the form when touched.
Item {
    id: root
    property var model
    property var label
    property bool editable: true
    property bool rtl: false
    property Item overlay
    implicitWidth: 560
    height: 64
    Row {
        anchors.fill: parent
        spacing: 14
        layoutDirection: root.rtl ? Qt.RightToLeft : Qt.LeftToRight
        KText {
            width: parent.width * 0.45
            height: parent.height
            model: root.label
            font.pixelSize: 26
            color: Style.inkSoft
            elide: Text.ElideRight
            wrapMode: Text.NoWrap
        }
        Rectangle {
            id: box
            width: parent.width * 0.55 - parent.spacing
            height: parent.height
            radius: 18
            color: root.editable ? (mouse.pressed ? "#2a4050" : "#0c1720") : "#17242e"
            border.color: Style.panelEdge
            border.width: 2
            Text {
                anchors.fill: parent
                anchors.leftMargin: 18
                anchors.rightMargin: 18
                text: root.model ? root.model.caption.text : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                horizontalAlignment: root.rtl ? Text.AlignRight : Text.AlignLeft
                verticalAlignment: Text.AlignVCenter
                color: root.editable ? Style.ink : Style.inkSoft
                font.family: Style.fontFamily
                font.pixelSize: 26
            }
            Text {
                visible: root.editable
                anchors.verticalCenter: parent.verticalCenter
                x: root.rtl ? 12 : parent.width - width - 12
                text: "\u25be"
                color: Style.gold
                font.pixelSize: 26
            }
            MouseArea {
                id: mouse
                anchors.fill: parent
                enabled: root.editable
                onClicked: popup.createObject(root.overlay ? root.overlay : root.parent)
            }
        }
    }
    Component {
        id: popup
        Rectangle {
            id: sheet
            anchors.fill: parent
            color: "#aa000000"
            z: 100
            MouseArea { anchors.fill: parent; onClicked: sheet.destroy() }
            KPanel {
                width: Math.min(parent.width - 40, 560)
                height: Math.min(parent.height - 80, list.contentHeight + 40)
                anchors.centerIn: parent
                ListView {
                    id: list
                    anchors.fill: parent
                    anchors.margins: 20
                    clip: true
                    model: root.model ? root.model.options : []
                    delegate: Rectangle {
                        required property int index
                        required property string modelData
                        width: list.width
                        height: 62
                        radius: 14
                        color: root.model && root.model.value === index ? Style.gold : (m.pressed ? "#2a4050" : "transparent")
                        Text {
                            anchors.fill: parent
                            anchors.leftMargin: 18
                            anchors.rightMargin: 18
                            text: modelData
                            textFormat: Text.PlainText
                            horizontalAlignment: root.rtl ? Text.AlignRight : Text.AlignLeft
                            verticalAlignment: Text.AlignVCenter
                            color: root.model && root.model.value === index ? "#1d1608" : Style.ink
                            font.family: Style.fontFamily
                            font.pixelSize: 26
                        }
                        MouseArea {
                            id: m
                            anchors.fill: parent
                            onClicked: { root.model.choose(index); sheet.destroy() }
                        }
                    }
                    Component.onCompleted: positionViewAtIndex(root.model ? root.model.value : 0, ListView.Center)
                }
            }
        }
    }
}
