import QtQuick

// The password change: current, new and the new once more, all masked.
FormCard {
    id: root
    property var controller
    title: controller ? controller.txt_title : null

    KInput { width: parent.width; model: root.controller ? root.controller.input_password : null }
    KInput { width: parent.width; model: root.controller ? root.controller.input_new_password : null }
    KInput { width: parent.width; model: root.controller ? root.controller.input_confirm : null }
    KText {
        width: parent.width
        model: root.controller ? root.controller.txt_error : null
        visible: model ? model.active && model.text !== "" : false
        color: Style.danger
        font.pixelSize: Style.smallSize
    }
    Row {
        width: parent.width
        spacing: 24
        layoutDirection: root.controller && root.controller.txt_title.rtl ? Qt.RightToLeft : Qt.LeftToRight
        KButton { width: (parent.width - parent.spacing) * 0.6; height: 96; model: root.controller ? root.controller.btn_ok : null }
        KButton { width: (parent.width - parent.spacing) * 0.4; height: 96; primary: false; model: root.controller ? root.controller.btn_cancel : null }
    }
}
