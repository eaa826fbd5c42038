// Layout of the screenshot panel: the capture framed, share and cancel below it.
#include "share/screenshot_panel.h"

#include "engine/drawing.h"
#include "engine/scene_builder.h"
#include "engine/ui.h"
#include "share/screen_shot.h"

using namespace platform;
using namespace platform::build;

ScreenShot& BuildScreenShotPanel(Scene& scene, SceneObject& captureButton) {
    // Above every other canvas of both screens, so the panel covers any view.
    auto& canvas = CanvasRoot(scene, "ScreenShotCanvas", 10);
    auto& veil = Image(scene, canvas, "panelScreenshot", kReferenceFrame.rect(), "", {0.08f, 0.05f, 0.14f, 0.82f});
    veil.blocksPointer = true;
    SceneObject& panel = veil.object();
    panel.AddComponent<FillsScreen>();

    // The capture at 60 % of the frame, on a light frame with a soft shadow.
    Image(scene, panel, "imgShadow", {98, 62, 300, 496}, "", Color::Black(0.35f));
    Image(scene, panel, "imgFrame", {84, 48, 312, 512}, "", {1.0f, 0.97f, 0.9f, 1});
    auto& img = Element(scene, panel, "img", {90, 54, 300, 500}).AddComponent<TextureElement>();

    auto& share = ImageButton(scene, panel, "facebookShare", {60, 600, 170, 76}, "btn_wide", "Share", 28);
    auto& cancel = ImageButton(scene, panel, "cancel", {250, 600, 170, 76}, "btn_wide", "Cancel", 28);
    share.object().GetComponent<ImageElement>()->color = {0.55f, 1.0f, 0.6f, 1};
    cancel.object().GetComponent<ImageElement>()->color = {1.0f, 0.6f, 0.62f, 1};

    auto& shot = captureButton.AddComponent<ScreenShot>();
    shot.panelScreenshot = &panel;
    shot.img = &img;
    shot.facebookShare = &share;
    shot.cancel = &cancel;
    // The back key closes the panel as cancel does.
    panel.AddComponent<Cover>().onBack = [&shot] { shot.Cancel(); };
    share.object().SetActive(false);
    cancel.object().SetActive(false);
    panel.SetActive(false);
    return shot;
}
