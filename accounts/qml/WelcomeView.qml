import QtQuick

// The welcome panel of a new device: the game's mark, the interface language as three chips, and
// the two ways in (a new guest, or signing in to an account).
Item {
    id: root
    property var controller
    anchors.fill: parent
    readonly property bool rtl: controller ? controller.txt_welcome.rtl : false
    MouseArea { anchors.fill: parent }  // the lobby under the panel takes no touch

    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 196
        width: 620
        spacing: 0

        // The game's mark on a soft glow.
        Item {
            width: parent.width
            height: 232
            Rectangle {
                anchors.centerIn: parent
                width: 224; height: 224; radius: 112
                gradient: Gradient {
                    GradientStop { position: 0; color: "#3321a07a" }
                    GradientStop { position: 1; color: "#0021a07a" }
                }
                border.color: "#40e8b949"
                border.width: 2
            }
            Image {
                anchors.centerIn: parent
                width: 184; height: 184
                source: root.controller ? root.controller.img_logo.source : ""
                sourceSize: Qt.size(420, 420)
            }
        }
        Item { width: 1; height: 12 }
        KText {
            width: parent.width
            model: root.controller ? root.controller.txt_welcome : null
            font.pixelSize: 44
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
        }
        Item { width: 1; height: 28 }

        // Language chips.
        KText {
            width: parent.width
            model: root.controller ? root.controller.txt_language : null
            color: Style.inkSoft
            font.pixelSize: Style.smallSize
        }
        Item { width: 1; height: 14 }
        Row {
            id: chips
            width: parent.width
            spacing: 16
            layoutDirection: root.rtl ? Qt.RightToLeft : Qt.LeftToRight
            readonly property var list: root.controller ? root.controller.drp_language : null
            Repeater {
                model: chips.list ? chips.list.options : []
                delegate: Rectangle {
                    id: chip
                    required property int index
                    required property string modelData
                    readonly property bool selected: chips.list && chips.list.value === index
                    width: (chips.width - 2 * chips.spacing) / 3
                    height: 78
                    radius: 39
                    color: selected ? Style.gold : (chipMouse.pressed ? "#2a4050" : "#1a2b37")
                    border.color: selected ? Style.goldDeep : Style.panelEdge
                    border.width: 2
                    Text {
                        anchors.centerIn: parent
                        text: chip.modelData
                        textFormat: Text.PlainText
                        color: chip.selected ? "#1d1608" : Style.ink
                        font.family: Style.fontFamily
                        font.pixelSize: 28
                        font.bold: chip.selected
                    }
                    MouseArea {
                        id: chipMouse
                        anchors.fill: parent
                        onClicked: chips.list.choose(chip.index)
                    }
                }
            }
        }
        Item { width: 1; height: 36 }

        // The two ways in.
        KPanel {
            width: parent.width
            height: newUser.implicitHeight + 56
            Column {
                id: newUser
                anchors.centerIn: parent
                width: parent.width - 64
                spacing: 22
                Row {
                    width: parent.width
                    spacing: 18
                    layoutDirection: root.rtl ? Qt.RightToLeft : Qt.LeftToRight
                    Rectangle {
                        width: 52; height: 52; radius: 26
                        anchors.verticalCenter: parent.verticalCenter
                        color: "#22e8b949"
                        border.color: Style.goldDeep
                        border.width: 2
                        Text {
                            anchors.centerIn: parent
                            text: "\u2665"
                            color: "#e0645c"
                            font.pixelSize: 30
                        }
                    }
                    KText {
                        width: parent.width - 70
                        anchors.verticalCenter: parent.verticalCenter
                        model: root.controller ? root.controller.txt_i_am_new_user_desc : null
                        color: Style.inkSoft
                        font.pixelSize: 26
                    }
                }
                KButton {
                    width: parent.width
                    height: 96
                    model: root.controller ? root.controller.btn_i_am_new_user : null
                }
            }
        }
        Item { width: 1; height: 22 }
        KPanel {
            width: parent.width
            height: member.implicitHeight + 56
            Column {
                id: member
                anchors.centerIn: parent
                width: parent.width - 64
                spacing: 22
                Row {
                    width: parent.width
                    spacing: 18
                    layoutDirection: root.rtl ? Qt.RightToLeft : Qt.LeftToRight
                    Rectangle {
                        width: 52; height: 52; radius: 26
                        anchors.verticalCenter: parent.verticalCenter
                        color: "#22e8b949"
                        border.color: Style.goldDeep
                        border.width: 2
                        Text {
                            anchors.centerIn: parent
                            text: "\u2660"
                            color: Style.ink
                            font.pixelSize: 30
                        }
                    }
                    KText {
                        width: parent.width - 70
                        anchors.verticalCenter: parent.verticalCenter
                        model: root.controller ? root.controller.txt_sign_in_desc : null
                        color: Style.inkSoft
                        font.pixelSize: 26
                    }
                }
                KButton {
                    width: parent.width
                    height: 96
                    primary: false
                    model: root.controller ? root.controller.btn_signin : null
                }
            }
        }
    }
}
