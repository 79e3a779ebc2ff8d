import QtQuick
import QtQuick.Shapes

// The turn timer: a ring that empties as the turn runs out, the seconds left inside it.
Item {
    id: root
    property var model
    objectName: "turn_timer"
    visible: model ? model.active : false
    width: 118
    height: 118
    readonly property color tint: model && model.red ? "#ff4b4b" : "white"

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: "#d90b1a22"
        border.color: "#50e8b949"
        border.width: 2
    }
    Shape {
        anchors.fill: parent
        layer.enabled: true
        layer.samples: 4
        ShapePath {
            strokeColor: root.tint
            strokeWidth: 8
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: root.width / 2
                centerY: root.height / 2
                radiusX: root.width / 2 - 9
                radiusY: root.height / 2 - 9
                startAngle: -90
                sweepAngle: root.model ? 360 * Math.max(0, Math.min(1, root.model.fill)) : 0
            }
        }
    }
    Text {
        objectName: "turn_timer_text"
        anchors.centerIn: parent
        text: root.model ? root.model.text : ""
        textFormat: Text.PlainText
        color: root.tint
        font.family: "Noto Sans"
        font.pixelSize: root.model ? root.model.fontSize : 26
        font.bold: true
    }
}
