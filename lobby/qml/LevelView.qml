import QtQuick

// The level bar: the account menu's button, level and score with the progress to the next level
// (once a game is chosen), and the chips. Along the bottom of the lobby, under the title's way; along the
// top of a table, where the hand does not lie.
Item {
    id: root
    property var controller
    anchors.fill: parent
    readonly property bool rtl: controller ? controller.rightToLeft : false
    readonly property real fraction: !controller || controller.barMax <= controller.barMin ? 0
        : Math.max(0, Math.min(1, (controller.barValue - controller.barMin) / (controller.barMax - controller.barMin)))

    Rectangle {
        id: strip
        x: 16
        y: controller && controller.scene === 1 ? 14 : root.height - height - 14
        width: parent.width - 32
        height: 104
        radius: 26
        color: Style.panel
        border.color: Style.panelEdge
        border.width: 2
        // Presses on the bar stay on it (at a table the cards lie under it).
        MouseArea { anchors.fill: parent }

        Row {
            anchors.fill: parent
            anchors.leftMargin: 20
            anchors.rightMargin: 20
            spacing: 18
            layoutDirection: root.rtl ? Qt.RightToLeft : Qt.LeftToRight

            // The account menu's button, always there.
            KButton {
                id: menuButton
                anchors.verticalCenter: parent.verticalCenter
                width: 88; height: 72
                primary: false
                model: controller ? controller.btn_menu : null
                captionSize: 36
            }
            // Level progress once a game is chosen.
            Item {
                id: progress
                width: parent.width - chips.width - menuButton.width - 2 * parent.spacing
                height: parent.height
                Column {
                    visible: controller && controller.pnl_level_score.active
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    spacing: 8
                    Row {
                        width: parent.width
                        height: 40
                        spacing: 10
                        layoutDirection: root.rtl ? Qt.RightToLeft : Qt.LeftToRight
                        KText { model: controller ? controller.txt_level_title : null; color: Style.inkSoft; height: 40; font.pixelSize: Style.smallSize; wrapMode: Text.NoWrap }
                        KText { model: controller ? controller.txt_level : null; color: Style.gold; height: 40; font.bold: true; wrapMode: Text.NoWrap }
                        Item { width: 14; height: 1 }
                        KText { model: controller ? controller.txt_score_title : null; color: Style.inkSoft; height: 40; font.pixelSize: Style.smallSize; wrapMode: Text.NoWrap }
                        KText { model: controller ? controller.txt_score : null; font.bold: true; height: 40; wrapMode: Text.NoWrap }
                    }
                    Item {
                        width: parent.width
                        height: 22
                        Rectangle {
                            id: track
                            width: parent.width - maxLabel.width - 12
                            height: 16
                            anchors.verticalCenter: parent.verticalCenter
                            x: root.rtl ? parent.width - width : 0
                            radius: 8
                            color: "#40000000"
                            border.color: Style.panelEdge
                            Rectangle {
                                width: Math.max(height, parent.width * root.fraction)
                                visible: root.fraction > 0
                                height: parent.height
                                x: root.rtl ? parent.width - width : 0
                                radius: 8
                                color: controller ? controller.barColor : "white"
                            }
                        }
                        KText {
                            id: maxLabel
                            model: controller ? controller.txt_bar_max : null
                            anchors.verticalCenter: parent.verticalCenter
                            x: root.rtl ? 0 : parent.width - width
                            color: Style.inkSoft
                            font.pixelSize: Style.smallSize
                            wrapMode: Text.NoWrap
                        }
                    }
                }
            }

            // Chips.
            Row {
                id: chips
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                layoutDirection: root.rtl ? Qt.RightToLeft : Qt.LeftToRight
                Rectangle {
                    width: 44; height: 44; radius: 22
                    anchors.verticalCenter: parent.verticalCenter
                    color: Style.gold
                    border.color: Style.goldDeep
                    border.width: 4
                    Text { anchors.centerIn: parent; text: "\u2605"; color: Style.goldDeep; font.pixelSize: 22 }
                    MouseArea { anchors.fill: parent; anchors.margins: -20; onClicked: if (root.controller) root.controller.coin_touched() }
                }
                KText {
                    model: controller ? controller.txt_coin : null; font.bold: true; wrapMode: Text.NoWrap; anchors.verticalCenter: parent.verticalCenter
                    // Touched, the chips open the free-coin panel.
                    MouseArea { anchors.fill: parent; anchors.margins: -20; onClicked: if (root.controller) root.controller.coin_touched() }
                }
            }
        }
    }
}
