import QtQuick

// One row of a ranking list: the place (a picture for the first three, else the number), name,
// level and score; mirrored right to left.
Rectangle {
    id: row
    property var item
    property bool podium: false
    property bool rtl: false
    visible: item ? item.active : false
    height: podium ? 92 : 70
    radius: 16
    color: podium ? "#2a4456" : (stripe % 2 ? "#1d3342" : "#223a4a")
    border.color: podium ? Style.goldDeep : "transparent"
    border.width: podium ? 2 : 0
    property int stripe: 0

    Row {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 12
        layoutDirection: row.rtl ? Qt.RightToLeft : Qt.LeftToRight
        Item {
            width: 70; height: parent.height
            Image {
                anchors.centerIn: parent
                visible: row.podium
                width: 56; height: 56
                sourceSize: Qt.size(112, 112)
                source: row.podium && row.item ? row.item.img_rank.source : ""
            }
            KText {
                anchors.fill: parent
                visible: !row.podium
                model: !row.podium && row.item ? row.item.txt_rank : null
                color: Style.inkSoft
                font.pixelSize: Style.smallSize
                wrapMode: Text.NoWrap
                horizontalAlignment: Text.AlignHCenter
            }
        }
        KText {
            width: parent.width - 70 - 110 - 150 - 3 * parent.spacing
            height: parent.height
            model: row.item ? row.item.txt_name : null
            font.bold: row.podium
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
            horizontalAlignment: row.rtl ? Text.AlignRight : Text.AlignLeft
        }
        KText {
            width: 110; height: parent.height
            model: row.item ? row.item.txt_level : null
            color: Style.gold
            font.pixelSize: Style.smallSize
            wrapMode: Text.NoWrap
            horizontalAlignment: Text.AlignHCenter
        }
        KText {
            width: 150; height: parent.height
            model: row.item ? row.item.txt_score : null
            font.bold: true
            wrapMode: Text.NoWrap
            horizontalAlignment: row.rtl ? Text.AlignLeft : Text.AlignRight
        }
    }
}
