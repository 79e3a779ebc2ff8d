import QtQuick

// A table's rules at the table: editable by the host while no game runs, read-only otherwise.
Item {
    id: root
    property var controller
    anchors.fill: parent
    readonly property bool rtl: controller ? controller.rtl : false
    readonly property bool editable: controller ? controller.editable : false
    Rectangle { anchors.fill: parent; color: "#aa000000" }
    MouseArea { anchors.fill: parent }
    KPanel {
        id: card
        width: Math.min(parent.width, 760) - 40
        height: Math.min(parent.height - 80, form.implicitHeight + 190)
        anchors.centerIn: parent
        Flickable {
            id: scroller
            anchors.fill: parent
            anchors.margins: 24
            anchors.bottomMargin: 130
            contentHeight: form.implicitHeight
            clip: true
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
                LobbyDropdown { width: parent.width; rtl: root.rtl; editable: root.editable; overlay: root; model: controller ? controller.drp_level : null; label: controller ? controller.txt_level : null }
                LobbyDropdown { width: parent.width; rtl: root.rtl; editable: root.editable; overlay: root; model: controller ? controller.drp_dast_count : null; label: controller ? controller.txt_dast_count : null }
                LobbyDropdown { width: parent.width; rtl: root.rtl; editable: root.editable; overlay: root; model: controller ? controller.drp_time : null; label: controller ? controller.txt_time : null }
                Repeater {
                    model: controller ? controller.toggles : []
                    delegate: LobbyToggle {
                        required property var modelData
                        width: form.width
                        rtl: root.rtl
                        editable: root.editable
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
            KButton { width: (card.width - 88) / 2; model: controller ? controller.btn_ok : null }
            KButton { width: (card.width - 88) / 2; primary: false; model: controller ? controller.btn_cancel : null }
            KButton { width: (card.width - 88) / 2; model: controller ? controller.btn_close : null }
        }
    }
}
