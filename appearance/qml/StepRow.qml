import QtQuick

// A picker's row: previous, the slider, next, and the position it shows (in the user's digits).
Item {
    id: root
    property var slider
    property var next
    property var previous
    property var number
    property bool rtl: false
    implicitHeight: 80

    Row {
        anchors.fill: parent
        spacing: 10
        layoutDirection: root.rtl ? Qt.RightToLeft : Qt.LeftToRight
        // The slider grows to the right in every language: each arrow points the way its button
        // moves the thumb, wherever the row puts it.
        StepButton { model: root.rtl ? root.next : root.previous; glyph: root.rtl ? "›" : "‹" }
        KSlider { width: root.width - 3 * 74 - 3 * 10 - 8; anchors.verticalCenter: parent.verticalCenter; model: root.slider }
        StepButton { model: root.rtl ? root.previous : root.next; glyph: root.rtl ? "‹" : "›" }
        KText {
            width: 74
            anchors.verticalCenter: parent.verticalCenter
            model: root.number
            horizontalAlignment: Text.AlignHCenter
            color: Style.gold
            font.bold: true
        }
    }
}
