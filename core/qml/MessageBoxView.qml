import QtQuick

// The message box over everything else, with its optional screen lock.
Item {
    id: root
    property var controller
    anchors.fill: parent

    Rectangle {
        anchors.fill: parent
        visible: controller && controller.pnl_lock_screen.active
        color: controller ? controller.lockColor : "transparent"
        MouseArea { anchors.fill: parent }  // blocks input behind the box
    }

    KPanel {
        id: box
        width: Math.min(parent.width, 720) - 80
        height: column.implicitHeight + 72
        anchors.horizontalCenter: parent.horizontalCenter
        // The box's position is its centre's offset below the middle of the screen (negative: lower).
        y: parent.height / 2 - (controller ? controller.main_pnl.y : 0) - height / 2
        // A notice that closes by itself goes at a tap, and the tap goes on to what lies beneath.
        MouseArea {
            anchors.fill: parent
            enabled: controller ? !controller.button_row.active && !controller.pnl_lock_screen.active : false
            onPressed: (mouse) => { controller.notice_tapped(); mouse.accepted = false }
        }

        Column {
            id: column
            anchors.centerIn: parent
            width: parent.width - 64
            spacing: 36
            KText {
                width: parent.width
                model: controller ? controller.text_ : null
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: Style.textSize
                lineHeight: 1.15
            }
            Item {
                width: parent.width
                height: 88
                visible: controller && controller.button_row.active
                Row {
                    anchors.centerIn: parent
                    spacing: 28
                    layoutDirection: controller && controller.text_.rtl ? Qt.RightToLeft : Qt.LeftToRight
                    KButton { model: controller ? controller.btn_ok : null; width: 240 }
                    KButton { model: controller ? controller.btn_cancel : null; primary: false; width: 240 }
                    KButton { model: controller ? controller.btn_ok_center : null; width: 300 }
                }
            }
        }
    }
}
