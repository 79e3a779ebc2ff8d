import QtQuick

// The settings panel: the interface language, OK and Cancel.
Item {
    id: root
    property var controller
    anchors.fill: parent
    readonly property bool rtl: controller ? controller.rtl : false
    Rectangle { anchors.fill: parent; color: "#99000000" }
    MouseArea { anchors.fill: parent }

    KPanel {
        width: Math.min(parent.width, 720) - 60
        height: 430
        anchors.centerIn: parent
        // A wide window leaves a short canvas: the panel shrinks to fit it.
        scale: Math.min(1, (root.height - 40) / height)

        KText {
            y: 40
            width: parent.width
            model: root.controller ? root.controller.txt_title : null
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: Style.titleSize
            color: Style.gold
        }
        KDropdown {
            model: root.controller ? root.controller.drp_language : null
            width: parent.width - 120
            anchors.horizontalCenter: parent.horizontalCenter
            y: 150
            z: 2
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 44
            spacing: 28
            layoutDirection: root.rtl ? Qt.RightToLeft : Qt.LeftToRight
            KButton { model: root.controller ? root.controller.btn_ok : null; width: 240 }
            KButton { model: root.controller ? root.controller.btn_cancel : null; primary: false; width: 240 }
        }
    }
}
