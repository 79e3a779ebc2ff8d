import QtQuick

// The server's game kinds for quick play: hands, and what winners and losers get.
Item {
    id: root
    property var controller
    anchors.fill: parent
    Rectangle { anchors.fill: parent; color: "#99000000" }
    MouseArea { anchors.fill: parent }
    KPanel {
        id: box
        width: Math.min(parent.width, 720) - 60
        height: Math.min(parent.height - 260, column.implicitHeight + 60)
        anchors.centerIn: parent
        Column {
            id: column
            anchors.centerIn: parent
            width: parent.width - 48
            spacing: 18
            KText {
                width: parent.width
                model: controller ? controller.txt_title : null
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: Style.titleSize
                color: Style.gold
            }
            // A few rows: all made at once, scrolled when they do not fit.
            Flickable {
                id: list
                width: parent.width
                height: Math.min(rowsColumn.height, root.height - 560)
                contentHeight: rowsColumn.height
                clip: true
                Column {
                    id: rowsColumn
                    width: list.width
                    spacing: 12
                    Repeater {
                        model: controller ? controller.rows : []
                        delegate: Rectangle {
                            id: row
                            required property var modelData
                            width: list.width
                            height: 184
                            radius: 18
                            color: "#214f63"
                            border.color: Style.panelEdge
                            readonly property bool rtl: modelData.txt_title.rtl
                            Column {
                                anchors.fill: parent
                                anchors.margins: 14
                                spacing: 6
                                Row {
                                    width: parent.width
                                    spacing: 16
                                    layoutDirection: row.rtl ? Qt.RightToLeft : Qt.LeftToRight
                                    KText { model: row.modelData.txt_title; font.bold: true; color: Style.gold; wrapMode: Text.NoWrap }
                                    KText { model: row.modelData.txt_dast; color: Style.inkSoft; wrapMode: Text.NoWrap }
                                }
                                Grid {
                                    columns: 3
                                    columnSpacing: 30
                                    rowSpacing: 2
                                    layoutDirection: row.rtl ? Qt.RightToLeft : Qt.LeftToRight
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    Item { width: 1; height: 1 }
                                    KText { model: row.modelData.txt_score; font.pixelSize: Style.smallSize; color: Style.inkSoft }
                                    KText { model: row.modelData.txt_chip; font.pixelSize: Style.smallSize; color: Style.inkSoft }
                                    KText { model: row.modelData.txt_winner; font.pixelSize: Style.smallSize }
                                    KText { model: row.modelData.txt_winner_score; font.pixelSize: Style.smallSize; color: "#8fd48a" }
                                    KText { model: row.modelData.txt_winner_chip; font.pixelSize: Style.smallSize; color: "#8fd48a" }
                                    KText { model: row.modelData.txt_lose; font.pixelSize: Style.smallSize }
                                    KText { model: row.modelData.txt_loser_score; font.pixelSize: Style.smallSize; color: "#e58a85" }
                                    KText { model: row.modelData.txt_loser_chip; font.pixelSize: Style.smallSize; color: "#e58a85" }
                                }
                            }
                            MouseArea { anchors.fill: parent; onClicked: row.modelData.touch() }
                        }
                    }
                }
            }
            KButton { anchors.horizontalCenter: parent.horizontalCenter; width: 260; primary: false; model: controller ? controller.btn_cancel : null }
        }
    }
}
