import QtQuick

// The table menu over the table: whose menu it is, the buttons the local user's role allows, the
// host's mute toggles and the host-theme toggle. A touch beside it closes it.
Item {
    id: root
    property var controller
    anchors.fill: parent

    Rectangle { anchors.fill: parent; color: "#99000000" }
    MouseArea {
        anchors.fill: parent
        onClicked: if (root.controller) root.controller.menu_hidden()
    }

    KPanel {
        objectName: "menu_panel"
        anchors.centerIn: parent
        width: 520
        height: Math.min(root.height - 60, column.implicitHeight + 56)
        MouseArea { anchors.fill: parent }
        Flickable {
            anchors.fill: parent
            anchors.margins: 28
            contentHeight: column.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            Column {
                id: column
                width: parent.width
                spacing: 14
                KText {
                    width: parent.width
                    model: root.controller ? root.controller.txt_user : null
                    color: Style.gold
                    font.pixelSize: Style.titleSize
                    font.bold: true
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    wrapMode: Text.NoWrap
                }
                Repeater {
                    model: root.controller ? [
                        root.controller.btn_play, root.controller.btn_select_players,
                        root.controller.btn_random_players_play, root.controller.btn_i_random_players_play,
                        root.controller.btn_request_end_game, root.controller.btn_ban, root.controller.btn_host_change,
                        root.controller.btn_remove_table, root.controller.btn_leave_table,
                        root.controller.btn_table_specification, root.controller.btn_rule, root.controller.btn_sound,
                        root.controller.btn_theme, root.controller.btn_ranking, root.controller.btn_help,
                        root.controller.btn_profile] : []
                    delegate: KButton {
                        required property var modelData
                        required property int index
                        model: modelData
                        width: column.width
                        height: 76
                        captionSize: 28
                        primary: index === 0
                    }
                }
                ToggleRowView { width: column.width; row: root.controller ? root.controller.tgl_mute_players : null }
                ToggleRowView { width: column.width; row: root.controller ? root.controller.tgl_mute_spectators : null }
                ToggleRowView { width: column.width; row: root.controller ? root.controller.tgl_host : null }
                KButton {
                    model: root.controller ? root.controller.btn_cancel : null
                    width: column.width
                    height: 76
                    captionSize: 28
                    primary: false
                }
            }
        }
    }
}
