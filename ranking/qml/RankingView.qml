import QtQuick

// The rankings: main tabs, the period and cup rows, my place with the countdown and the prize, and
// the list (three rows with cups, then up to 197 more). Right to left the rows of buttons and the
// list run the other way.
Item {
    id: root
    property var controller
    anchors.fill: parent
    readonly property bool rtl: controller ? controller.rightToLeft : false

    Rectangle { anchors.fill: parent; color: controller && controller.atTable ? "#f0081218" : Style.night }
    MouseArea { anchors.fill: parent }

    // A short canvas (a wide window) scrolls the whole panel; a tall one keeps the tabs in place
    // and scrolls the list.
    readonly property bool tall: height >= 1000
    // A wide window keeps a phone's width in the middle, as the lobby's panels do.
    readonly property real lane: Math.min(width, 720)
    readonly property real laneX: (width - lane) / 2

    Flickable {
        id: page
        anchors.fill: parent
        contentHeight: root.tall ? height : list.y + list.height + 24
        interactive: !root.tall
        clip: true

    Column {
        id: head
        x: root.laneX + 24
        y: 40
        width: root.lane - 48
        spacing: 16

        Item {
            width: parent.width
            height: 80
            KButton {
                anchors.verticalCenter: parent.verticalCenter
                x: root.rtl ? parent.width - width : 0
                width: 150; height: 72
                primary: false
                captionSize: Style.smallSize
                model: controller ? controller.btn_back : null
            }
            KText {
                anchors.centerIn: parent
                model: controller ? controller.txt_title : null
                color: Style.gold
                font.pixelSize: Style.titleSize
                font.bold: true
            }
            KButton {
                anchors.verticalCenter: parent.verticalCenter
                x: root.rtl ? 0 : parent.width - width
                width: 72; height: 72
                primary: false
                model: controller ? controller.btn_help : null
            }
        }

        // Previous League, Current League, Overall, Glories.
        Row {
            width: parent.width
            spacing: 8
            layoutDirection: root.rtl ? Qt.RightToLeft : Qt.LeftToRight
            Repeater {
                model: controller ? [controller.btn_previous_league, controller.btn_current_league,
                                     controller.btn_overall, controller.btn_glories] : []
                delegate: KButton {
                    required property var modelData
                    width: (head.width - 3 * 8) / 4
                    height: 76
                    captionSize: 18
                    primary: modelData && !modelData.interactable
                    opacity: 1
                    model: modelData
                }
            }
        }
        Row {
            width: parent.width
            spacing: 10
            visible: controller ? controller.pnl_periods.active : false
            layoutDirection: root.rtl ? Qt.RightToLeft : Qt.LeftToRight
            Repeater {
                model: controller ? [controller.btn_daily, controller.btn_weekly, controller.btn_monthly] : []
                delegate: KButton {
                    required property var modelData
                    width: (head.width - 2 * 10) / 3
                    height: 64
                    captionSize: Style.smallSize
                    primary: modelData && !modelData.interactable
                    opacity: 1
                    model: modelData
                }
            }
        }
        Row {
            width: parent.width
            spacing: 10
            visible: controller ? controller.pnl_cups.active : false
            layoutDirection: root.rtl ? Qt.RightToLeft : Qt.LeftToRight
            Repeater {
                model: controller ? [controller.btn_gold, controller.btn_silver, controller.btn_bronze,
                                     controller.btn_cups_overall] : []
                delegate: KButton {
                    id: cupButton
                    required property var modelData
                    required property int index
                    width: (head.width - 3 * 10) / 4
                    height: 64
                    captionSize: Style.smallSize
                    // The chosen cup is ringed: a gold face would hide the gold cup.
                    primary: false
                    opacity: 1
                    model: modelData
                    border.color: modelData && !modelData.interactable ? Style.gold : Style.panelEdge
                    border.width: modelData && !modelData.interactable ? 4 : 2
                    Image {
                        anchors.centerIn: parent
                        visible: cupButton.index < 3
                        width: 44; height: 44
                        sourceSize: Qt.size(88, 88)
                        source: !controller || cupButton.index >= 3 ? ""
                              : [controller.cupGold, controller.cupSilver, controller.cupBronze][cupButton.index]
                    }
                }
            }
        }

        // My place, the countdown or days left, and the prize.
        KPanel {
            width: parent.width
            height: 100
            Row {
                anchors.fill: parent
                anchors.leftMargin: 22
                anchors.rightMargin: 22
                spacing: 14
                layoutDirection: root.rtl ? Qt.RightToLeft : Qt.LeftToRight
                KText { model: controller ? controller.txt_my_rank_title : null; height: parent.height; color: Style.inkSoft; font.pixelSize: Style.smallSize; wrapMode: Text.NoWrap }
                KText { model: controller ? controller.txt_my_rank : null; height: parent.height; color: Style.gold; font.bold: true; wrapMode: Text.NoWrap }
                Item { width: 8; height: 1 }
                KText { model: controller ? controller.txt_my_score_title : null; height: parent.height; color: Style.inkSoft; font.pixelSize: Style.smallSize; wrapMode: Text.NoWrap }
                KText { model: controller ? controller.txt_my_score : null; height: parent.height; font.bold: true; wrapMode: Text.NoWrap }
            }
            KText {
                id: timer
                anchors.verticalCenter: parent.verticalCenter
                x: root.rtl ? 22 : parent.width - width - 22
                model: controller ? controller.txt_timer : null
                visible: model ? model.text !== "" && !(controller && controller.btn_award.active) : false
                color: "#8fd48a"
                font.bold: true
                font.family: "Noto Sans Mono, " + Style.fontFamily
                wrapMode: Text.NoWrap
            }
            KButton {
                anchors.verticalCenter: parent.verticalCenter
                x: root.rtl ? 16 : parent.width - width - 16
                width: 210; height: 72
                captionSize: Style.smallSize
                model: controller ? controller.btn_award : null
                Text {
                    anchors.bottom: parent.top
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: controller ? controller.txt_award.text : ""
                    color: Style.gold
                    font.family: Style.fontFamily
                    font.pixelSize: Style.smallSize
                    font.bold: true
                }
            }
        }
    }

    Flickable {
        id: list
        y: head.y + head.height + 18
        height: root.tall ? page.height - y - 24 : rows.height
        interactive: root.tall
        x: root.laneX + 24
        width: root.lane - 48
        contentHeight: rows.height
        clip: true
        Column {
            id: rows
            width: list.width
            spacing: 8
            Repeater {
                model: controller ? controller.top_rows : []
                delegate: RankRow {
                    required property var modelData
                    width: rows.width
                    item: modelData
                    podium: true
                    rtl: root.rtl
                }
            }
            Repeater {
                model: controller ? controller.other_rows : []
                delegate: RankRow {
                    required property var modelData
                    required property int index
                    width: rows.width
                    item: modelData
                    rtl: root.rtl
                    stripe: index
                }
            }
        }
    }
    }
}
