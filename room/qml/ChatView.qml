import QtQuick

// The table's chat: the timed view above the ready list (entries leave one by one), or the full
// chat page with the input; the switch between them, and the marks of the host's mutes.
Item {
    id: root
    property var controller
    anchors.fill: parent
    readonly property bool full: controller ? controller.fullShown : false
    readonly property bool rtl: controller ? controller.rightToLeft : false

    // The timed view: the newest entries, bottom up, untouchable beside its own entries.
    ListView {
        id: timed
        objectName: "chat_timed"
        visible: !root.full
        x: 16
        width: Math.min(root.width - 32, 640)
        height: Math.min(contentHeight, root.height * 0.3)
        y: root.height - 430 - height + (root.controller ? root.controller.timedOffset + 161 : 0)
        interactive: false
        spacing: 4
        clip: true
        model: root.controller ? root.controller.timed : []
        onCountChanged: Qt.callLater(positionViewAtEnd)
        delegate: ChatEntryView {
            required property var modelData
            entry: modelData
            viewWidth: timed.width
        }
    }

    // The full page.
    KPanel {
        id: page
        objectName: "chat_full"
        visible: root.full
        // A phone's width in a wide window, on the leading side.
        width: Math.min(root.width - 32, 760)
        x: root.rtl ? root.width - width - 16 : 16
        // Below the level bar and the members button, above the theme button in the corner; a seated
        // player's page leaves his hand free.
        y: 220 + (root.controller ? root.controller.fullOffset - 45 : 0)
        height: root.height - 348 + (root.controller ? root.controller.fullHeightDelta + 90 : 0)
        MouseArea { anchors.fill: parent }
        Row {
            id: marks
            x: root.rtl ? parent.width - width - 20 : 20
            y: 34
            spacing: 12
            layoutDirection: root.rtl ? Qt.RightToLeft : Qt.LeftToRight
            Repeater {
                model: root.controller ? [root.controller.txt_p, root.controller.txt_s] : []
                delegate: Rectangle {
                    required property var modelData
                    visible: modelData.active
                    width: markText.implicitWidth + 24
                    height: 40
                    radius: 20
                    color: "#5a2323"
                    Text {
                        id: markText
                        anchors.centerIn: parent
                        text: parent.modelData.text
                        textFormat: Text.PlainText
                        color: Style.ink
                        font.family: Style.fontFamily
                        font.pixelSize: 20
                    }
                }
            }
        }
        ListView {
            id: list
            objectName: "chat_full_list"
            x: 12
            y: 108
            width: parent.width - 24
            height: parent.height - y - inputRow.height - 28
            clip: true
            spacing: 4
            model: root.controller ? root.controller.full : []
            // The newest stays in sight as entries come and settle their heights, unless the
            // user is reading further up.
            onCountChanged: Qt.callLater(positionViewAtEnd)
            onContentHeightChanged: if (!moving) Qt.callLater(positionViewAtEnd)
            delegate: ChatEntryView {
                required property var modelData
                entry: modelData
                viewWidth: list.width
            }
        }
        Row {
            id: inputRow
            x: 16
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 16
            width: parent.width - 32
            height: 84
            spacing: 12
            layoutDirection: root.rtl ? Qt.RightToLeft : Qt.LeftToRight
            Rectangle {
                width: parent.width - send.width - parent.spacing
                height: parent.height
                radius: 24
                readonly property var model: root.controller ? root.controller.input : null
                color: model && !model.interactable ? "#17242e" : "#0c1720"
                border.color: field.activeFocus ? Style.gold : Style.panelEdge
                border.width: 2
                TextInput {
                    id: field
                    objectName: "chat_input"
                    anchors.fill: parent
                    anchors.leftMargin: 24
                    anchors.rightMargin: 24
                    verticalAlignment: TextInput.AlignVCenter
                    horizontalAlignment: root.rtl ? TextInput.AlignRight : TextInput.AlignLeft
                    color: Style.ink
                    font.family: Style.fontFamily
                    font.pixelSize: 28
                    clip: true
                    maximumLength: root.controller ? root.controller.maxLength : 300
                    readOnly: !parent.model || !parent.model.interactable
                    onTextEdited: if (parent.model) parent.model.edit(text)
                    onAccepted: if (parent.model) parent.model.submit()
                }
                Text {
                    anchors.fill: field
                    visible: field.text === "" && field.preeditText === ""
                    text: parent.model ? parent.model.placeholder.text : ""
                    textFormat: Text.PlainText
                    color: "#6f8391"
                    font.family: Style.fontFamily
                    font.pixelSize: 28
                    verticalAlignment: Text.AlignVCenter
                    horizontalAlignment: field.horizontalAlignment
                }
                Connections {
                    target: root.controller ? root.controller.input : null
                    function onTextChanged() { if (field.text !== root.controller.input.text) field.text = root.controller.input.text }
                }
            }
            Rectangle {
                id: send
                objectName: "chat_send"
                width: 84
                height: 84
                radius: 42
                readonly property var model: root.controller ? root.controller.btn_send : null
                opacity: model && !model.interactable ? 0.5 : 1
                color: sendMouse.pressed ? Style.goldDeep : Style.gold
                Text {
                    anchors.centerIn: parent
                    text: root.rtl ? "\u25C0" : "\u25B6"
                    color: "#1d1608"
                    font.pixelSize: 34
                }
                MouseArea {
                    id: sendMouse
                    anchors.fill: parent
                    onClicked: if (parent.model) parent.model.click()
                }
            }
        }
    }

    // The switch between the two views.
    Rectangle {
        objectName: "chat_switch"
        x: root.full ? (root.rtl ? page.x + 12 : page.x + page.width - width - 12)
                     : (root.rtl ? root.width - width - 16 : 16)
        y: root.full ? page.y + 12 : root.height - 330 - height - 8
        width: 84
        height: 84
        radius: 42
        color: switchMouse.pressed ? Qt.darker(Style.secondary, 1.2) : Style.secondary
        border.color: root.full ? Style.gold : Style.panelEdge
        border.width: 3
        Text {
            anchors.centerIn: parent
            text: root.full ? "\u2715" : "\u2709"
            color: Style.ink
            font.pixelSize: 38
        }
        MouseArea {
            id: switchMouse
            anchors.fill: parent
            onClicked: if (root.controller) root.controller.btn_chat.click()
        }
    }
}
