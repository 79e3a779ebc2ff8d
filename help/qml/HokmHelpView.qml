import QtQuick

// The table's help pages: one page of texts at a time, the page marks, Previous and Next (a second
// Next on the practice table), and Close when opened from the table menu.
Item {
    id: root
    property var controller
    anchors.fill: parent
    readonly property bool rtl: controller ? controller.rightToLeft : false
    Rectangle { anchors.fill: parent; color: "#8c000000" }
    MouseArea { anchors.fill: parent }

    KPanel {
        id: card
        width: Math.min(parent.width, 720) - 60
        height: column.implicitHeight + 60
        anchors.horizontalCenter: parent.horizontalCenter
        y: Math.max(140, (parent.height - height) / 2)
        visible: controller && controller.pageShown
        Column {
            id: column
            anchors.centerIn: parent
            width: parent.width - 56
            spacing: 26
            Repeater {
                model: controller ? controller.texts : []
                delegate: Text {
                    required property string modelData
                    width: column.width
                    text: modelData
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Style.ink
                    font.family: Style.fontFamily
                    font.pixelSize: Style.textSize
                    lineHeight: 1.15
                    horizontalAlignment: root.rtl ? Text.AlignRight : Text.AlignLeft
                }
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 14
                layoutDirection: root.rtl ? Qt.RightToLeft : Qt.LeftToRight
                Repeater {
                    model: controller ? controller.indicators : []
                    delegate: Rectangle {
                        required property real modelData
                        width: 22; height: 22; radius: 11
                        color: Qt.rgba(modelData, modelData, modelData, 1)
                    }
                }
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 20
                layoutDirection: root.rtl ? Qt.RightToLeft : Qt.LeftToRight
                KButton { width: 190; primary: false; model: controller ? controller.btn_previous : null }
                KButton { width: 190; primary: false; model: controller ? controller.btn_close : null }
                KButton { width: 190; model: controller ? controller.btn_next : null; visible: model && model.active && !(controller && controller.btn_next2.active) }
                KButton { width: 190; model: controller ? controller.btn_next2 : null }
            }
        }
    }
}
