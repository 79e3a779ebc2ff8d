import QtQuick

// The theme panel at the table: Table, Card and Back card sub-panels over the lower part of the
// screen, so the cloth above shows every choice as it is made; OK and Cancel.
Item {
    id: root
    property var controller
    anchors.fill: parent
    readonly property bool rtl: controller ? controller.rtl : false
    readonly property var tableSub: controller ? controller.theme_table : null
    readonly property var backSub: controller ? controller.theme_back_card : null
    readonly property var cardSub: controller ? controller.theme_card : null

    // A tap beside the panel does not reach the table under it.
    MouseArea { anchors.fill: parent }

    KPanel {
        id: sheet
        width: Math.min(parent.width, 720) - 24
        height: 640
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 12
        // A wide window leaves a short canvas: the panel shrinks to fit it.
        transformOrigin: Item.Bottom
        scale: Math.min(1, (root.height - 24) / height)
        color: "#f812202b"

        Column {
            anchors.fill: parent
            anchors.margins: 24
            spacing: 20

            // The three sub-panel buttons.
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 14
                layoutDirection: root.rtl ? Qt.RightToLeft : Qt.LeftToRight
                Repeater {
                    model: root.controller ? [
                        { button: root.controller.btn_table, open: root.tableSub.pnl },
                        { button: root.controller.btn_card, open: root.cardSub.pnl },
                        { button: root.controller.btn_back_card, open: root.backSub.pnl }
                    ] : []
                    delegate: KButton {
                        required property var modelData
                        model: modelData.button
                        primary: modelData.open.active
                        width: 200
                        height: 76
                        captionSize: 26
                    }
                }
            }

            Item {
                id: body
                width: parent.width
                height: 380

                // Table: the main cloth and the centre cloth.
                Column {
                    anchors.fill: parent
                    spacing: 14
                    visible: root.tableSub && root.tableSub.pnl.active
                    KText { width: parent.width; model: root.tableSub ? root.tableSub.txt_table : null; color: Style.gold; font.bold: true }
                    StepRow {
                        width: parent.width
                        slider: root.tableSub ? root.tableSub.sldr_main : null
                        next: root.tableSub ? root.tableSub.btn_main_next : null
                        previous: root.tableSub ? root.tableSub.btn_main_previous : null
                        number: root.tableSub ? root.tableSub.txt_main_number : null
                        rtl: root.rtl
                    }
                    KToggle { width: parent.width; model: root.tableSub ? root.tableSub.tgl_runner : null }
                    StepRow {
                        width: parent.width
                        slider: root.tableSub ? root.tableSub.sldr_runner : null
                        next: root.tableSub ? root.tableSub.btn_runner_next : null
                        previous: root.tableSub ? root.tableSub.btn_runner_previous : null
                        number: root.tableSub ? root.tableSub.txt_runner_number : null
                        rtl: root.rtl
                        opacity: root.tableSub && root.tableSub.tgl_runner.isOn ? 1 : 0.45
                    }
                }

                // Card: the faces, which every theme keeps.
                Row {
                    anchors.centerIn: parent
                    spacing: 18
                    visible: root.cardSub && root.cardSub.pnl.active
                    Repeater {
                        model: [0, 13, 26, 39]
                        delegate: Image {
                            required property int modelData
                            source: "qrc:/images/" + modelData + ".png"
                            width: 140
                            height: 196
                            smooth: true
                        }
                    }
                }

                // Back card: the back on a card, and its picker under it.
                Column {
                    anchors.fill: parent
                    spacing: 18
                    visible: root.backSub && root.backSub.pnl.active
                    CardBack {
                        anchors.horizontalCenter: parent.horizontalCenter
                        source: root.backSub ? root.backSub.img_preview.source : ""
                        opacity: root.backSub && root.backSub.img_preview.active ? 1 : 0
                        width: 200
                        height: 280
                    }
                    StepRow {
                        width: parent.width
                        slider: root.backSub ? root.backSub.sldr : null
                        next: root.backSub ? root.backSub.btn_next : null
                        previous: root.backSub ? root.backSub.btn_previous : null
                        number: root.backSub ? root.backSub.txt_number : null
                        rtl: root.rtl
                    }
                }
            }

            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 28
                layoutDirection: root.rtl ? Qt.RightToLeft : Qt.LeftToRight
                KButton { model: root.controller ? root.controller.btn_ok : null; width: 240 }
                KButton { model: root.controller ? root.controller.btn_cancel : null; primary: false; width: 240 }
            }
        }
    }
}
