import QtQuick

// The hakem's trump choice: the four suits, and under them the three no-trump modes (dimmed when
// the table does not allow them). A touch goes to the controller, which decides.
Rectangle {
    id: root
    property var model
    objectName: "trump_panel"
    visible: model ? model.active : false
    width: 560
    height: 330
    radius: 28
    color: "#e6172430"
    border.color: "#e8b949"
    border.width: 3

    readonly property var rows: [[0, 1, 2, 3], [6, 7, 8]]
    Column {
        anchors.centerIn: parent
        spacing: 22
        Repeater {
            model: root.rows
            delegate: Row {
                required property var modelData
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 18
                Repeater {
                    model: parent.modelData
                    delegate: Image {
                        id: choice
                        required property int modelData
                        readonly property var item: root.model ? root.model.choices[modelData] : null
                        objectName: item ? item.objectName : ""
                        visible: item ? item.active : false
                        source: item ? item.source : ""
                        opacity: item ? item.color.a : 1
                        width: 118
                        height: 118
                        smooth: true
                        scale: tap.pressed ? 0.93 : 1
                        MouseArea {
                            id: tap
                            anchors.fill: parent
                            onPressed: if (root.model) root.model.user0Suit(choice.modelData)
                        }
                    }
                }
            }
        }
    }
}
