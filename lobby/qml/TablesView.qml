import QtQuick

// The table list: heading with back and refresh, one card per table (a notice on top, "No table
// found" when empty), pulled down to refresh or up past its end for more, and the ways to play.
Item {
    id: root
    property var controller
    anchors.fill: parent
    readonly property bool rtl: controller ? controller.rtl : false
    readonly property real side: Math.min(width, 760)

    Item {
        id: column
        width: root.side - 40
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: 200
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 160  // the level bar below

        Item {
            id: header
            width: parent.width
            height: 84
            Row {
                anchors.fill: parent
                spacing: 16
                layoutDirection: root.rtl ? Qt.RightToLeft : Qt.LeftToRight
                KButton { width: 84; height: 84; primary: false; model: controller ? controller.btn_back : null }
                KText {
                    width: parent.width - 2 * 84 - 2 * parent.spacing
                    height: parent.height
                    model: controller ? controller.txt_title : null
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: Style.titleSize
                    font.bold: true
                    color: Style.gold
                }
                KButton { width: 84; height: 84; primary: false; model: controller ? controller.btn_search : null }
            }
        }

        ListView {
            id: list
            objectName: "tables_list"
            anchors.top: header.bottom
            anchors.topMargin: 18
            anchors.bottom: buttons.top
            anchors.bottomMargin: 18
            width: parent.width
            clip: true
            spacing: 14
            boundsBehavior: Flickable.DragOverBounds
            model: controller ? controller.rows : []
            onDragEnded: if (controller) controller.drag_ended(contentY - originY, contentHeight - height)
            delegate: Loader {
                required property var modelData
                width: list.width
                sourceComponent: modelData.kind === "table" ? tableRow
                               : modelData.kind === "notice" ? noticeRow : emptyRow
                property var row: modelData
            }
            footer: Item {
                width: list.width
                height: controller && controller.spinner_shown ? 120 : 0
                Text {
                    anchors.centerIn: parent
                    visible: parent.height > 0
                    text: "\u25cc"
                    color: Style.gold
                    font.pixelSize: 64
                    RotationAnimation on rotation { from: 0; to: 360; duration: 900; loops: Animation.Infinite; running: parent.visible }
                }
            }
        }

        Column {
            id: buttons
            anchors.bottom: parent.bottom
            width: parent.width
            spacing: 14
            KButton { width: parent.width; height: 84; model: controller ? controller.btn_create : null }
            Row {
                width: parent.width
                spacing: 14
                layoutDirection: root.rtl ? Qt.RightToLeft : Qt.LeftToRight
                KButton { width: (parent.width - parent.spacing) / 2; height: 84; model: controller ? controller.btn_qplay : null }
                KButton { width: (parent.width - parent.spacing) / 2; height: 84; primary: false; model: controller ? controller.btn_free_games : null }
            }
        }
    }

    Component {
        id: tableRow
        Rectangle {
            id: card
            readonly property var r: parent ? parent.row : null
            height: body.implicitHeight + 28
            radius: 22
            color: mouse.pressed ? "#27596e" : "#1d4658"
            border.color: Style.panelEdge
            border.width: 2
            Column {
                id: body
                x: 18
                y: 14
                width: card.width - 36
                spacing: 4
                Row {
                    width: parent.width
                    spacing: 12
                    layoutDirection: card.r && card.r.rtl ? Qt.RightToLeft : Qt.LeftToRight
                    KText {
                        width: parent.width - state.implicitWidth - partner.width - 2 * parent.spacing
                        model: card.r ? card.r.txt_title : null
                        font.bold: true
                        color: Style.gold
                        wrapMode: Text.NoWrap
                        elide: Text.ElideRight
                    }
                    KText {
                        id: state
                        model: card.r ? card.r.txt_state : null
                        color: card.r ? card.r.state_color : Style.ink
                        font.pixelSize: Style.smallSize
                        wrapMode: Text.NoWrap
                    }
                    Image {
                        id: partner
                        anchors.verticalCenter: parent.verticalCenter
                        width: card.r ? card.r.partner_size.width * 1.4 : 0
                        height: card.r ? card.r.partner_size.height * 1.4 : 0
                        source: card.r ? card.r.img_partner.source : ""
                        sourceSize: Qt.size(128, 128)
                    }
                }
                KText {
                    width: parent.width
                    model: card.r ? card.r.txt_desc : null
                    color: Style.inkSoft
                    font.pixelSize: Style.smallSize
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                Row {
                    width: parent.width
                    spacing: 22
                    layoutDirection: card.r && card.r.rtl ? Qt.RightToLeft : Qt.LeftToRight
                    KText { model: card.r ? card.r.txt_level : null; font.pixelSize: Style.smallSize; wrapMode: Text.NoWrap }
                    KText { model: card.r ? card.r.txt_dast : null; font.pixelSize: Style.smallSize; wrapMode: Text.NoWrap }
                    KText {
                        model: card.r ? card.r.txt_sna : null
                        color: card.r ? card.r.sna_color : Style.ink
                        font.pixelSize: Style.smallSize
                        font.bold: true
                        wrapMode: Text.NoWrap
                    }
                }
                KText { width: parent.width; model: card.r ? card.r.txt_min_level : null; font.pixelSize: Style.smallSize; color: Style.inkSoft }
                KText { width: parent.width; model: card.r ? card.r.txt_join_state : null; font.pixelSize: Style.smallSize; color: Style.inkSoft }
            }
            MouseArea { id: mouse; anchors.fill: parent; onClicked: if (card.r) card.r.OnPointerClick() }
        }
    }
    Component {
        id: noticeRow
        Rectangle {
            id: notice
            readonly property var r: parent ? parent.row : null
            height: texts.implicitHeight + 28
            radius: 22
            color: "#3a3320"
            border.color: Style.goldDeep
            border.width: 2
            Column {
                id: texts
                x: 18
                y: 14
                width: notice.width - 36
                spacing: 4
                KText { width: parent.width; model: notice.r ? notice.r.txt_title : null; font.bold: true; color: Style.gold }
                KText { width: parent.width; model: notice.r ? notice.r.txt_desc : null; font.pixelSize: Style.smallSize }
            }
        }
    }
    Component {
        id: emptyRow
        Item {
            readonly property var r: parent ? parent.row : null
            height: 160
            KText { anchors.centerIn: parent; model: parent.r ? parent.r.txt : null; color: Style.inkSoft }
        }
    }
}
