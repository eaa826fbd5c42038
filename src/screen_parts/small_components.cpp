// The resolution request, the link button and the spinning decoration.
#include "screen_parts/small_components.h"

#include <cmath>

#include "engine/services.h"
#include "platform/display.h"
#include "platform/math.h"
#include "platform/url_opener.h"

void FixScreen::Start() {
    services().display->RequestResolution(platform::kReferenceFrame.width, platform::kReferenceFrame.height, true);
}

void YtChannelBtn::YoutubeBtn() {
    platform::Services& s = services();
    s.urls->Open(YoutubeLink);
    s.log.Write("is this working?");
}

float RayRotation::TurnAt(float degrees, float speed) { return platform::Quaternion::AboutZ(degrees).z + speed; }

void RayRotation::Update() {
    platform::SceneObject& o = object();
    // x and y of the orientation are always 0 in the flat scene, so only the
    // turn about z is left.
    o.Rotate(TurnAt(o.worldRotation(), speed));
    // Two whole turns leave the orientation and its quaternion as they were;
    // keeping the angle small keeps its precision over a long run.
    o.localRotation = std::fmod(o.localRotation, 720.0f);
}
