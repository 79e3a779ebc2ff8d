import QtQuick

// A password-reset request: the address and a captcha.
FormCard {
    id: root
    property var controller
    title: controller ? controller.txt_title : null

    KInput {
        width: parent.width
        model: root.controller ? root.controller.input_email : null
    }
    CaptchaFrame {
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width
        height: 140
        model: root.controller ? root.controller.img_captcha : null
    }
    KInput {
        width: parent.width
        model: root.controller ? root.controller.input_captcha : null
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
        model: root.controller ? root.controller.btn_forgot_my_password : null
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
