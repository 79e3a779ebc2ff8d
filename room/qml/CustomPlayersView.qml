import QtQuick

// The host picks the players: under the ace-card rule he taps four of the ready players (green =
// chosen); under the choosing-partner rule he drags four into the seats around the table, the
// bottom and top seats being partners, as the left and right ones are.
Item {
    id: root
    property var controller
    anchors.fill: parent
    readonly property bool ahash: controller ? controller.ahash : true

    Rectangle { anchors.fill: parent; color: "#99000000" }
    MouseArea { anchors.fill: parent }

    component Tile: Rectangle {
        id: tile
        property var icon
        property bool droppable: true
        width: 124
        height: 132
        radius: 18
        color: icon ? icon.normalColor : "transparent"
        border.color: "#40ffffff"
        border.width: 2
        opacity: icon && icon.dragging ? 0.35 : 1
        Column {
            anchors.centerIn: parent
            spacing: 2
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 60
                height: 60
                radius: 30
                color: "#173646"
                border.color: Style.gold
                border.width: 2
                Text {
                    anchors.centerIn: parent
                    text: tile.icon && tile.icon.name.length > 0 ? tile.icon.name.charAt(0).toUpperCase() : ""
                    textFormat: Text.PlainText
                    color: Style.ink
                    font.family: Style.fontFamily
                    font.pixelSize: 30
                    font.bold: true
                }
            }
            Text {
                width: tile.width - 10
                horizontalAlignment: Text.AlignHCenter
                text: tile.icon ? tile.icon.name : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Style.ink
                font.family: Style.fontFamily
                font.pixelSize: 22
                font.bold: true
            }
            Text {
                width: tile.width - 10
                horizontalAlignment: Text.AlignHCenter
                text: tile.icon ? tile.icon.level : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Style.inkSoft
                font.family: Style.fontFamily
                font.pixelSize: 20
            }
        }
        // Another icon dropped here swaps places with this one.
        DropArea {
            anchors.fill: parent
            enabled: tile.droppable && !!tile.icon && !root.ahash
            onDropped: root.controller.drop_on_icon(tile.icon.id)
        }
        MouseArea {
            anchors.fill: parent
            enabled: tile.droppable && !!tile.icon
            onClicked: if (root.ahash) tile.icon.tap()
            onPressed: (mouse) => {
                if (root.ahash) return
                root.controller.drag_start(tile.icon.id)
                const p = mapToItem(root, mouse.x, mouse.y)
                proxy.icon = tile.icon
                proxy.x = p.x - proxy.width / 2
                proxy.y = p.y - proxy.height / 2
                proxy.Drag.active = true
            }
            onPositionChanged: (mouse) => {
                if (!proxy.Drag.active) return
                const p = mapToItem(root, mouse.x, mouse.y)
                proxy.x = p.x - proxy.width / 2
                proxy.y = p.y - proxy.height / 2
            }
            onReleased: root.finishDrag()
            onCanceled: root.finishDrag()
        }
    }

    function finishDrag() {
        if (!proxy.Drag.active) return
        proxy.Drag.drop()
        proxy.Drag.active = false
        proxy.icon = null
        controller.drag_end()
    }

    KPanel {
        id: panel
        objectName: "custom_panel"
        anchors.centerIn: parent
        width: Math.min(root.width, 720) - 60
        height: Math.min(root.height - 80, (root.ahash ? 0 : seatsView.height + 24) + pool.height + 200)

        // The pool of ready players, two rows high whatever it holds (so nothing moves under the
        // finger as players leave it for a seat), scrolling when more are ready; what is dragged
        // back here leaves its seat.
        Rectangle {
            id: pool
            objectName: "pool"
            x: 24
            y: 24
            width: parent.width - 48
            height: 2 * 132 + 12 + 28
            radius: 20
            color: "#1f3342"
            DropArea {
                anchors.fill: parent
                enabled: !root.ahash
                onDropped: root.controller.drop_on_pool()
            }
            Flickable {
                anchors.fill: parent
                anchors.margins: 14
                contentHeight: flow.implicitHeight
                clip: true
                interactive: contentHeight > height && !proxy.Drag.active
                boundsBehavior: Flickable.StopAtBounds
            Flow {
                id: flow
                width: parent.width
                spacing: 12
                layoutDirection: root.controller && root.controller.rightToLeft ? Qt.RightToLeft : Qt.LeftToRight
                Repeater {
                    model: root.controller ? root.controller.pool : []
                    delegate: Tile {
                        required property var modelData
                        icon: modelData
                    }
                }
            }
            }
        }

        // The four seats around a table: 0 at the bottom, then 1 right, 2 top, 3 left.
        Item {
            id: seatsView
            objectName: "seats"
            visible: !root.ahash
            x: (parent.width - width) / 2
            y: pool.y + pool.height + 24
            width: 460
            height: root.ahash ? 0 : 430
            Rectangle {
                anchors.centerIn: parent
                width: 170
                height: 150
                radius: 24
                color: Style.felt
                border.color: Style.goldDeep
                border.width: 3
            }
            Repeater {
                model: 4
                delegate: Rectangle {
                    id: seat
                    required property int index
                    readonly property var icon: root.controller ? root.controller.seats[index] : null
                    readonly property var places: [Qt.point(168, 292), Qt.point(330, 146), Qt.point(168, 0), Qt.point(6, 146)]
                    x: places[index].x
                    y: places[index].y
                    width: 124
                    height: 138
                    radius: 20
                    color: "transparent"
                    border.color: Style.gold
                    border.width: 2
                    Text {
                        anchors.centerIn: parent
                        visible: !seat.icon
                        text: root.controller ? root.controller.seatLabels[seat.index] : ""
                        color: Style.goldDeep
                        font.family: Style.fontFamily
                        font.pixelSize: 40
                    }
                    DropArea {
                        anchors.fill: parent
                        onDropped: root.controller.drop_on_seat(seat.index)
                    }
                    Tile {
                        anchors.centerIn: parent
                        visible: !!seat.icon
                        icon: seat.icon
                    }
                }
            }
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 24
            spacing: 24
            layoutDirection: root.controller && root.controller.rightToLeft ? Qt.RightToLeft : Qt.LeftToRight
            KButton { width: 240; model: root.controller ? root.controller.btn_ok : null }
            KButton { width: 240; primary: false; model: root.controller ? root.controller.btn_cancel : null }
        }
    }

    // What follows the finger while an icon is dragged.
    Tile {
        id: proxy
        droppable: false
        visible: Drag.active
        Drag.hotSpot.x: width / 2
        Drag.hotSpot.y: height / 2
        z: 10
    }
}
