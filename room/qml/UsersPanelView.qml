import QtQuick

// The member list behind its button (group picture and the counter), with the host's switch to the
// ban list; and the local user's own seat on the table, which opens the table menu.
Item {
    id: root
    property var controller
    anchors.fill: parent
    readonly property bool rtl: controller ? controller.rightToLeft : false

    // The seat icon at the bottom-left of the table: the table draws it, this takes its touch.
    Item {
        objectName: "seat_touch"
        readonly property var icon: root.controller ? root.controller.seat_icon : null
        x: 2
        y: root.height - height - 2
        width: 72
        height: 72
        MouseArea {
            anchors.fill: parent
            onClicked: if (parent.icon) parent.icon.touch()
        }
        Image {
            visible: parent.icon ? parent.icon.img_spinner.active : false
            source: parent.icon ? parent.icon.img_spinner.source : ""
            x: parent.width - 24
            y: -6
            width: 30
            height: 30
            rotation: parent.icon ? parent.icon.img_spinner.rotation : 0
        }
    }

    // Tapping outside the open list closes it.
    MouseArea {
        anchors.fill: parent
        enabled: root.controller ? root.controller.listShown : false
        onClicked: root.controller.list_hide()
    }

    Rectangle {
        id: button
        objectName: "members_button"
        x: root.rtl ? 16 : root.width - width - 16
        y: 132
        width: 230
        height: 76
        radius: 38
        color: membersMouse.pressed ? Qt.darker(Style.secondary, 1.2) : Style.secondary
        border.color: Style.panelEdge
        border.width: 2
        Row {
            anchors.centerIn: parent
            spacing: 10
            layoutDirection: root.rtl ? Qt.RightToLeft : Qt.LeftToRight
            Image {
                source: root.controller ? root.controller.img_users_bans.source : ""
                width: 44
                height: 44
                sourceSize: Qt.size(88, 88)
                anchors.verticalCenter: parent.verticalCenter
            }
            KText {
                model: root.controller ? root.controller.txt_member : null
                font.pixelSize: Style.smallSize
                font.bold: true
                wrapMode: Text.NoWrap
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        MouseArea {
            id: membersMouse
            anchors.fill: parent
            onClicked: if (root.controller) root.controller.btn_users.click()
        }
    }

    KPanel {
        objectName: "members_list"
        visible: root.controller ? root.controller.listShown : false
        x: root.rtl ? 16 : root.width - width - 16
        y: button.y + button.height + 12
        width: 460
        height: Math.min(root.height * 0.55, list.contentHeight + header.height + 40)
        MouseArea { anchors.fill: parent }
        Item {
            id: header
            x: 20
            y: 14
            width: parent.width - 40
            height: root.controller && root.controller.btn_users_bans.active ? 64 : 0
            // The host's switch between the members and the banned.
            Rectangle {
                visible: parent.height > 0
                anchors.fill: parent
                radius: 32
                color: switchMouse.pressed ? Qt.darker(Style.secondary, 1.2) : Style.secondary
                Image {
                    anchors.centerIn: parent
                    source: root.controller ? root.controller.img_users_bans.source : ""
                    width: 40
                    height: 40
                    sourceSize: Qt.size(80, 80)
                }
                MouseArea {
                    id: switchMouse
                    anchors.fill: parent
                    onClicked: root.controller.btn_users_bans.click()
                }
            }
        }
        ListView {
            id: list
            objectName: "members_rows"
            x: 20
            y: header.y + header.height + (header.height > 0 ? 12 : 0)
            width: parent.width - 40
            height: parent.height - y - 16
            clip: true
            spacing: 8
            model: !root.controller ? [] : root.controller.bansShown ? root.controller.bans : root.controller.members
            delegate: Rectangle {
                id: row
                required property var modelData
                width: ListView.view.width
                height: 84
                radius: 20
                color: rowMouse.pressed ? "#2a4456" : "#1f3342"
                border.color: modelData.star ? Style.gold : "transparent"
                border.width: 2
                Row {
                    anchors.fill: parent
                    anchors.leftMargin: 14
                    anchors.rightMargin: 14
                    spacing: 14
                    layoutDirection: root.rtl ? Qt.RightToLeft : Qt.LeftToRight
                    Rectangle {
                        width: 56
                        height: 56
                        radius: 28
                        anchors.verticalCenter: parent.verticalCenter
                        color: "#173646"
                        border.color: Style.gold
                        border.width: 2
                        Text {
                            anchors.centerIn: parent
                            text: row.modelData.name.length > 0 ? row.modelData.name.charAt(0).toUpperCase() : ""
                            textFormat: Text.PlainText
                            color: Style.ink
                            font.family: Style.fontFamily
                            font.pixelSize: 28
                            font.bold: true
                        }
                    }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 56 - 48 - 2 * parent.spacing
                        Text {
                            width: parent.width
                            text: row.modelData.name
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            horizontalAlignment: root.rtl ? Text.AlignRight : Text.AlignLeft
                            color: Style.ink
                            font.family: Style.fontFamily
                            font.pixelSize: 26
                            font.bold: true
                        }
                        Text {
                            width: parent.width
                            text: row.modelData.level
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            horizontalAlignment: root.rtl ? Text.AlignRight : Text.AlignLeft
                            color: Style.inkSoft
                            font.family: Style.fontFamily
                            font.pixelSize: row.modelData.levelFontSize * 2
                        }
                    }
                    // The host's star, or the waiting spinner.
                    Image {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 48
                        height: 48
                        sourceSize: Qt.size(96, 96)
                        opacity: row.modelData.img_spinner.active ? 1 : 0
                        source: row.modelData.img_spinner.source
                        rotation: row.modelData.img_spinner.rotation
                    }
                }
                MouseArea {
                    id: rowMouse
                    anchors.fill: parent
                    onClicked: row.modelData.touch()
                }
            }
        }
    }
}
