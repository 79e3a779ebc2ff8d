import QtQuick

// The sound panel: music and effects volumes, the music track, OK and Cancel.
Item {
    id: root
    property var controller
    anchors.fill: parent
    readonly property bool rtl: controller ? controller.rtl : false
    Rectangle { anchors.fill: parent; color: "#99000000" }
    MouseArea { anchors.fill: parent }

    KPanel {
        id: sheet
        width: Math.min(parent.width, 720) - 60
        height: 660
        anchors.centerIn: parent
        // A wide window leaves a short canvas: the panel shrinks to fit it.
        scale: Math.min(1, (root.height - 40) / height)

        KText {
            id: title
            y: 34
            width: parent.width
            model: root.controller ? root.controller.txt_title : null
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: Style.titleSize
            color: Style.gold
        }

        // The track list stands in the top corner the language reads from.
        KDropdown {
            model: root.controller ? root.controller.drp_track : null
            width: 260
            y: 130
            x: root.rtl ? 40 : sheet.width - width - 40
        }

        Column {
            y: 250
            x: 40
            width: parent.width - 80
            spacing: 16
            Repeater {
                model: root.controller ? [
                    { title: root.controller.txt_background_music, slider: root.controller.sldr_music, value: root.controller.txt_music_value },
                    { title: root.controller.txt_sfx, slider: root.controller.sldr_fx, value: root.controller.txt_fx_value }
                ] : []
                delegate: Column {
                    required property var modelData
                    width: parent.width
                    spacing: 6
                    KText { width: parent.width; model: modelData.title; font.bold: true }
                    Row {
                        width: parent.width
                        spacing: 16
                        layoutDirection: root.rtl ? Qt.RightToLeft : Qt.LeftToRight
                        KSlider { width: parent.width - 130; model: modelData.slider }
                        KText {
                            width: 114
                            anchors.verticalCenter: parent.verticalCenter
                            model: modelData.value
                            horizontalAlignment: Text.AlignHCenter
                            color: Style.gold
                        }
                    }
                }
            }
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 40
            spacing: 28
            layoutDirection: root.rtl ? Qt.RightToLeft : Qt.LeftToRight
            KButton { model: root.controller ? root.controller.btn_ok : null; width: 240 }
            KButton { model: root.controller ? root.controller.btn_cancel : null; primary: false; width: 240 }
        }
    }
}
