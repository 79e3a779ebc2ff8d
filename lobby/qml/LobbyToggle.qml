import QtQuick

// A labelled toggle bound to a controller's toggle state (UiToggle); read-only when not enabled.
Rectangle {
    id: root
    property var model
    property bool editable: true
    property bool rtl: false
    visible: model ? model.active : false
    implicitWidth: 560
    height: 64
    radius: 18
    color: "#1f3342"
    opacity: editable ? 1 : 0.75
    Row {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 14
        layoutDirection: root.rtl ? Qt.RightToLeft : Qt.LeftToRight
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 40; height: 40; radius: 10
            color: root.model && root.model.isOn ? Style.gold : "transparent"
            border.color: Style.gold
            border.width: 3
            Text {
                anchors.centerIn: parent
                visible: root.model ? root.model.isOn : false
                text: "\u2713"
                color: "#1d1608"
                font.pixelSize: 28
                font.bold: true
            }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 40 - parent.spacing
            text: root.model ? root.model.label.text : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            horizontalAlignment: root.rtl ? Text.AlignRight : Text.AlignLeft
            color: Style.ink
            font.family: Style.fontFamily
            font.pixelSize: 26
        }
    }
    MouseArea {
        anchors.fill: parent
        enabled: root.editable
        onClicked: if (root.model) root.model.flip()
    }
}
