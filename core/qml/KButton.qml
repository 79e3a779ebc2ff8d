import QtQuick

// A button bound to a controller's button state (UiButton); a press calls the controller.
Rectangle {
    id: root
    property var model
    property bool primary: true
    property alias captionSize: caption.font.pixelSize
    visible: model ? model.active : false
    implicitWidth: 260
    implicitHeight: 88
    radius: height / 2
    opacity: model && !model.interactable ? 0.5 : 1
    color: mouse.pressed ? Qt.darker(base, 1.25) : base
    readonly property color base: primary ? Style.gold : Style.secondary
    border.color: primary ? Style.goldDeep : Style.panelEdge
    border.width: 2

    Text {
        id: caption
        anchors.fill: parent
        anchors.leftMargin: model ? model.caption.insetLeft : 1
        anchors.rightMargin: model ? model.caption.insetRight : 1
        anchors.topMargin: model ? model.caption.insetTop : 1
        anchors.bottomMargin: model ? model.caption.insetBottom : 1
        text: model ? model.caption.text : ""
        textFormat: Text.PlainText
        color: root.primary ? "#1d1608" : Style.ink
        font.family: Style.fontFamily
        font.pixelSize: Style.textSize
        font.bold: true
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        onClicked: if (root.model) root.model.click()
    }
}
