// The frame digest: every shown object's transform and looks, the toast and
// the drawable size.
#include "engine/frame_digest.h"

#include "platform/adverts.h"

#include "engine/scene.h"
#include "engine/services.h"
#include "platform/display.h"

namespace platform {

namespace {

void AddScene(FrameHash& h, const Scene& scene) {
    // Only what is shown is walked: a hidden panel or map costs nothing.
    scene.VisitShown([&h](const SceneObject& o, std::size_t place) {
        // The creation index names the object; with the parent and the place
        // among its siblings it fixes the drawing order of screen elements.
        h.Add(o.creationIndex());
        if (const SceneObject* parent = o.parent()) {
            h.Add(parent->creationIndex());
            h.Add(static_cast<std::uint64_t>(place));
        }
        h.Add(o.localPosition);
        h.Add(o.localScale);
        h.Add(o.localRotation);
        h.Add(o.rectSize);
        for (const auto& c : o.components()) c->AddLook(h);
    });
}

}  // namespace

std::uint64_t FrameDigest(const Scene& scene, const Services& services) {
    FrameHash h;
    AddScene(h, scene);
    // The advertising service's overlay is drawn over the game.
    if (const Scene* overlay = services.adverts->overlay()) {
        h.Add(std::uint64_t{0xAD});
        AddScene(h, *overlay);
    }
    h.Add(services.toasts.current());
    h.Add(services.toasts.opacity());
    h.Add(services.display->width());
    h.Add(services.display->height());
    return h.value();
}

}  // namespace platform
