import QtQuick
import QtQuick3D
import Kestrelo.Table

// The card table: a 3-D scene drawn from the controller's model (cloth, 52 two-sided cards, the
// table camera and light), and the flat overlay of icons, hand counters, trump badge and crown.
Item {
    id: root
    property var controller
    readonly property bool fine: controller ? controller.quality === 1 : false
    // The 3-D view renders at the window's pixels, not the canvas's units.
    readonly property real pixelScale: Window.window && width > 0 ? Window.window.width / width : 1
    readonly property vector3d cardSize: controller ? controller.cardSize : Qt.vector3d(5.6, 7.84, 0.02)
    // The shared palette and type of the program's views.
    readonly property color gold: "#e8b949"
    readonly property color ink: "#f6f1e4"
    readonly property color inkSoft: "#b9c4c9"
    readonly property string fontFamily: "Noto Sans"
    readonly property var hud: controller ? controller.hud : null
    readonly property var ownTurn: hud ? hud.own_turn : null
    readonly property bool ownTurnGlow: ownTurn ? ownTurn.glow : false
    // The glow breathes while it is the user's turn.
    property real glowPulse: 0.85
    SequentialAnimation on glowPulse {
        running: root.ownTurnGlow
        loops: Animation.Infinite
        NumberAnimation { from: 0.9; to: 0.45; duration: 700; easing.type: Easing.InOutSine }
        NumberAnimation { from: 0.45; to: 0.9; duration: 700; easing.type: Easing.InOutSine }
    }

    onWidthChanged: if (controller) controller.set_viewport(width, height)
    onHeightChanged: if (controller) controller.set_viewport(width, height)
    onControllerChanged: if (controller) {
        controller.set_viewport(width, height)
        controller.set_pixels(devicePixels.width, devicePixels.height)
    }
    readonly property size devicePixels: Qt.size(view.width * Screen.devicePixelRatio, view.height * Screen.devicePixelRatio)
    onDevicePixelsChanged: if (controller) controller.set_pixels(devicePixels.width, devicePixels.height)
    readonly property string facePictures: controller ? controller.facePictures : "qrc:/images/"

    View3D {
        id: view
        objectName: "table_3d"
        width: root.width * root.pixelScale
        height: root.height * root.pixelScale
        scale: 1 / root.pixelScale
        transformOrigin: Item.TopLeft
        camera: tableCamera
        environment: SceneEnvironment {
            clearColor: "#140d09"
            backgroundMode: SceneEnvironment.Color
            antialiasingMode: root.fine ? SceneEnvironment.MSAA : SceneEnvironment.NoAA
            antialiasingQuality: SceneEnvironment.Medium
        }

        PerspectiveCamera {
            id: tableCamera
            objectName: "table_camera"
            position: root.controller ? root.controller.cameraPosition : Qt.vector3d(0, 0, 0)
            rotation: root.controller ? root.controller.cameraRotation : Qt.quaternion(1, 0, 0, 0)
            fieldOfView: root.controller ? root.controller.fieldOfView : 60
            clipNear: root.controller ? root.controller.clipNear : 1
            clipFar: root.controller ? root.controller.clipFar : 1000
        }

        // Light from above the far end of the table, over the user's left shoulder.
        DirectionalLight {
            eulerRotation: Qt.vector3d(-62, -18, 0)
            brightness: 0.85
            ambientColor: Qt.rgba(0.42, 0.42, 0.4, 1)
            castsShadow: root.fine
            shadowFactor: 35
            shadowMapQuality: Light.ShadowMapQualityMedium
            shadowMapFar: 300
        }

        // The felt with the centre cloth painted on it, and the padded rail around the table.
        Model {
            objectName: "cloth"
            source: "#Rectangle"
            position: root.controller ? root.controller.clothPosition : Qt.vector3d(0, 0, 0)
            eulerRotation.x: -90
            scale: root.controller ? Qt.vector3d(root.controller.clothSize.x / 100, root.controller.clothSize.z / 100, 1)
                                   : Qt.vector3d(1, 1, 1)
            receivesShadows: root.fine
            materials: PrincipledMaterial {
                baseColorMap: Texture {
                    textureData: ThemeTexture { image: root.controller ? root.controller.feltImage : undefined }
                    generateMipmaps: true
                    mipFilter: Texture.Linear
                }
                roughness: 1
                specularAmount: 0
            }
        }
        Repeater3D {
            model: root.controller ? root.controller.rails : []
            delegate: Model {
                required property var modelData
                source: "#Cube"
                position: modelData.position
                scale: modelData.size.times(0.01)
                castsShadows: root.fine
                materials: PrincipledMaterial {
                    baseColorMap: Texture {
                        source: root.controller ? root.controller.woodSource : ""
                        tilingModeHorizontal: Texture.Repeat
                        scaleU: Math.max(modelData.size.x, modelData.size.z) / 40
                    }
                    roughness: 0.35
                    specularAmount: 0.5
                }
            }
        }

        // Every card side's mesh: the rounded corners are cut in it, so card materials are opaque.
        CardShape {
            id: cardShape
            width: root.cardSize.x
            height: root.cardSize.y
            radius: root.cardSize.x * 20 / 280
            inset: root.cardSize.x / 280
        }

        PrincipledMaterial {
            id: backMaterial
            baseColorMap: Texture {
                textureData: ThemeTexture { image: root.controller ? root.controller.backImage : undefined }
                generateMipmaps: true
                mipFilter: Texture.Linear
            }
            alphaMode: PrincipledMaterial.Opaque
            roughness: 0.55
            specularAmount: 0.25
        }

        // First-use costs paid on the table's first frame instead of in the middle of a deal: every
        // face picture is decoded and uploaded, and the card and glow materials' shaders (casting
        // shadows and not) are built, by tiny copies lying under the cloth, where nobody sees them.
        Repeater3D {
            objectName: "warm_up"
            model: 52
            delegate: Model {
                required property int index
                geometry: cardShape
                position: root.controller ? root.controller.clothPosition.minus(Qt.vector3d(0, 2, 0)) : Qt.vector3d(0, -100, 0)
                eulerRotation.x: -90
                scale: Qt.vector3d(0.15, 0.15, 1)
                // One shadow caster builds the casting pipeline; more would only add shadow-pass draws.
                castsShadows: root.fine && index === 0
                receivesShadows: root.fine
                materials: PrincipledMaterial {
                    baseColorMap: Texture {
                        source: root.facePictures + index + ".png"
                        generateMipmaps: true
                        mipFilter: Texture.Linear
                    }
                    alphaMode: PrincipledMaterial.Opaque
                    roughness: 0.5
                    specularAmount: 0.2
                }
            }
        }
        Model {
            source: "#Rectangle"
            position: root.controller ? root.controller.clothPosition.minus(Qt.vector3d(0, 2, 0)) : Qt.vector3d(0, -100, 0)
            eulerRotation.x: -90
            scale: Qt.vector3d(0.01, 0.01, 1)
            materials: PrincipledMaterial {
                lighting: PrincipledMaterial.NoLighting
                baseColor: "#00e5ff"
                opacity: 0.5
                alphaMode: PrincipledMaterial.Blend
            }
        }

        // The 52 cards: two rectangles back to back, the face on the side the card's front looks at.
        Repeater3D {
            id: cards
            objectName: "cards"
            model: root.controller ? root.controller.cards : []
            delegate: Node {
                id: cardNode
                required property var modelData
                objectName: "card_" + modelData.index
                position: modelData.position
                rotation: modelData.rotation
                visible: modelData.shown
                // Cards held high above the table (the other seats' hands, the parked deck) are out of
                // view: their shadows would lie on the cloth without them.
                readonly property bool shadows: root.fine && modelData.position.y < 40
                Model {
                    objectName: "face"
                    geometry: cardShape
                    z: root.cardSize.z / 2
                    castsShadows: cardNode.shadows
                    receivesShadows: root.fine
                    materials: PrincipledMaterial {
                        baseColorMap: Texture {
                            source: cardNode.modelData.faceIndex >= 0 ? root.facePictures + cardNode.modelData.faceIndex + ".png" : ""
                            generateMipmaps: true
                            mipFilter: Texture.Linear
                        }
                        alphaMode: PrincipledMaterial.Opaque
                        roughness: 0.5
                        specularAmount: 0.2
                    }
                }
                // The glow around a card of the hand at the user's own turn: a lit sheet just behind it.
                Model {
                    objectName: "glow"
                    source: "#Rectangle"
                    visible: root.ownTurnGlow && cardNode.modelData.layer === 3
                    z: -root.cardSize.z * 1.5
                    scale: Qt.vector3d(root.cardSize.x / 100 + 0.006, root.cardSize.y / 100 + 0.006, 1)
                    materials: PrincipledMaterial {
                        lighting: PrincipledMaterial.NoLighting
                        baseColor: "#00e5ff"
                        opacity: root.glowPulse
                        alphaMode: PrincipledMaterial.Blend
                    }
                }
                Model {
                    objectName: "back"
                    geometry: cardShape
                    z: -root.cardSize.z / 2
                    eulerRotation.y: 180
                    castsShadows: cardNode.shadows
                    receivesShadows: root.fine
                    materials: backMaterial
                }
            }
        }
    }

    // Darker edges draw the eye to the middle of the table.
    Image {
        anchors.fill: parent
        source: "qrc:/images/tex/vignette.png"
        smooth: true
    }

    // Presses, drags and releases over the table: the controller casts a ray from the table camera
    // to the card under the pointer. Positions are in this item's units, the size the camera's
    // viewport is given (onWidthChanged above), so the window's scale and its device pixel ratio
    // drop out. Everything of the overlay is declared after it and lies above: its panels and
    // buttons take their own presses, the rest (icons, counters, badge) lets them through.
    MouseArea {
        objectName: "card_touch"
        anchors.fill: parent
        enabled: !!root.controller
        onPressed: (mouse) => root.controller.pointer(0, mouse.x, mouse.y)
        onPositionChanged: (mouse) => root.controller.pointer(1, mouse.x, mouse.y)
        onReleased: (mouse) => root.controller.pointer(2, mouse.x, mouse.y)
        onCanceled: root.controller.pointer(3, 0, 0)
    }

    // --- overlay --------------------------------------------------------------------------------------

    Repeater {
        model: root.controller ? root.controller.players : []
        delegate: Item {
            id: icon
            required property var modelData
            required property int index
            // The icons at the bottom edge carry their name above, the others below.
            readonly property bool plateAbove: modelData.anchorY === 0
            objectName: "player_" + index
            width: 72
            height: 72
            visible: modelData.active
            // Anchored place: the anchor's point of the canvas (from its bottom-left corner), then the
            // position from it with y up; the icon's centre sits there, kept whole inside the canvas
            // (the corner slots lie closer to the edge than the ring's radius).
            readonly property real edge: 2
            x: Math.max(edge, Math.min(root.width - width - edge, modelData.anchorX * root.width + modelData.x - width / 2))
            y: Math.max(edge, Math.min(root.height - height - edge, (1 - modelData.anchorY) * root.height - modelData.y - height / 2))

            Rectangle {
                id: ring
                anchors.fill: parent
                radius: width / 2
                color: icon.modelData.host ? "#6b4a12" : "#173646"
                border.width: icon.modelData.turn ? 5 : 3
                border.color: icon.modelData.turn ? "#00ffff" : root.gold
                Text {
                    anchors.centerIn: parent
                    text: icon.modelData.name.length > 0 ? icon.modelData.name.charAt(0).toUpperCase() : ""
                    textFormat: Text.PlainText
                    color: root.ink
                    font.family: root.fontFamily
                    font.pixelSize: 34
                    font.bold: true
                }
            }
            Rectangle {
                // Centred under (or over) the icon, pushed back inside the canvas near its sides.
                readonly property real centred: (icon.width - width) / 2
                x: centred + Math.max(0, icon.edge - (icon.x + centred))
                   - Math.max(0, icon.x + centred + width - (root.width - icon.edge))
                y: icon.plateAbove ? -height + 4 : parent.height - 6
                width: Math.max(nameText.implicitWidth, levelText.implicitWidth) + 20
                height: 50
                radius: 12
                color: "#d90b1a22"
                border.color: icon.modelData.turn ? "#00ffff" : "#40ffffff"
                Column {
                    anchors.centerIn: parent
                    Text {
                        id: nameText
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: icon.modelData.name
                        textFormat: Text.PlainText
                        color: icon.modelData.nameColor
                        font.family: root.fontFamily
                        font.pixelSize: 22
                        font.bold: icon.modelData.nameBold
                        font.letterSpacing: icon.modelData.nameSpacing / 5
                    }
                    Text {
                        id: levelText
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: icon.modelData.level
                        textFormat: Text.PlainText
                        color: icon.modelData.levelColor
                        font.family: root.fontFamily
                        font.pixelSize: icon.modelData.levelFontSize * 1.5
                    }
                }
            }
            Image {
                // Without a heads-up display the crown sits on the hakem's icon.
                visible: !root.hud && root.controller && root.controller.crown.active && root.controller.crownSlot === icon.index
                source: "qrc:/images/crown.png"
                width: 48
                height: 36
                rotation: 24
                x: ring.width - 26
                y: -12
            }
        }
    }

    // Hands won in this game, by team: the local user's side first.
    Rectangle {
        objectName: "hand_counters"
        visible: root.controller ? root.controller.txt_dast_0.active : false
        x: 154
        y: 22
        width: 150
        height: 74
        radius: 14
        color: "#cc0b1a22"
        border.color: "#50e8b949"
        Row {
            anchors.centerIn: parent
            spacing: 14
            Repeater {
                model: root.controller ? [root.controller.txt_dast_0, root.controller.txt_dast_1] : []
                delegate: Column {
                    required property var modelData
                    required property int index
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: modelData.text
                        textFormat: Text.PlainText
                        color: index === 0 ? root.gold : root.ink
                        font.family: root.fontFamily
                        font.pixelSize: root.controller.counterFontSize * 2
                        font.bold: true
                    }
                    Rectangle {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 44
                        height: 4
                        radius: 2
                        color: index === 0 ? root.gold : root.inkSoft
                    }
                }
            }
        }
    }

    // The trump, in the top-right corner.
    Image {
        objectName: "trump_badge"
        visible: root.controller ? root.controller.hokmSuit.active : false
        source: root.controller ? root.controller.hokmSuit.source : ""
        width: 84
        height: 84
        x: root.width + (root.controller ? root.controller.hokmSuit.x : -26) - width
        y: -(root.controller ? root.controller.hokmSuit.y : -26)
        smooth: true
    }

    // The stop sign: the card held would break the follow-suit rule.
    Rectangle {
        objectName: "stop_sign"
        visible: root.controller ? root.controller.stop_GO.active : false
        anchors.horizontalCenter: parent.horizontalCenter
        y: root.height * 0.42
        width: 120
        height: 120
        radius: 60
        color: "#e0c81e32"
        border.color: "white"
        border.width: 6
        Rectangle {
            anchors.centerIn: parent
            width: 72
            height: 16
            radius: 4
            color: "white"
        }
    }

    // --- heads-up display ---------------------------------------------------------------------------

    // The turn timer, anchored to the top-left corner.
    TurnTimerView {
        model: root.hud ? root.hud.timer : null
        // Its anchored place is its top-left corner's distance from the canvas's.
        x: model ? model.x - 5 : 20
        y: model ? -model.y - 5 : 20
    }

    // The hakem's crown, in canvas units from the bottom-left corner.
    Image {
        objectName: "crown"
        readonly property var m: root.hud ? root.hud.crown : null
        visible: m ? m.active : false
        source: "qrc:/images/crown.png"
        width: m ? m.width * 0.16 : 48
        height: m ? m.height * 0.16 : 32
        x: m ? m.x - width / 2 + 22 : 0
        y: m ? root.height - m.y - height / 2 : 0
        rotation: 18
        smooth: true
    }

    // The user's own turn (or why a card stays in his hand), just above his hand, with the seconds left.
    Rectangle {
        id: ownPlate
        objectName: "own_turn"
        readonly property var m: root.ownTurn
        readonly property var timer: root.hud ? root.hud.timer : null
        readonly property bool withTime: m && m.glow && timer && timer.active && timer.text !== ""
        visible: m ? m.active : false
        width: plateRow.implicitWidth + 48
        height: 72
        radius: 36
        x: (m ? m.x : root.width / 2) - width / 2
        y: (m ? m.y : root.height * 0.6) - height
        color: m && m.note ? "#e6401a1a" : "#e60b2a33"
        border.color: m && m.note ? "#ff8a65" : "#00e5ff"
        border.width: 3
        Row {
            id: plateRow
            anchors.centerIn: parent
            spacing: 18
            layoutDirection: ownPlate.m && ownPlate.m.caption.rtl ? Qt.RightToLeft : Qt.LeftToRight
            Text {
                objectName: "own_turn_text"
                anchors.verticalCenter: parent.verticalCenter
                text: ownPlate.m ? ownPlate.m.caption.text : ""
                textFormat: Text.PlainText
                color: ownPlate.m && ownPlate.m.note ? "#ffd0c0" : "#aaf6ff"
                font.family: root.fontFamily
                font.pixelSize: 30
                font.bold: true
            }
            Text {
                objectName: "own_turn_time"
                visible: ownPlate.withTime
                anchors.verticalCenter: parent.verticalCenter
                text: ownPlate.timer ? ownPlate.timer.text : ""
                textFormat: Text.PlainText
                color: ownPlate.timer && ownPlate.timer.red ? "#ff4b4b" : "white"
                font.family: root.fontFamily
                font.pixelSize: 30
                font.bold: true
            }
        }
    }

    TrumpPanelView {
        model: root.hud ? root.hud.pnl_Suits : null
        anchors.horizontalCenter: parent.horizontalCenter
        y: root.height * 0.36
        MouseArea { anchors.fill: parent; z: -1 }
    }

    // The pointing hand of the help screens.
    Image {
        objectName: "hand_icon"
        readonly property var m: root.hud ? root.hud.hand_Icon : null
        visible: m ? m.active : false
        source: "qrc:/images/hand_128.svg"
        width: 96
        height: 96
        x: m ? m.x - width / 2 : 0
        y: m ? root.height - m.y - height / 2 : 0
        rotation: m ? -m.rotation : 0
    }

    Rectangle {
        objectName: "end_game_shade"
        anchors.fill: parent
        visible: endGame.visible
        color: "#8c000000"
        MouseArea { anchors.fill: parent }
    }
    EndGameView {
        id: endGame
        model: root.hud ? root.hud.end_Game : null
        anchors.centerIn: parent
    }
}
