import QtQuick

// A player's profile: name, the account's state and its buttons (own profile in the lobby), then
// chips, level, wins, kots, the overall ranking, the running and finished leagues and the cups.
// Titles follow the language's direction; values read left to right.
Item {
    id: root
    property var controller
    anchors.fill: parent
    readonly property bool rtl: controller ? controller.rightToLeft : false
    readonly property var titles: controller ? controller.titles : []
    readonly property var standing: controller ? controller.standing : []
    readonly property bool table: controller ? controller.atTable : false
    readonly property bool tall: height >= 1000  // a portrait canvas; a wide window's is short

    Rectangle { anchors.fill: parent; color: root.table ? "transparent" : "#99000000" }
    MouseArea { anchors.fill: parent }

    KPanel {
        id: card
        // A wide window keeps a phone's width in the middle, as the lobby's panels do.
        width: Math.min(parent.width, 720) - 56
        x: (parent.width - width) / 2
        y: root.tall ? 60 : 12
        height: root.tall ? parent.height - 120 - (root.table ? 0 : 90) : parent.height - 24
        // At a table the cloth shows around it, not through it.
        color: root.table ? Qt.rgba(0.09, 0.14, 0.19, 0.97) : Style.panelSolid

        // Everything above the OK button scrolls, the name and the account's buttons too, so a
        // short window shows it all.
        Flickable {
            id: body
            anchors.top: parent.top
            anchors.bottom: ok.top
            anchors.bottomMargin: 16
            width: parent.width
            contentHeight: rows.implicitHeight
            clip: true
            // Every profile opens at its top.
            Connections {
                target: root.controller
                ignoreUnknownSignals: true  // no controller yet while the view loads
                function onFilled() { body.contentY = 0 }
            }
            Column {
                id: rows
                x: 24
                width: body.width - 48
                spacing: 10
                // Name, the info line and the account's buttons.
                Rectangle {
                    id: head
                    x: -24
                    width: body.width
                    height: headColumn.implicitHeight + 40
                    radius: Style.radius
                    color: root.table ? "#96000000" : "#ff0a141c"
                    Column {
                        id: headColumn
                        anchors.top: parent.top
                        anchors.topMargin: 22
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: parent.width - 48
                        spacing: 14
                        KText {
                            width: parent.width
                            model: controller ? controller.txt_name : null
                            visible: true
                            color: Style.gold
                            font.pixelSize: Style.titleSize
                            font.bold: true
                            wrapMode: Text.NoWrap
                            elide: Text.ElideRight
                            horizontalAlignment: Text.AlignHCenter
                        }
                        KText {
                            width: parent.width
                            model: controller ? controller.txt_info : null
                            color: controller ? controller.infoColor : "white"
                            font.pixelSize: Style.smallSize
                        }
                        Row {
                            width: parent.width
                            spacing: 16
                            visible: controller ? controller.btn_second.active : false
                            layoutDirection: root.rtl ? Qt.RightToLeft : Qt.LeftToRight
                            KButton {
                                id: editName
                                width: (parent.width - parent.spacing) * 0.55
                                height: 80
                                primary: false
                                captionSize: Style.smallSize
                                model: controller ? controller.btn_edit_name : null
                                // The price of the next change, as a chip count.
                                Rectangle {
                                    visible: controller ? controller.txt_rename_price.active : false
                                    anchors.top: parent.top
                                    anchors.topMargin: -14
                                    x: root.rtl ? -8 : parent.width - width + 8
                                    width: price.implicitWidth + 26
                                    height: 34
                                    radius: 17
                                    color: Style.goldDeep
                                    Text {
                                        id: price
                                        anchors.centerIn: parent
                                        text: controller ? controller.txt_rename_price.text : ""
                                        color: "#1d1608"
                                        font.family: Style.fontFamily
                                        font.pixelSize: 20
                                        font.bold: true
                                    }
                                }
                            }
                            KButton {
                                width: (parent.width - parent.spacing) * 0.45
                                height: 80
                                captionSize: Style.smallSize
                                model: controller ? controller.btn_second : null
                            }
                        }
                    }
                }


                // Chips, level, wins, kots, hakem kots.
                Repeater {
                    model: 5
                    delegate: Rectangle {
                        required property int index
                        width: rows.width
                        height: 58
                        radius: 14
                        color: index % 2 ? "#1d3342" : "#223a4a"
                        Row {
                            anchors.fill: parent
                            anchors.leftMargin: 20
                            anchors.rightMargin: 20
                            layoutDirection: root.rtl ? Qt.RightToLeft : Qt.LeftToRight
                            KText { width: parent.width * 0.6; height: parent.height; model: root.titles[index] || null; color: Style.inkSoft; wrapMode: Text.NoWrap }
                            KText {
                                width: parent.width * 0.4; height: parent.height
                                model: root.standing[index] || null
                                font.bold: true
                                wrapMode: Text.NoWrap
                                horizontalAlignment: root.rtl ? Text.AlignLeft : Text.AlignRight
                            }
                        }
                    }
                }

                // Overall ranking: rank and score.
                KText {
                    width: rows.width; height: 52
                    model: root.titles[5] || null
                    color: Style.gold; font.bold: true; wrapMode: Text.NoWrap
                    horizontalAlignment: root.rtl ? Text.AlignRight : Text.AlignLeft
                }
                Row {
                    width: rows.width
                    height: 54
                    spacing: 14
                    layoutDirection: root.rtl ? Qt.RightToLeft : Qt.LeftToRight
                    KText { height: 54; model: root.titles[6] || null; color: Style.inkSoft; wrapMode: Text.NoWrap }
                    KText { height: 54; model: root.standing[5] || null; font.bold: true; wrapMode: Text.NoWrap }
                    Item { width: 30; height: 1 }
                    KText { height: 54; model: root.titles[7] || null; color: Style.inkSoft; wrapMode: Text.NoWrap }
                    KText { height: 54; model: root.standing[6] || null; font.bold: true; wrapMode: Text.NoWrap }
                }

                // The running leagues, then the finished ones: per period the rank and the score.
                Repeater {
                    model: controller ? [{title: 8, values: controller.current_league},
                                         {title: 9, values: controller.previous_league}] : []
                    delegate: Column {
                        id: league
                        required property var modelData
                        width: rows.width
                        KText {
                            width: rows.width; height: 52
                            model: root.titles[league.modelData.title] || null
                            color: Style.gold; font.bold: true; wrapMode: Text.NoWrap
                            horizontalAlignment: root.rtl ? Text.AlignRight : Text.AlignLeft
                        }
                        Row {
                            width: rows.width
                            height: 44
                            layoutDirection: root.rtl ? Qt.RightToLeft : Qt.LeftToRight
                            Item { width: rows.width * 0.4; height: 1 }
                            KText { width: rows.width * 0.3; height: 44; model: root.titles[6] || null; color: Style.inkSoft; font.pixelSize: 22; wrapMode: Text.NoWrap; horizontalAlignment: Text.AlignHCenter }
                            KText { width: rows.width * 0.3; height: 44; model: root.titles[7] || null; color: Style.inkSoft; font.pixelSize: 22; wrapMode: Text.NoWrap; horizontalAlignment: Text.AlignHCenter }
                        }
                        Repeater {
                            model: 3
                            delegate: Row {
                                id: leagueRow
                                required property int index
                                width: rows.width
                                height: 50
                                layoutDirection: root.rtl ? Qt.RightToLeft : Qt.LeftToRight
                                KText { width: rows.width * 0.4; height: 50; model: root.titles[10 + leagueRow.index] || null; color: Style.inkSoft; font.pixelSize: 22; wrapMode: Text.NoWrap }
                                KText { width: rows.width * 0.3; height: 50; model: league.modelData.values[leagueRow.index * 2] || null; font.bold: true; wrapMode: Text.NoWrap; horizontalAlignment: Text.AlignHCenter }
                                KText { width: rows.width * 0.3; height: 50; model: league.modelData.values[leagueRow.index * 2 + 1] || null; font.bold: true; wrapMode: Text.NoWrap; horizontalAlignment: Text.AlignHCenter }
                            }
                        }
                    }
                }

                // Glories: per period the gold, silver and bronze cups and the overall-cups rank.
                KText {
                    width: rows.width; height: 52
                    model: root.titles[13] || null
                    color: Style.gold; font.bold: true; wrapMode: Text.NoWrap
                    horizontalAlignment: root.rtl ? Text.AlignRight : Text.AlignLeft
                }
                Row {
                    width: rows.width
                    height: 50
                    layoutDirection: root.rtl ? Qt.RightToLeft : Qt.LeftToRight
                    Item { width: rows.width * 0.36; height: 1 }
                    Repeater {
                        model: controller ? [controller.cupGold, controller.cupSilver, controller.cupBronze] : []
                        delegate: Item {
                            required property var modelData
                            width: rows.width * 0.15; height: 50
                            Image { anchors.centerIn: parent; width: 40; height: 40; sourceSize: Qt.size(80, 80); source: modelData }
                        }
                    }
                    KText { width: rows.width * 0.19; height: 50; model: root.titles[6] || null; color: Style.inkSoft; font.pixelSize: 22; wrapMode: Text.NoWrap; horizontalAlignment: Text.AlignHCenter }
                }
                Repeater {
                    model: 3
                    delegate: Row {
                        id: gloryRow
                        required property int index
                        width: rows.width
                        height: 54
                        layoutDirection: root.rtl ? Qt.RightToLeft : Qt.LeftToRight
                        KText { width: rows.width * 0.36; height: 54; model: root.titles[14 + gloryRow.index] || null; color: Style.inkSoft; font.pixelSize: 22; wrapMode: Text.NoWrap }
                        Repeater {
                            model: 4
                            delegate: KText {
                                required property int index
                                width: rows.width * (index < 3 ? 0.15 : 0.19); height: 54
                                model: controller ? controller.glories[gloryRow.index * 4 + index] : null
                                font.bold: true
                                wrapMode: Text.NoWrap
                                horizontalAlignment: Text.AlignHCenter
                            }
                        }
                    }
                }
            }
        }

        KButton {
            id: ok
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 24
            anchors.horizontalCenter: parent.horizontalCenter
            width: 260; height: 84
            model: controller ? controller.btn_ok : null
        }
    }
}
