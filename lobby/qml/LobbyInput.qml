import QtQuick

// A one-line input bound to a controller's input state (UiInputField): the controller owns the
// text; typing is reported back, and a focus request from the controller takes the keyboard.
Rectangle {
    id: root
    property var model
    visible: model ? model.active : false
    implicitWidth: 560
    implicitHeight: 76
    radius: 24
    color: model && !model.interactable ? "#17242e" : "#0c1720"
    border.color: input.activeFocus ? Style.gold : Style.panelEdge
    border.width: input.activeFocus ? 3 : 2

    onModelChanged: input.text = model ? model.text : ""

    TextInput {
        id: input
        anchors.fill: parent
        anchors.leftMargin: 30
        anchors.rightMargin: 30
        verticalAlignment: TextInput.AlignVCenter
        horizontalAlignment: !root.model ? TextInput.AlignLeft
                           : root.model.alignment === Qt.AlignRight ? TextInput.AlignRight
                           : root.model.alignment === Qt.AlignHCenter ? TextInput.AlignHCenter : TextInput.AlignLeft
        color: root.model && !root.model.interactable ? Style.inkSoft : Style.ink
        selectionColor: Style.goldDeep
        font.family: Style.fontFamily
        font.pixelSize: Style.textSize
        echoMode: root.model && root.model.password ? TextInput.Password : TextInput.Normal
        passwordCharacter: "\u2022"
        readOnly: !root.model || !root.model.interactable
        selectByMouse: true
        clip: true
        inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                          | (root.model && root.model.password ? Qt.ImhSensitiveData | Qt.ImhHiddenText : 0)
        onTextEdited: if (root.model) root.model.edit(text)
        onAccepted: if (root.model) root.model.submit()
        onActiveFocusChanged: if (root.model) root.model.report_focus(activeFocus)
    }
    Text {
        anchors.fill: input
        visible: input.text === "" && input.preeditText === ""
        text: root.model ? root.model.placeholder.text : ""
        textFormat: Text.PlainText
        color: "#6f8391"
        font.family: Style.fontFamily
        font.pixelSize: Style.textSize
        verticalAlignment: Text.AlignVCenter
        // A right-to-left hint reads from the right, even over a field typed left to right.
        horizontalAlignment: root.model && root.model.placeholder.rtl ? Text.AlignRight : input.horizontalAlignment
        elide: Text.ElideRight
    }
    Connections {
        target: root.model
        function onTextChanged() { if (input.text !== root.model.text) input.text = root.model.text }
        function onFocusRequested() { input.forceActiveFocus() }
    }
}
