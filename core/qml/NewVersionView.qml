import QtQuick

// A strip under the title: a newer client is out.
Item {
    id: root
    property var controller
    anchors.fill: parent
    Rectangle {
        y: 180
        width: Math.min(parent.width, 720) - 60
        x: (parent.width - width) / 2
        height: 96
        radius: 20
        color: "#2a3b1f"
        border.color: Style.gold
        border.width: 2
        Row {
            anchors.fill: parent
            anchors.margins: 14
            spacing: 16
            layoutDirection: controller && controller.txt_desc.rtl ? Qt.RightToLeft : Qt.LeftToRight
            KText {
                width: parent.width - 196
                height: parent.height
                model: controller ? controller.txt_desc : null
                font.pixelSize: Style.smallSize
            }
            KButton { width: 180; height: parent.height; model: controller ? controller.btn_update : null; captionSize: Style.smallSize }
        }
    }
}
