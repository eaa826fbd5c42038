// The board's templates: the six candies under "Prefabs/KEO" and the four
// removal effects under "EF/", built in code.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/resources.h"
#include "engine/scene.h"
#include "state/game_data.h"

/// Width and height of a candy's pick shape at scale 1, in world units. At
/// the candies' scale of 0.38 a candy is 0.27267 units across, which centres
/// the 7 columns (spacing 0.085, first column at x = -1.073) on x = 0.
inline constexpr float kCandyPickSize = 0.717544f;
/// Size of a candy's picture at scale 1, in world units: one cell step
/// (0.27267 + 0.085) at scale 0.38, so neighbouring pictures nearly touch.
inline constexpr float kCandyPictureSize = 0.94f;
/// Size of a removal effect's picture at scale 1 (before its burst), world units.
inline constexpr float kEffectPictureSize = 1.0f;
/// Length of the candy's "Scale" squash-and-bounce and of an effect's burst,
/// in seconds of scaled time.
inline constexpr float kScaleAnimationSeconds = 0.3f;
inline constexpr float kBurstSeconds = 0.3f;

/// The four removal effects: template paths under "EF/" and their picture names.
inline constexpr std::array<std::string_view, 4> kEffectNames = {"explosionRed", "explosionGreen", "explosionPink",
                                                                 "explosionYellow"};

/// Plays an animation state of the animation player on its own object as
/// soon as the object is created (a removal effect's burst).
class PlayOnCreation : public platform::Component {
public:
    std::string state;
    void OnCreate() override;
};

/// Registers "Prefabs/KEO/Dau", ".../Dua", ".../Ot", ".../Tao", ".../Hanh",
/// ".../Ngo" and "EF/explosionRed", "EF/explosionGreen", "EF/explosionPink",
/// "EF/explosionYellow". Call once at start-up, before the board screen
/// loads.
///
/// A candy is a root with a pick shape (kCandyPickSize square), holding one
/// child part "Picture" with the candy's only picture drawer (picture named
/// after the kind, drawing order 1) and an animation player whose state
/// "Scale" squashes and bounces the child, leaving the root's scale (which
/// the candy's growth drives) alone. An effect is a root holding a child
/// "Burst" with a picture drawer (drawing order 4) that grows from 1 to 1.6
/// and fades out over 0.3 seconds from the moment it is made.
void RegisterBoardTemplates(platform::TemplateLibrary& library);
/// The two halves of RegisterBoardTemplates: the six candies, the four effects.
void RegisterCandyTemplates(platform::TemplateLibrary& library);
void RegisterEffectTemplates(platform::TemplateLibrary& library);

/// Builds a candy of the given picture on `root` (the candy templates' builder;
/// tests use it for candies of their own).
void BuildCandy(platform::SceneObject& root, std::string_view picture);
