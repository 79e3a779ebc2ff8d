import QtQuick

// A theme picture framed as the back of a card, as the table's cards wear it.
Rectangle {
    id: root
    property string source
    radius: width * 0.066
    color: "#fdfbf5"
    border.color: "#46000000"
    border.width: 2
    Item {
        id: field
        anchors.fill: parent
        anchors.margins: parent.width * 0.05
        clip: true
        Image {
            // One tile spans the width, its middle at the card's middle, repeated up and down.
            readonly property real tile: field.width
            width: field.width
            height: Math.ceil(field.height / tile + 1) * tile
            y: (field.height - height) / 2
            source: root.source
            sourceSize.width: tile
            sourceSize.height: tile
            fillMode: Image.Tile
            verticalAlignment: Image.AlignVCenter
            smooth: true
        }
    }
    Rectangle {
        anchors.fill: field
        color: "transparent"
        radius: 8
        border.color: "#d4a23c"
        border.width: 3
    }
}
