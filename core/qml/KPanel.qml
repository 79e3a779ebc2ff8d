import QtQuick

// The card-like surface panels are drawn on.
Rectangle {
    radius: Style.radius
    color: Style.panelSolid
    border.color: Style.panelEdge
    border.width: 2
    Rectangle {
        anchors.fill: parent
        anchors.margins: 2
        radius: parent.radius - 2
        color: "transparent"
        border.color: "#18ffffff"
        border.width: 2
    }
}
