import QtQuick
import QtQuick.Window
import Kestrelo.Core

// The window: a canvas at least 720 units wide and 1280 tall, scaled to fit the window (a portrait
// window gives a canvas 720 wide, a wide one a canvas 1280 tall), drawing every panel of the main
// scene in its drawing order. The table scene's layer sits above the lobby's.
Window {
    id: window
    required property var scene
    width: 405
    height: 720
    minimumWidth: 270
    minimumHeight: 480
    visible: true
    color: "black"
    title: "Kestrelo"

    // The back key is the canvas's: when the field that had the keyboard goes (a form closed), the
    // canvas takes it back, or Escape would reach nothing for the rest of the run.
    onActiveFocusItemChanged: {
        if (!activeFocusItem || activeFocusItem === contentItem)
            canvas.forceActiveFocus()
    }

    Item {
        id: canvas
        objectName: "canvas"
        readonly property real units: Math.min(window.width / 720, window.height / 1280)
        width: window.width / units
        height: window.height / units
        scale: units
        transformOrigin: Item.TopLeft
        focus: true
        Keys.onBackPressed: scene.mainPanel.back_key()
        Keys.onEscapePressed: scene.mainPanel.back_key()
        LayoutMirroring.enabled: false

        // Panels of an open table scene draw above every lobby panel.
        Repeater {
            model: scene.panels
            // A view is made when its panel first shows, not all of them before the first frame,
            // and then kept: showing it again costs nothing.
            delegate: Loader {
                required property var panel
                required property url view
                readonly property bool wanted: panel.active && view.toString() !== ""
                width: canvas.width
                height: canvas.height
                z: panel.z + (panel.scene === 1 ? 100000 : 0)
                visible: panel.active
                active: wanted
                // The first show ends the binding: the view stays.
                onWantedChanged: if (wanted) active = true
                source: view
                onLoaded: item.controller = panel
            }
        }
    }
}
