import QtQuick

// A slider bound to a controller's slider state (UiSlider): the knob follows its value, a drag or
// a tap reports whole numbers back.
Item {
    id: root
    property var model
    readonly property int minimum: model ? model.minimum : 0
    readonly property int maximum: model ? model.maximum : 1
    readonly property real fraction: model && maximum > minimum ? (model.value - minimum) / (maximum - minimum) : 0
    implicitWidth: 360
    implicitHeight: 64
    opacity: model && !model.interactable ? 0.5 : 1

    Rectangle {
        id: track
        anchors.verticalCenter: parent.verticalCenter
        x: knob.width / 2
        width: parent.width - knob.width
        height: 12
        radius: 6
        color: "#33495a"
        Rectangle {
            width: track.width * root.fraction
            height: parent.height
            radius: parent.radius
            color: Style.gold
        }
    }
    Rectangle {
        id: knob
        width: 44
        height: 44
        radius: 22
        anchors.verticalCenter: parent.verticalCenter
        x: track.width * root.fraction
        color: area.pressed ? Style.goldDeep : Style.ink
        border.color: Style.goldDeep
        border.width: 3
    }
    MouseArea {
        id: area
        anchors.fill: parent
        preventStealing: true
        function report(mx) {
            if (!root.model || root.maximum <= root.minimum) return
            const f = Math.max(0, Math.min(1, (mx - track.x) / track.width))
            root.model.move(Math.round(root.minimum + f * (root.maximum - root.minimum)))
        }
        onPressed: (mouse) => report(mouse.x)
        onPositionChanged: (mouse) => report(mouse.x)
    }
}
