import QtQuick

// A text bound to a controller's text state (UiText): content, alignment, insets, visibility.
Text {
    id: root
    property var model
    visible: model ? model.active : false
    text: model ? model.text : ""
    textFormat: model && model.rich ? Text.StyledText : Text.PlainText
    color: Style.ink
    font.family: Style.fontFamily
    font.pixelSize: Style.textSize
    wrapMode: Text.Wrap
    verticalAlignment: Text.AlignVCenter
    horizontalAlignment: !model ? Text.AlignHCenter
                       : model.alignment === Qt.AlignRight ? Text.AlignRight
                       : model.alignment === Qt.AlignLeft ? Text.AlignLeft : Text.AlignHCenter
}
