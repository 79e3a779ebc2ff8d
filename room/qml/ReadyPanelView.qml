import QtQuick

// The ready list: the local user's own icon first (his readiness switch, red while not ready,
// green when ready), then whoever else is ready, in the order they declared it. Grows from the
// leading edge of the interface's direction.
Item {
    id: root
    property var controller
    anchors.fill: parent

    // A short canvas (a wide window) has no room above the seat: the strip goes beside it.
    readonly property bool low: root.height < 1000

    Rectangle {
        objectName: "ready_strip"
        x: root.low ? 96 : 16
        y: root.low ? root.height - height - 8 : root.height - height - 150
        width: root.width - x - 16
        height: 178
        radius: 26
        color: Style.panel
        border.color: Style.panelEdge
        border.width: 2
        MouseArea { anchors.fill: parent }
        ListView {
            id: list
            objectName: "ready_list"
            anchors.fill: parent
            anchors.margins: 14
            orientation: ListView.Horizontal
            layoutDirection: root.controller && root.controller.rightToLeft ? Qt.RightToLeft : Qt.LeftToRight
            spacing: 10
            clip: true
            model: root.controller ? root.controller.icons : []
            delegate: UserIconView {
                required property var modelData
                icon: modelData
            }
        }
    }
}
