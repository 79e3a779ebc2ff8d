import QtQuick

// The lobby's background and title bar.
Item {
    id: root
    property var controller
    anchors.fill: parent

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: Style.night }
            GradientStop { position: 0.45; color: Style.feltDeep }
            GradientStop { position: 1.0; color: Style.felt }
        }
    }
    // Faint suit marks across the cloth.
    Repeater {
        id: marks
        // Four to a row in a portrait canvas, as many as fill a wide one.
        readonly property int columns: Math.ceil(root.width / 190)
        model: columns * Math.ceil((root.height - 200) / 270)
        Text {
            readonly property int col: index % marks.columns
            readonly property int row: Math.floor(index / marks.columns)
            x: col * 190 + (row % 2) * 95 - 20
            y: 260 + row * 270
            text: ["\u2660", "\u2665", "\u2666", "\u2663"][(index + row) % 4]
            color: "#0dffffff"
            font.pixelSize: 150
            rotation: -12
        }
    }
    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 70
        spacing: 6
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Kestrelo"
            color: Style.gold
            font.family: Style.fontFamily
            font.pixelSize: 64
            font.bold: true
            font.letterSpacing: 4
        }
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 180; height: 4; radius: 2
            color: Style.goldDeep
        }
    }
}
