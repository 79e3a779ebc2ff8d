import QtQuick

// The free-coin panel: a video to watch for chips, what it brings and the wait until the next one.
Item {
    id: root
    property var controller
    anchors.fill: parent
    readonly property var ad: controller ? controller.ad_manager : null
    Rectangle { anchors.fill: parent; color: "#b3000000" }
    MouseArea { anchors.fill: parent }

    KPanel {
        id: card
        width: Math.min(parent.width, 720) - 60
        height: Math.min(parent.height - 200, column.implicitHeight + 60)
        anchors.centerIn: parent
        Flickable {
            id: scroll
            anchors.fill: parent
            anchors.margins: 30
            contentHeight: column.implicitHeight
            clip: true
            Connections {
                target: root.controller
                ignoreUnknownSignals: true
                function onScrollReset() { scroll.contentY = 0 }
            }
            Column {
                id: column
                width: scroll.width
                spacing: 34
                KText {
                    width: parent.width
                    model: controller ? controller.txt_title : null
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: Style.titleSize
                    color: Style.gold
                }
                // A screen with a play mark: the video.
                Rectangle {
                    width: parent.width
                    height: 250
                    radius: 24
                    color: "#10232f"
                    border.color: Style.panelEdge
                    border.width: 2
                    Rectangle {
                        width: 120; height: 120; radius: 60
                        anchors.centerIn: parent
                        color: root.ad && root.ad.btn_video.interactable ? Style.gold : Style.secondary
                        Text { anchors.centerIn: parent; anchors.horizontalCenterOffset: 6; text: "\u25B6"; font.pixelSize: 60
                               color: "#1d1608" }
                    }
                }
                KText {
                    width: parent.width
                    model: root.ad ? root.ad.txt_desc : null
                    horizontalAlignment: Text.AlignHCenter
                }
                KButton {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 320
                    model: root.ad ? root.ad.btn_video : null
                }
                KText {
                    width: parent.width
                    height: 56
                    model: root.ad ? root.ad.txt_timer : null
                    visible: model && model.text !== ""
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: Style.titleSize
                    font.bold: true
                    color: Style.gold
                }
                KButton {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 260
                    primary: false
                    model: controller ? controller.btn_back : null
                }
            }
        }
    }
}
