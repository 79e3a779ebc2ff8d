import QtQuick

// The first-run walkthrough: five pages that imitate the way to a game, the pointing hand over
// them. The controller says which page shows and what may be touched; the hand's places are the
// controller's (the pages' controls stand where it says).
Item {
    id: root
    property var controller
    anchors.fill: parent
    readonly property bool rtl: controller ? controller.rightToLeft : false
    readonly property int page: controller ? controller.page : 0
    readonly property var t: controller ? controller.texts : []
    // The page is 720 wide, centred in a wide window.
    readonly property real pageLeft: (width - 720) / 2
    Rectangle { anchors.fill: parent; color: Style.night }
    MouseArea { anchors.fill: parent }

    component Para: Text {
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Style.ink
        font.family: Style.fontFamily
        font.pixelSize: Style.textSize
        lineHeight: 1.15
        horizontalAlignment: root.rtl ? Text.AlignRight : Text.AlignLeft
    }

    Item {
        id: pageArea
        x: root.pageLeft
        width: 720
        height: root.height

        // 1: welcome.
        KPanel {
            visible: root.page === 1
            width: 640; height: welcome.implicitHeight + 80
            anchors.centerIn: parent
            Column {
                id: welcome
                anchors.centerIn: parent
                width: parent.width - 60
                spacing: 30
                Text { width: parent.width; text: root.t[0] || ""; color: Style.gold; font.family: Style.fontFamily
                       font.pixelSize: Style.titleSize; horizontalAlignment: Text.AlignHCenter; wrapMode: Text.Wrap; textFormat: Text.PlainText }
                Para { width: parent.width; text: root.t[1] || ""; horizontalAlignment: Text.AlignHCenter }
                KButton { anchors.horizontalCenter: parent.horizontalCenter; model: controller ? controller.btn_ok : null }
            }
        }

        // 2: the games list, the Hokm game to touch.
        Item {
            visible: root.page === 2
            anchors.fill: parent
            Para { x: 60; y: 200; width: 600; text: root.t[0] || ""; horizontalAlignment: Text.AlignHCenter; color: Style.gold }
            Rectangle {
                x: 360 - width / 2; y: 560 - height / 2
                width: 300; height: 200; radius: 30
                color: Style.felt
                border.color: Style.gold; border.width: 4
                Text { anchors.centerIn: parent; text: root.t[1] || ""; color: Style.ink; font.family: Style.fontFamily; font.pixelSize: 56; font.bold: true }
                MouseArea { anchors.fill: parent; onClicked: controller.btn_game.click() }
            }
        }

        // 3: the table list, with a few sample rows and the plus button.
        Item {
            visible: root.page === 3
            anchors.fill: parent
            Text { x: 40; y: 60; width: 640; text: root.t[0] || ""; color: Style.gold; font.family: Style.fontFamily
                   font.pixelSize: Style.titleSize; horizontalAlignment: Text.AlignHCenter; textFormat: Text.PlainText }
            Column {
                x: 40; y: 140; width: 640; spacing: 12
                Repeater {
                    model: 3
                    delegate: Rectangle {
                        required property int index
                        width: 640; height: 110; radius: 18
                        color: "#214f63"; border.color: Style.panelEdge
                        Rectangle { x: root.rtl ? parent.width - 90 : 20; anchors.verticalCenter: parent.verticalCenter
                                    width: 70; height: 70; radius: 35; color: index % 2 ? Style.gold : "#6fbf73" }
                        Rectangle { x: root.rtl ? 40 : 110; y: 28; width: 360 - index * 40; height: 20; radius: 10; color: "#50ffffff" }
                        Rectangle { x: root.rtl ? 40 : 110; y: 62; width: 240 + index * 30; height: 16; radius: 8; color: "#30ffffff" }
                    }
                }
            }
            KPanel {
                visible: controller && controller.descShown
                x: 40; y: 530; width: 640; height: desc3.implicitHeight + 40
                Para { id: desc3; anchors.centerIn: parent; width: parent.width - 40; text: root.t[1] || "" }
            }
            KButton {
                x: 600 - width / 2; y: 1030 - height / 2
                width: 110; height: 110
                captionSize: 60
                model: controller ? controller.btn_plus : null
            }
        }

        // 4: the table-creation form, scrolling down to its Create button.
        Item {
            visible: root.page === 4
            anchors.fill: parent
            Flickable {
                id: form
                x: 40; y: 40; width: 640; height: 960
                clip: true
                interactive: false
                contentHeight: formColumn.implicitHeight
                contentY: controller ? (1 - controller.pi) * Math.max(0, contentHeight - height) : 0
                Column {
                    id: formColumn
                    width: 640
                    spacing: 16
                    Text { width: parent.width; text: root.t[0] || ""; color: Style.gold; font.family: Style.fontFamily
                           font.pixelSize: Style.titleSize; horizontalAlignment: Text.AlignHCenter; textFormat: Text.PlainText }
                    Repeater {
                        // label, value pairs: name, statement, level, hands, minimum level, time, join status
                        model: root.page === 4 ? [[root.t[2], ""], [root.t[3], ""], [root.t[4], root.t[5]], [root.t[6], root.t[7]],
                                                  [root.t[8], root.t[9]], [root.t[10], root.t[11]], [root.t[12], root.t[13]]] : []
                        delegate: Rectangle {
                            required property var modelData
                            width: 640; height: 86; radius: 16; color: "#10232f"; border.color: Style.panelEdge
                            Text { x: 20; width: parent.width - 40; anchors.verticalCenter: parent.verticalCenter
                                   text: modelData[0] || ""; color: modelData[1] ? Style.inkSoft : "#7f8c91"; font.family: Style.fontFamily
                                   font.pixelSize: Style.smallSize; horizontalAlignment: root.rtl ? Text.AlignRight : Text.AlignLeft; textFormat: Text.PlainText }
                            Text { x: 20; width: parent.width - 40; anchors.verticalCenter: parent.verticalCenter
                                   text: modelData[1] || ""; color: Style.ink; font.family: Style.fontFamily; font.bold: true
                                   font.pixelSize: Style.textSize; horizontalAlignment: root.rtl ? Text.AlignLeft : Text.AlignRight; textFormat: Text.PlainText }
                        }
                    }
                    Repeater {
                        model: root.page === 4 ? root.t.slice(14, 22) : []
                        delegate: Row {
                            required property string modelData
                            required property int index
                            width: 640; height: 64
                            layoutDirection: root.rtl ? Qt.RightToLeft : Qt.LeftToRight
                            spacing: 16
                            Rectangle { width: 44; height: 44; radius: 10; anchors.verticalCenter: parent.verticalCenter
                                        color: index % 3 === 0 ? Style.gold : "#10232f"; border.color: Style.panelEdge; border.width: 2 }
                            Text { text: modelData; color: Style.ink; font.family: Style.fontFamily; font.pixelSize: Style.smallSize
                                   anchors.verticalCenter: parent.verticalCenter; textFormat: Text.PlainText }
                        }
                    }
                    Item { width: 1; height: 200 }
                }
            }
            KPanel {
                visible: controller && controller.descShown
                x: 40; y: 760; width: 640; height: desc4.implicitHeight + 40
                Para { id: desc4; anchors.centerIn: parent; width: parent.width - 40; text: root.t[1] || "" }
            }
            KButton { x: 360 - width / 2; y: 1080 - height / 2; width: 300; model: controller ? controller.btn_create : null }
        }

        // 5: registering.
        KPanel {
            visible: root.page === 5
            width: 660; height: reg.implicitHeight + 80
            anchors.centerIn: parent
            Column {
                id: reg
                anchors.centerIn: parent
                width: parent.width - 60
                spacing: 30
                Para { width: parent.width; text: root.t[0] || "" }
                KButton { anchors.horizontalCenter: parent.horizontalCenter; model: controller ? controller.btn_ok_5 : null }
            }
        }

        // The pointing hand.
        // Its fingertip is the hand's place; it turns about the fingertip.
        Image {
            readonly property var m: controller ? controller.hand : null
            visible: m ? m.active : false
            source: "qrc:/images/pointer_128.svg"
            sourceSize: Qt.size(256, 256)
            width: 120; height: 120
            x: m ? m.x - width * 0.42 : 0
            y: m ? m.y : 0
            transformOrigin: Item.Top
            rotation: m ? 180 + m.rotation : 0
        }
    }
}
