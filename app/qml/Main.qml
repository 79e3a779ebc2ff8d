import QtQuick
import QtQuick.Window
import Kestrelo.Core

// The window: a phone-shaped canvas 720 units wide, scaled to the window, drawing every panel of the
// main scene in its drawing order. The table scene's layer sits above the lobby's.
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

    Item {
        id: canvas
        width: 720
        height: window.height * 720 / window.width
        scale: window.width / 720
        transformOrigin: Item.TopLeft
        focus: true
        Keys.onBackPressed: scene.mainPanel.back_key()
        Keys.onEscapePressed: scene.mainPanel.back_key()
        LayoutMirroring.enabled: false

        // Panels of an open table scene draw above every lobby panel.
        Repeater {
            model: scene.panels
            delegate: Loader {
                required property var panel
                required property url view
                width: canvas.width
                height: canvas.height
                z: panel.z + (panel.scene === 1 ? 100000 : 0)
                visible: panel.active
                active: view.toString() !== ""
                source: view
                onLoaded: item.controller = panel
            }
        }
    }
}
