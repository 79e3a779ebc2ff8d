import QtQuick

// The prize table: how the rankings work, and the prizes of the chosen period, place by place.
Item {
    id: root
    property var controller
    anchors.fill: parent
    readonly property bool rtl: controller ? controller.rightToLeft : false
    Rectangle { anchors.fill: parent; color: "#c4050c12" }
    MouseArea { anchors.fill: parent }
    KPanel {
        width: Math.min(parent.width, 720) - 48
        height: parent.height - 140
        anchors.centerIn: parent
        Column {
            id: column
            anchors.fill: parent
            anchors.margins: 26
            spacing: 16
            Flickable {
                id: text
                width: parent.width
                height: Math.min(help.implicitHeight, parent.height * 0.36)
                contentHeight: help.implicitHeight
                clip: true
                KText {
                    id: help
                    width: text.width
                    model: controller ? controller.txt_help : null
                    font.pixelSize: 22
                    color: Style.inkSoft
                }
            }
            Row {
                width: parent.width
                spacing: 10
                layoutDirection: root.rtl ? Qt.RightToLeft : Qt.LeftToRight
                Repeater {
                    model: controller ? [controller.btn_daily, controller.btn_weekly, controller.btn_monthly] : []
                    delegate: KButton {
                        required property var modelData
                        width: (column.width - 20) / 3
                        height: 64
                        captionSize: 21
                        primary: modelData && !modelData.interactable
                        opacity: 1
                        model: modelData
                    }
                }
            }
            Flickable {
                id: prizes
                width: parent.width
                height: column.height - text.height - 64 - 88 - 3 * column.spacing
                contentHeight: prizeRows.height
                clip: true
                Column {
                    id: prizeRows
                    width: prizes.width
                    spacing: 6
                    Repeater {
                        model: controller ? controller.rows : []
                        delegate: Rectangle {
                            id: prize
                            required property var modelData
                            width: prizeRows.width
                            height: 64
                            radius: 14
                            color: "#223a4a"
                            Row {
                                anchors.fill: parent
                                anchors.leftMargin: 18
                                anchors.rightMargin: 18
                                spacing: 16
                                layoutDirection: root.rtl ? Qt.RightToLeft : Qt.LeftToRight
                                Item {
                                    width: 60; height: parent.height
                                    Image {
                                        anchors.centerIn: parent
                                        visible: prize.modelData.img_cup.active
                                        width: 46; height: 46
                                        sourceSize: Qt.size(92, 92)
                                        source: prize.modelData.img_cup.source
                                    }
                                    KText { anchors.fill: parent; model: prize.modelData.txt_rank; color: Style.inkSoft; wrapMode: Text.NoWrap }
                                }
                                KText {
                                    width: parent.width - 60 - parent.spacing
                                    height: parent.height
                                    model: prize.modelData.txt_amount
                                    color: Style.gold
                                    font.bold: true
                                    wrapMode: Text.NoWrap
                                    horizontalAlignment: root.rtl ? Text.AlignRight : Text.AlignLeft
                                }
                            }
                        }
                    }
                }
            }
            KButton {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 260; height: 88
                model: controller ? controller.btn_ok : null
            }
        }
    }
}
