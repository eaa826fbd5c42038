// Screen elements: texts, images, textures, buttons, scroll views, animation
// players and toasts. They live on objects under a Canvas (see drawing.h);
// each element fills its object's rectangle (SceneObject::rectSize, in
// reference pixels, scaled by the object's world scale).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/resources.h"
#include "engine/scene.h"
#include "platform/math.h"

namespace platform {

struct RgbImage;
class TextMeasure;

enum class TextAlign { Left, Center, Right };

/// A text in the game's font. Lines break at '\n' and are centred vertically
/// in the rectangle.
class TextElement : public Component {
public:
    std::string text;
    float fontSize = 28;  ///< reference pixels
    Color color = Color::White();
    TextAlign align = TextAlign::Center;
    bool bold = true;
    /// A dark outline of this many reference pixels keeps text readable on
    /// busy backgrounds; 0 for none.
    float outline = 0;
    Color outlineColor{0.15f, 0.08f, 0.25f, 1};
    void AddLook(FrameHash& hash) const override;
};

enum class FillMethod { None, Horizontal, Vertical };

/// A picture stretched over the rectangle, tinted by `color`.
class ImageElement : public Component {
public:
    Picture picture;  ///< empty draws a plain rectangle of `color`
    Color color = Color::White();
    /// The drawn fraction, 0 to 1 (larger counts as 1), from the left for
    /// Horizontal and from the bottom for Vertical.
    float fillAmount = 1;
    FillMethod fillMethod = FillMethod::None;
    /// Whether the image stops presses and drags from reaching elements
    /// below it (only while the component is enabled).
    bool blocksPointer = false;
    void AddLook(FrameHash& hash) const override;
};

/// An image made at run time (a screen capture, a downloaded picture), or a
/// picture by name in its place, over the rectangle.
class TextureElement : public Component {
public:
    /// Shows `image` (null: nothing); a picture set before is dropped.
    void SetTexture(std::shared_ptr<const RgbImage> image) {
        texture_ = std::move(image);
        picture_ = {};
        ++version_;
    }
    /// Shows a picture by name instead of a texture.
    void SetPicture(Picture picture) {
        texture_ = nullptr;
        picture_ = std::move(picture);
        ++version_;
    }
    const std::shared_ptr<const RgbImage>& texture() const { return texture_; }
    const Picture& picture() const { return picture_; }
    /// Changes whenever the texture is replaced (renderers re-upload then).
    std::uint64_t version() const { return version_; }
    Color color = Color::White();
    void AddLook(FrameHash& hash) const override;
    /// Fits the texture inside the rectangle keeping its shape, centred,
    /// instead of stretching it over the whole rectangle.
    bool preserveAspect = false;

private:
    std::shared_ptr<const RgbImage> texture_;
    Picture picture_;
    std::uint64_t version_ = 0;
};

/// A pressable rectangle. Press handlers run in the frame the pointer is
/// released over the button it went down on (a tap runs them at once). A
/// disabled button (not `interactable`, or its component disabled) ignores
/// presses and is drawn greyed; a hidden one ignores them too.
class Button : public Component {
public:
    using Handler = std::function<void()>;
    /// Adds a press handler; handlers run in the order they were added.
    void AddPressHandler(Handler handler) { handlers_.push_back(std::move(handler)); }
    /// Runs the handlers (the engine's input step, or a script's press);
    /// does nothing while the button is disabled or hidden.
    void Press();

    bool interactable = true;
    /// The least area that takes presses, centred on the button (reference
    /// pixels): a small picture keeps its size and still takes a thumb.
    /// Either side 0 (the default) leaves that side as the rectangle.
    Vec2 touchSize{0, 0};
    /// True while the pointer holds the button down (drawn pushed in).
    bool held() const { return held_; }

    /// The area that takes presses in reference pixels, origin top left:
    /// the button's rectangle, grown to `touchSize` about its centre.
    Rect ScreenRect() const;
    /// Held and disabled buttons are drawn differently.
    void AddLook(FrameHash& hash) const override;

private:
    friend class UiInput;
    std::vector<Handler> handlers_;
    bool held_ = false;
};

/// Marks a screen element inside a button that keeps its own colours when
/// the button is disabled or held down: a caption or card that must stay
/// readable whatever the button's state.
class KeepsOwnLook : public Component {};

/// Marks an element laid over the whole reference frame (a screen's
/// background, a dimming veil) that also covers the screen around the frame
/// when the screen's shape differs from it: a plain colour fills it all; a
/// picture goes on above and below the frame scaled to cover the whole
/// screen about the frame's centre, and beside it in mirrored copies, so the
/// art runs on across the seams. Everything else stays inside the frame.
class FillsScreen : public Component {};

/// A clipped viewport whose `content` child can be dragged vertically, with
/// inertia, or scrolled by the mouse wheel over it. Its value runs from 1
/// (content at the top) to 0 (at the bottom).
class ScrollView : public Component {
public:
    /// Reference pixels the content moves per wheel notch.
    static constexpr float kWheelStep = 60;
    SceneObject* content = nullptr;
    /// Fraction of velocity kept after one second of coasting.
    float decelerationRate = 0.135f;

