pragma Singleton
import QtQuick

// Colours, type and shapes shared by every view.
QtObject {
    readonly property color felt: "#0f4a3a"
    readonly property color feltDeep: "#0a2b2a"
    readonly property color night: "#0b1a26"
    readonly property color panel: "#e6172430"
    readonly property color panelSolid: "#1b2a36"
    readonly property color panelEdge: "#3a5566"
    readonly property color gold: "#e8b949"
    readonly property color goldDeep: "#b88a22"
    readonly property color ink: "#f6f1e4"
    readonly property color inkSoft: "#b9c4c9"
    readonly property color danger: "#d9534f"
    readonly property color secondary: "#33495a"
    readonly property string fontFamily: "Noto Sans"
    readonly property int textSize: 30
    readonly property int titleSize: 40
    readonly property int smallSize: 24
    readonly property int radius: 28
}
