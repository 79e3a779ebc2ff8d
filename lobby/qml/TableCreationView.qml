import QtQuick

// The form of a new table: name and statement, the rules' drop-downs and toggles, Create and Cancel.
Item {
    id: root
    property var controller
    anchors.fill: parent
    readonly property bool rtl: controller ? controller.rtl : false
    Rectangle { anchors.fill: parent; color: "#cc000000" }
    MouseArea { anchors.fill: parent }
    KPanel {
        id: card
        width: Math.min(parent.width, 760) - 40
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: 40
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 40
        Flickable {
            id: scroller
            anchors.fill: parent
            anchors.margins: 24
            anchors.bottomMargin: 130
            contentHeight: form.implicitHeight
            clip: true
            // Every opening starts at the top of the form.
            property int openings: root.controller ? root.controller.scroll_to_top : 0
            onOpeningsChanged: contentY = 0
            Column {
                id: form
                width: scroller.width
                spacing: 14
                KText {
                    width: parent.width
                    model: controller ? controller.txt_heading : null
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: Style.titleSize
                    font.bold: true
                    color: Style.gold
                }
                LobbyInput { width: parent.width; model: controller ? controller.inp_title : null }
                LobbyInput { width: parent.width; model: controller ? controller.inp_desc : null }
                Row {
                    width: parent.width
                    spacing: 12
                    layoutDirection: root.rtl ? Qt.RightToLeft : Qt.LeftToRight
                    LobbyDropdown {
                        width: parent.width - 76
                        rtl: root.rtl
                        overlay: root
                        model: controller ? controller.drp_level : null
                        label: controller ? controller.txt_level : null
                    }
                    Rectangle {
                        width: 64; height: 64; radius: 32
                        color: helpMouse.pressed ? Style.goldDeep : Style.secondary
                        border.color: Style.gold
                        border.width: 2
                        Text { anchors.centerIn: parent; text: "?"; color: Style.gold; font.pixelSize: 34; font.bold: true }
                        MouseArea { id: helpMouse; anchors.fill: parent; onClicked: if (controller) controller.btn_help.click() }
                    }
                }
                LobbyDropdown { width: parent.width; rtl: root.rtl; overlay: root; model: controller ? controller.drp_dast_count : null; label: controller ? controller.txt_dast_count : null }
                LobbyDropdown { width: parent.width; rtl: root.rtl; overlay: root; model: controller ? controller.drp_time : null; label: controller ? controller.txt_time : null }
                LobbyDropdown { width: parent.width; rtl: root.rtl; overlay: root; model: controller ? controller.drp_min_level : null; label: controller ? controller.txt_min_level : null }
                LobbyDropdown { width: parent.width; rtl: root.rtl; overlay: root; model: controller ? controller.drp_join_state : null; label: controller ? controller.txt_join_state : null }
                Repeater {
                    model: controller ? controller.toggles : []
                    delegate: LobbyToggle {
                        required property var modelData
                        width: form.width
                        rtl: root.rtl
                        model: modelData
                    }
                }
            }
        }
        Row {
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 24
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 20
            layoutDirection: root.rtl ? Qt.RightToLeft : Qt.LeftToRight
            KButton { width: (card.width - 88) / 2; model: controller ? controller.btn_create : null }
            KButton { width: (card.width - 88) / 2; primary: false; model: controller ? controller.btn_cancel : null }
        }
    }
}
