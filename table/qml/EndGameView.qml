import QtQuick

// The end of a game: the result for a player, the two teams (the local user's side on the left)
// with their hands, kots and hakem kots, the goal, and OK.
Rectangle {
    id: root
    property var model
    objectName: "end_game"
    visible: model ? model.active : false
    width: 620
    height: column.implicitHeight + 64
    radius: 30
    color: "#f2101f2b"
    border.color: Style.gold
    border.width: 3

    component Cell: Text {
        property var m
        visible: m ? m.active : false
        text: m ? m.text : ""
        textFormat: Text.PlainText
        color: Style.ink
        font.family: Style.fontFamily
        font.pixelSize: 26
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    Column {
        id: column
        anchors.horizontalCenter: parent.horizontalCenter
        y: 32
        width: parent.width - 64
        spacing: 18

        Cell {
            m: root.model ? root.model.txt_game_over : null
            width: parent.width
            color: Style.gold
            font.pixelSize: 44
            font.bold: true
        }
        Column {
            objectName: "pnl_you_win"
            visible: root.model ? root.model.pnl_you_win.active : false
            width: parent.width
            spacing: 8
            Cell {
                m: root.model ? root.model.txt_win : null
                width: parent.width
                font.pixelSize: 36
                font.bold: true
            }
            Row {
                objectName: "pnl_scores"
                visible: root.model ? root.model.pnl_scores.active : false
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 28
                layoutDirection: root.model && root.model.rtl ? Qt.RightToLeft : Qt.LeftToRight
                Row {
                    spacing: 8
                    visible: root.model ? root.model.txt_coin.active : false
                    Rectangle {
                        objectName: "img_chip"
                        visible: root.model ? root.model.img_chip.active : false
                        anchors.verticalCenter: parent.verticalCenter
                        width: 34
                        height: 34
                        radius: 17
                        color: Style.gold
                        border.color: Style.goldDeep
                        border.width: 4
                    }
                    Cell {
                        m: root.model ? root.model.txt_coin : null
                        color: Style.gold
                        font.pixelSize: root.model ? root.model.resultFontSize * 2 : 30
                        font.bold: true
                    }
                }
                Text {
                    text: "\u2605"
                    color: Style.inkSoft
                    font.pixelSize: root.model ? root.model.resultFontSize * 2 : 30
                    anchors.verticalCenter: parent.verticalCenter
                }
                Cell {
                    m: root.model ? root.model.txt_score : null
                    font.pixelSize: root.model ? root.model.resultFontSize * 2 : 30
                    font.bold: true
                }
            }
        }
        Rectangle {
            width: parent.width
            height: 2
            color: "#40e8b949"
        }
        // The two teams: names, then hands, kots and hakem kots under each.
        Grid {
            id: grid
            columns: 3
            columnSpacing: 10
            rowSpacing: 12
            anchors.horizontalCenter: parent.horizontalCenter
            // Right to left: the labels on the right, the local user's side next to them.
            layoutDirection: root.model && root.model.rtl ? Qt.RightToLeft : Qt.LeftToRight
            readonly property real labelWidth: 180
            readonly property real teamWidth: (column.width - labelWidth - 2 * columnSpacing) / 2
            Item { width: grid.labelWidth; height: 1 }
            Column {
                width: grid.teamWidth
                Cell { m: root.model ? root.model.txt_team_0_player_1 : null; width: parent.width; color: Style.gold; font.bold: true }
                Cell { m: root.model ? root.model.txt_team_0_player_2 : null; width: parent.width; color: Style.gold; font.bold: true }
            }
            Column {
                width: grid.teamWidth
                Cell { m: root.model ? root.model.txt_team_1_player_1 : null; width: parent.width; font.bold: true }
                Cell { m: root.model ? root.model.txt_team_1_player_2 : null; width: parent.width; font.bold: true }
            }
            Cell { m: root.model ? root.model.txt_dast : null; height: 46; width: grid.labelWidth; color: Style.inkSoft }
            Cell { m: root.model ? root.model.txt_team_0_dast : null; height: 46; width: grid.teamWidth; font.pixelSize: 34; font.bold: true; color: Style.gold }
            Cell { m: root.model ? root.model.txt_team_1_dast : null; height: 46; width: grid.teamWidth; font.pixelSize: 34; font.bold: true }
            Cell { m: root.model ? root.model.txt_kot : null; height: 46; width: grid.labelWidth; color: Style.inkSoft }
            Cell { m: root.model ? root.model.txt_team_0_kot : null; height: 46; width: grid.teamWidth; font.pixelSize: 34; color: Style.gold }
            Cell { m: root.model ? root.model.txt_team_1_kot : null; height: 46; width: grid.teamWidth; font.pixelSize: 34 }
            Cell { m: root.model ? root.model.txt_h_kot : null; height: 46; width: grid.labelWidth; color: Style.inkSoft }
            Cell { m: root.model ? root.model.txt_team_0_h_kot : null; height: 46; width: grid.teamWidth; font.pixelSize: 34; color: Style.gold }
            Cell { m: root.model ? root.model.txt_team_1_h_kot : null; height: 46; width: grid.teamWidth; font.pixelSize: 34 }
        }
        Cell {
            m: root.model ? root.model.txt_goal : null
            width: parent.width
            color: Style.inkSoft
        }
        KButton {
            objectName: "btn_ok"
            model: root.model ? root.model.btn_ok : null
            anchors.horizontalCenter: parent.horizontalCenter
        }
    }
}
