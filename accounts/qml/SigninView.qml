import QtQuick

// Sign-in with e-mail and password.
FormCard {
    id: root
    property var controller
    title: controller ? controller.txt_title : null

    KInput {
        width: parent.width
        model: root.controller ? root.controller.input_email : null
    }
    KInput {
        width: parent.width
        model: root.controller ? root.controller.input_password : null
    }
    KText {
        width: parent.width
        model: root.controller ? root.controller.txt_error : null
        visible: model ? model.active && model.text !== "" : false
        color: Style.danger
        font.pixelSize: Style.smallSize
    }
    KButton {
        width: parent.width
        height: 96
        model: root.controller ? root.controller.btn_signin : null
    }
    // "Forgot my password" as a quiet text link.
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        readonly property var button: root.controller ? root.controller.btn_forgot_my_password : null
        visible: button ? button.active : false
        text: button ? button.caption.text : ""
        textFormat: Text.PlainText
        color: forgotMouse.pressed ? Style.goldDeep : Style.gold
        font.family: Style.fontFamily
        font.pixelSize: Style.smallSize
        font.underline: true
        MouseArea {
            id: forgotMouse
            anchors.fill: parent
            anchors.margins: -14
            onClicked: if (parent.button) parent.button.click()
        }
    }
    KButton {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 240
        height: 70
        primary: false
        captionSize: Style.smallSize
        model: root.controller ? root.controller.btn_back : null
    }
}
