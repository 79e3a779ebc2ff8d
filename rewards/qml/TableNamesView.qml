import QtQuick

// The administrators' table-names list: a range of table numbers, and each table's name and
// statement as their makers wrote them (plain text).
Item {
    id: root
    property var controller
    anchors.fill: parent
    Rectangle { anchors.fill: parent; color: "#b3000000" }
    MouseArea { anchors.fill: parent }
    KPanel {
        anchors.fill: parent
        anchors.margins: 30
        Column {
            id: column
            anchors.fill: parent
            anchors.margins: 30
            spacing: 20
            KText { width: parent.width; model: controller ? controller.txt_title : null; color: Style.gold
                    font.pixelSize: Style.titleSize; horizontalAlignment: Text.AlignHCenter }
            Row {
                spacing: 16
                anchors.horizontalCenter: parent.horizontalCenter
                Repeater {
                    model: controller ? [controller.inp_from, controller.inp_to] : []
                    delegate: Rectangle {
                        required property var modelData
                        width: 180; height: 80; radius: 16
                        color: "#10232f"
                        border.color: Style.panelEdge
                        TextInput {
                            anchors.fill: parent
                            anchors.margins: 14
                            text: parent.modelData.text
                            color: Style.ink
                            font.family: Style.fontFamily
                            font.pixelSize: Style.textSize
                            inputMethodHints: Qt.ImhDigitsOnly
                            verticalAlignment: TextInput.AlignVCenter
                            onTextEdited: parent.modelData.edit(text)
                        }
                    }
                }
                KButton { width: 160; model: controller ? controller.btn_list : null }
                KButton { width: 160; primary: false; model: controller ? controller.btn_delete : null }
            }
            ListView {
                width: parent.width
                height: parent.height - 240
                clip: true
                spacing: 10
                model: controller ? controller.rows : []
                delegate: Rectangle {
                    required property var modelData
                    width: ListView.view.width
                    height: texts.implicitHeight + 24
                    radius: 14
                    color: "#214f63"
                    Column {
                        id: texts
                        anchors.centerIn: parent
                        width: parent.width - 28
                        KText { width: parent.width; model: modelData.txt_id; color: Style.gold; font.pixelSize: Style.smallSize }
                        KText { width: parent.width; model: modelData.txt_title; font.bold: true }
                        KText { width: parent.width; model: modelData.txt_desc; font.pixelSize: Style.smallSize; color: Style.inkSoft }
                    }
                }
            }
            KButton { anchors.horizontalCenter: parent.horizontalCenter; width: 260; primary: false; model: controller ? controller.btn_back : null }
        }
    }
}
