import QtQuick

// One chat entry: the local user's message (status mark, and its Resend/Delete/Cancel row), another
// member's (sender and text), a system line, or a join request with its three buttons. Texts are
// plain text, shown exactly as they came; a press goes to the controller.
Item {
    id: root
    property var entry
    property real viewWidth: 600
    readonly property int kind: entry ? entry.kind : 2
    readonly property bool rtl: entry ? entry.rightToLeft : false
    width: viewWidth
    height: kind === 2 ? line.implicitHeight + 12 : kind === 3 ? request.height + 8 : bubble.height + (row.visible ? row.height + 8 : 0) + 8

    // A system line.
    Text {
        id: line
        visible: root.kind === 2
        width: parent.width - 40
        anchors.horizontalCenter: parent.horizontalCenter
        y: 6
        text: root.entry ? root.entry.text : ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        color: Style.inkSoft
        font.family: Style.fontFamily
        font.pixelSize: 22
        font.italic: true
    }

    // A member's message: own on the trailing side in gold, others on the leading side.
    Rectangle {
        id: bubble
        visible: root.kind === 0 || root.kind === 1
        readonly property bool own: root.kind === 0
        readonly property bool leading: own === root.rtl
        width: Math.min(root.width * 0.8, Math.max(body.implicitWidth, sender.implicitWidth) + 36 + (own ? 40 : 0))
        height: (sender.visible ? sender.implicitHeight : 0) + body.implicitHeight + 22
        x: leading ? 8 : root.width - width - 8
        y: 4
        radius: 18
        color: own ? "#5c4a1c" : "#22394a"
        border.color: own ? Style.goldDeep : Style.panelEdge
        border.width: 1
        Text {
            id: sender
            visible: root.kind === 1
            x: 16
            y: 8
            width: Math.min(implicitWidth, bubble.width - 32)
            text: root.kind === 1 && root.entry ? root.entry.sender : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Style.gold
            font.family: Style.fontFamily
            font.pixelSize: 20
            font.bold: true
        }
        Text {
            id: body
            x: 16
            y: (sender.visible ? sender.implicitHeight + 8 : 10)
            width: Math.min(implicitWidth, root.width * 0.8 - 36 - (bubble.own ? 40 : 0))
            text: root.entry ? root.entry.text : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: root.rtl ? Text.AlignRight : Text.AlignLeft
            color: Style.ink
            font.family: Style.fontFamily
            font.pixelSize: 26 + (root.entry ? root.entry.fontDelta * 2 : 0)
        }
        // The state of an own message, or the spinner of a host deletion of another's.
        Image {
            readonly property var img: root.kind === 0 && root.entry ? root.entry.status
                                     : root.kind === 1 && root.entry ? root.entry.spinner : null
            visible: img ? img.active : false
            source: img ? img.source : ""
            rotation: img ? img.rotation : 0
            width: 28
            height: 28
            sourceSize: Qt.size(56, 56)
            x: bubble.own ? bubble.width - width - 8 : bubble.width - width - 6
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 6
        }
        MouseArea {
            anchors.fill: parent
            onClicked: if (root.entry) root.entry.touch()
        }
    }
    Row {
        id: row
        visible: root.kind === 0 && root.entry ? root.entry.rowShown : false
        anchors.top: bubble.bottom
        anchors.topMargin: 6
        x: bubble.x + bubble.width - width
        spacing: 8
        layoutDirection: root.rtl ? Qt.RightToLeft : Qt.LeftToRight
        Repeater {
            model: root.kind === 0 && root.entry ? [root.entry.btn_resend, root.entry.btn_delete, root.entry.btn_cancel] : []
            delegate: KButton {
                required property var modelData
                required property int index
                model: modelData
                primary: index === 0
                width: 150
                height: 56
                captionSize: 22
            }
        }
    }

    // A join request: who asks, with his level, and the host's three answers.
    Rectangle {
        id: request
        visible: root.kind === 3
        width: root.width - 16
        x: 8
        y: 4
        height: 150
        radius: 20
        color: "#2b2a1a"
        border.color: Style.gold
        border.width: 2
        Column {
            x: 16
            y: 12
            width: parent.width - 32
            spacing: 10
            Row {
                width: parent.width
                spacing: 12
                layoutDirection: root.rtl ? Qt.RightToLeft : Qt.LeftToRight
                Text {
                    width: parent.width - 48 - level.implicitWidth - 24
                    text: root.kind === 3 && root.entry ? root.entry.name : ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    horizontalAlignment: root.rtl ? Text.AlignRight : Text.AlignLeft
                    color: Style.ink
                    font.family: Style.fontFamily
                    font.pixelSize: 26
                    font.bold: true
                }
                Text {
                    id: level
                    text: root.kind === 3 && root.entry ? root.entry.level : ""
                    textFormat: Text.PlainText
                    color: Style.inkSoft
                    font.family: Style.fontFamily
                    font.pixelSize: 22
                }
                Image {
                    readonly property var img: root.kind === 3 && root.entry ? root.entry.spinner : null
                    opacity: img && img.active ? 1 : 0
                    source: img ? img.source : ""
                    rotation: img ? img.rotation : 0
                    width: 36
                    height: 36
                    sourceSize: Qt.size(72, 72)
                }
            }
            Row {
                spacing: 10
                layoutDirection: root.rtl ? Qt.RightToLeft : Qt.LeftToRight
                Repeater {
                    model: root.kind === 3 && root.entry ? [root.entry.btn_accept, root.entry.btn_reject, root.entry.btn_ban] : []
                    delegate: KButton {
                        required property var modelData
                        required property int index
                        model: modelData
                        primary: index === 0
                        width: (request.width - 32 - 20) / 3
                        height: 64
                        captionSize: 24
                    }
                }
            }
        }
    }
}
