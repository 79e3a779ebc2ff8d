import QtQuick

// A labelled toggle of the table menu with its busy mark: while the service is asked, the toggle
// waits untouchable with its spinner turning.
Rectangle {
    id: root
    property var row
    readonly property bool busy: row ? row.spinner.active : false
    visible: row ? row.active : false
    width: 440
    height: 72
    radius: 20
    color: "#1f3342"
    opacity: busy ? 0.7 : 1
    Row {
        anchors.fill: parent
        anchors.leftMargin: 18
        anchors.rightMargin: 18
        spacing: 16
        layoutDirection: root.row && root.row.rightToLeft ? Qt.RightToLeft : Qt.LeftToRight
        Rectangle {
            objectName: "toggle_box"
            anchors.verticalCenter: parent.verticalCenter
            width: 44
            height: 44
            radius: 10
            color: root.row && root.row.background.isOn ? Style.gold : "transparent"
            border.color: Style.gold
            border.width: 3
            Text {
                anchors.centerIn: parent
                visible: root.row ? root.row.background.isOn : false
                text: "\u2713"
                color: "#1d1608"
                font.pixelSize: 32
                font.bold: true
            }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 44 - 48 - 2 * parent.spacing
            text: root.row ? root.row.label.text : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            horizontalAlignment: root.row && root.row.rightToLeft ? Text.AlignRight : Text.AlignLeft
            color: Style.ink
            font.family: Style.fontFamily
            font.pixelSize: 28
        }
        Image {
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40
            sourceSize: Qt.size(80, 80)
            opacity: root.busy ? 1 : 0
            source: root.row ? root.row.spinner.source : ""
            rotation: root.row ? root.row.spinner.rotation : 0
        }
    }
    MouseArea {
        anchors.fill: parent
        enabled: !root.busy
        onClicked: if (root.row) root.row.background.flip()
    }
}