    float value() const { return value_; }
    /// Moves the content; clamped to 0..1. Stops any coasting.
    void SetValue(float value);
    /// Places the content for the current value (after layout changes).
    void Refresh();
    /// Reference pixels the content can travel.
    float ScrollRange() const;
    /// The viewport's rectangle in reference pixels, origin top left.
    Rect ScreenRect() const;

    void Update() override;  // coasting
    /// A scroll view clips its content while enabled.
    void AddLook(FrameHash& hash) const override;

private:
    friend class UiInput;
    float value_ = 1;
    float velocity_ = 0;  // value per second
    bool dragging_ = false;
};

/// The scroll bar of a scroll view; its value is the view's.
class ScrollBar : public Component {
public:
    ScrollView* view = nullptr;
    float value() const { return view ? view->value() : value_; }
    /// Sets the value, clamped to 0..1, and scrolls the view.
    void SetValue(float value);

private:
    float value_ = 1;
};

/// One state of an animation player: keyframes of scale and colour over time.
struct AnimationClip {
    struct ScaleKey {
        float time;
        Vec3 scale;
    };
    struct ColorKey {
        float time;
        Color color;
    };
    float duration = 0;  ///< seconds of scaled time
    bool loop = false;
    std::vector<ScaleKey> scale;  ///< sets the object's local scale
    std::vector<ColorKey> color;  ///< tints its picture drawer or image
};

/// Plays named animation states on its own object, one at a time.
class Animator : public Component {
public:
    std::map<std::string, AnimationClip, std::less<>> states;
    /// Starts a state from its beginning; an unknown name is logged and ignored.
    void Play(std::string_view state);
    /// The state playing now, or empty.
    const std::string& current() const { return current_; }
    /// Times each state was started (for tests and dumps).
    std::uint32_t playCount() const { return plays_; }
    void Update() override;

private:
    void Apply(const AnimationClip& clip, float t);
    std::string current_;
    float time_ = 0;
    std::uint32_t plays_ = 0;
};

/// `text` broken into lines that each measure at most `width` reference
/// pixels in the font at `fontSize`: at spaces, around every character of
/// the wide East Asian scripts (never before the punctuation that closes a
/// phrase), and inside a word only when it is wider than a line alone;
/// never inside a character or between a character and its marks. At most
/// `maxLines` lines, the last ending in "..." (within the width) when text
/// was left out. Bytes that are not UTF-8 become U+FFFD. For texts of any
/// length and script from elsewhere (the network) that must fit a box.
std::string WrapText(std::string_view text, const TextMeasure& measure, float fontSize, bool bold, float width,
                     std::size_t maxLines);
/// The same, fitted to a text element: its font size and weight, and the
/// width of its rectangle (less its outline), measured by the services' text.
std::string WrapText(std::string_view text, const TextElement& element, std::size_t maxLines);

/// Places every scroll view's content for its value again.
void RefreshLayout(Scene& scene);

/// Routes the frame's pointer to buttons and scroll views (engine use).
class UiInput {
public:
    void Handle(Scene& scene);

private:
    ObjectRef pressedButton_;
    ObjectRef draggedView_;
    Vec2 downAt_;
    Vec2 lastAt_;
    bool dragMoved_ = false;
};

/// Marks a panel that covers what lies below it (a leaderboard, a captured
/// screenshot, a help card). While its object is shown, the back key is the
/// topmost shown cover's alone: before any frame step the engine runs its
/// `onBack` (without one it hides the panel) and takes the press from the
/// frame, so nothing below it sees it. A match stands still under a cover
/// (see Covered).
class Cover : public Component {
public:
    std::function<void()> onBack;
    void OnCreate() override;
    void OnDestroy() override;
};

/// The topmost shown, enabled cover (the highest canvas order, then the last
/// created), or null.
Cover* TopCover(Scene& scene);
/// Whether any cover is shown.
inline bool Covered(Scene& scene) { return TopCover(scene) != nullptr; }
/// Gives the frame's back key to the topmost cover, if one is shown, and
/// takes it from the frame; true when a cover took it (engine use).
bool GiveBackToCover(Scene& scene);

/// Whether the centre of a screen element lies in view: inside the 480x800
/// reference frame and inside every scroll view that holds the element (a
/// level button scrolled off the map is not in view). Covering elements
/// above it are not considered.
bool InView(const SceneObject& element);

/// A screen element's rectangle in reference pixels, origin top left: its
/// rectSize times its world scale, centred on its position. Where it is
/// pressed and where it is drawn.
Rect ElementRect(const SceneObject& element);

/// The topmost shown button whose rectangle holds the reference pixel (origin
/// top left), or null; an element that blocks the pointer hides those below.
Button* ButtonAt(Scene& scene, Vec2 pixel);

}  // namespace platform
