import QtQuick

// The administrator panel: the number of users.
Item {
    id: root
    property var controller
    anchors.fill: parent
    Rectangle { anchors.fill: parent; color: "#b3000000" }
    MouseArea { anchors.fill: parent }
    KPanel {
        width: Math.min(parent.width, 720) - 80
        height: column.implicitHeight + 80
        anchors.centerIn: parent
        Column {
            id: column
            anchors.centerIn: parent
            width: parent.width - 60
            spacing: 30
            KButton { anchors.horizontalCenter: parent.horizontalCenter; width: 360; model: controller ? controller.btn_users_scard : null }
            KText {
                width: parent.width
                model: controller ? controller.txt_users_scard : null
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: Style.titleSize
                color: Style.gold
            }
            KButton { anchors.horizontalCenter: parent.horizontalCenter; width: 260; primary: false; model: controller ? controller.btn_back : null }
        }
    }
}
