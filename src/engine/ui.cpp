// Screen elements: buttons, scroll views, animation players and pointer routing.
#include "engine/ui.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/drawing.h"
#include "engine/frame_digest.h"
#include "engine/services.h"
#include "platform/text_measure.h"
#include "platform/utf8.h"

namespace platform {

void TextElement::AddLook(FrameHash& hash) const {
    hash.Add(enabled);
    hash.Add(text);
    hash.Add(fontSize);
    hash.Add(color);
    hash.Add(static_cast<int>(align));
    hash.Add(bold);
    hash.Add(outline);
    hash.Add(outlineColor);
}

void ImageElement::AddLook(FrameHash& hash) const {
    hash.Add(enabled);
    hash.Add(picture.name);
    hash.Add(color);
    hash.Add(fillAmount);
    hash.Add(static_cast<int>(fillMethod));
}

void TextureElement::AddLook(FrameHash& hash) const {
    hash.Add(enabled);
    hash.Add(version_);
    hash.Add(color);
    hash.Add(preserveAspect);
}

void Button::AddLook(FrameHash& hash) const {
    hash.Add(enabled);
    hash.Add(interactable);
    hash.Add(held_);
}

void ScrollView::AddLook(FrameHash& hash) const { hash.Add(enabled); }

Rect ElementRect(const SceneObject& element) {
    Vec3 p = element.position();
    Vec3 s = element.worldScale();
    float w = element.rectSize.x * std::fabs(s.x);
    float h = element.rectSize.y * std::fabs(s.y);
    return {kFrameCentre.x + p.x - w / 2, kFrameCentre.y - p.y - h / 2, w, h};
}

namespace {

Rect Intersect(Rect a, Rect b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

/// Canvas roots in drawing order.
std::vector<SceneObject*> CanvasesInOrder(Scene& scene) {
    std::vector<SceneObject*> roots;
    for (SceneObject* o : scene.canvasObjects())
        if (!o->destroyed() && o->activeInHierarchy()) roots.push_back(o);
    std::stable_sort(roots.begin(), roots.end(), [](SceneObject* a, SceneObject* b) {
        return a->GetComponent<Canvas>()->order < b->GetComponent<Canvas>()->order;
    });
    return roots;
}

struct Hit {
    SceneObject* object = nullptr;
    ScrollView* view = nullptr;  // the innermost scroll view holding the hit
};

struct HitWalkState {
    Hit hit;                 // the topmost element that takes the pointer
    Hit viewHit;             // the topmost scroll view holding the pointer
    bool viewOnTop = false;  // viewHit was met after hit in drawing order
};

void HitWalk(SceneObject& o, Vec2 px, Rect clip, ScrollView* view, HitWalkState& state) {
    if (!o.activeSelf() || o.destroyed()) return;
    Rect r = ElementRect(o);
    bool inClip = clip.Contains(px);
    auto* image = o.GetComponent<ImageElement>();
    auto* button = o.GetComponent<Button>();
    if (inClip && ((button && button->enabled && button->ScreenRect().Contains(px)) ||
                   (image && image->enabled && image->blocksPointer && r.Contains(px)))) {
        state.hit = {&o, view};
        state.viewOnTop = false;
    }
    if (auto* sv = o.GetComponent<ScrollView>(); sv && sv->enabled) {
        clip = Intersect(clip, r);
        view = sv;
        if (clip.Contains(px)) {
            state.viewHit = {&o, sv};
            state.viewOnTop = true;
        }
    }
    for (std::size_t i = 0; i < o.children().size(); ++i) HitWalk(*o.children()[i], px, clip, view, state);
}

/// The element under the pixel; `dragged`, when given, receives the scroll
/// view a drag from there moves: none when an element outside every view
/// (a popup) lies on top.
Hit HitTest(Scene& scene, Vec2 px, ScrollView** dragged) {
    HitWalkState state;
    for (SceneObject* root : CanvasesInOrder(scene)) HitWalk(*root, px, {-1e6f, -1e6f, 2e6f, 2e6f}, nullptr, state);
    if (dragged) *dragged = state.viewOnTop || !state.hit.object ? state.viewHit.view : state.hit.view;
    return state.hit;
}

Button* OwningButton(SceneObject* o) {
    for (; o; o = o->parent())
        if (auto* b = o->GetComponent<Button>()) return b;
    return nullptr;
}

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace

// --- Button --------------------------------------------------------------------
void Button::Press() {
    // Disabled or not shown: nothing a player could press.
    if (!interactable || !enabled || !object().activeInHierarchy()) return;
    // A handler may load a screen or destroy this button; run a copy.
    auto handlers = handlers_;
    for (auto& h : handlers) h();
}

Rect Button::ScreenRect() const {
    Rect r = ElementRect(object());
    const float w = std::max(r.w, touchSize.x), h = std::max(r.h, touchSize.y);
    return {r.x - (w - r.w) / 2, r.y - (h - r.h) / 2, w, h};
}

Button* ButtonAt(Scene& scene, Vec2 pixel) {
    Hit hit = HitTest(scene, pixel, nullptr);
    return hit.object ? OwningButton(hit.object) : nullptr;
}

void Cover::OnCreate() { scene().covers().push_back(this); }

void Cover::OnDestroy() { std::erase(scene().covers(), this); }

Cover* TopCover(Scene& scene) {
    Cover* top = nullptr;
    int topOrder = 0;
    for (Component* c : scene.covers()) {
        if (!c->enabled || c->object().destroyed() || !c->object().activeInHierarchy()) continue;
        // The order of the outermost canvas it is drawn on.
        int order = 0;
        for (const SceneObject* o = &c->object(); o; o = o->parent())
            if (auto* canvas = o->GetComponent<Canvas>()) order = canvas->order;
        if (!top || order >= topOrder) {
            top = static_cast<Cover*>(c);
            topOrder = order;
        }
    }
    return top;
}

bool GiveBackToCover(Scene& scene) {
    Input& input = scene.services().input;
    if (!input.backPressed) return false;
    Cover* top = TopCover(scene);
    if (!top) return false;
    input.backPressed = false;
    if (top->onBack) {
        auto onBack = top->onBack;  // it may destroy the cover
        onBack();
    } else {
        top->object().SetActive(false);
    }
    return true;
}

bool InView(const SceneObject& element) {
    const Rect r = ElementRect(element);
    const Vec2 centre{r.x + r.w / 2, r.y + r.h / 2};
    if (!kReferenceFrame.rect().Contains(centre)) return false;
    for (const SceneObject* o = element.parent(); o; o = o->parent())
        if (o->GetComponent<ScrollView>() && !ElementRect(*o).Contains(centre)) return false;
    return true;
}

// --- ScrollView ------------------------------------------------------------------
float ScrollView::ScrollRange() const {
    if (!content) return 0;
    float contentHeight = content->rectSize.y * std::fabs(content->localScale.y);
    return std::max(0.0f, contentHeight - object().rectSize.y);
}

void ScrollView::SetValue(float value) {
    value_ = std::clamp(value, 0.0f, 1.0f);
    velocity_ = 0;
    Refresh();
}

void ScrollView::Refresh() {
    if (!content) return;
    float travel = ScrollRange();
    float contentHeight = content->rectSize.y * std::fabs(content->localScale.y);
    float top = (object().rectSize.y - contentHeight) / 2;  // content top at the viewport top
    content->localPosition.y = travel > 0 ? top + travel * (1 - value_) : top;
}

Rect ScrollView::ScreenRect() const { return ElementRect(object()); }

void ScrollView::Update() {
    if (dragging_ || velocity_ == 0) return;
    float dt = services().time.deltaTime();
    value_ += velocity_ * dt;
    velocity_ *= std::pow(decelerationRate, dt);
    if (value_ <= 0 || value_ >= 1 || std::fabs(velocity_) < 0.002f) velocity_ = 0;
    value_ = std::clamp(value_, 0.0f, 1.0f);
    Refresh();
}

void ScrollBar::SetValue(float value) {
    value_ = std::clamp(value, 0.0f, 1.0f);
    if (view) view->SetValue(value_);
}

void RefreshLayout(Scene& scene) {
    for (SceneObject* o : scene.AllObjects())
        if (auto* sv = o->GetComponent<ScrollView>()) sv->Refresh();
}

// --- UiInput -----------------------------------------------------------------------
void UiInput::Handle(Scene& scene) {
    Input& in = scene.services().input;
    const float dt = scene.services().time.unscaledDeltaTime();
    if (in.wheel != 0 && !draggedView_) {
        // The view under the pointer, unless a popup above it stops the pointer.
        ScrollView* view = nullptr;
        HitTest(scene, in.pointerPosition, &view);
        if (view && view->ScrollRange() > 0) {
            view->value_ =
                std::clamp(view->value_ + in.wheel * ScrollView::kWheelStep / view->ScrollRange(), 0.0f, 1.0f);
            view->velocity_ = 0;
            view->Refresh();
        }
    }
    if (in.pointerDown) {
        ScrollView* dragged = nullptr;
        Hit hit = HitTest(scene, in.pointerPosition, &dragged);
        in.pointerOnElement = hit.object != nullptr;
        Button* b = hit.object ? OwningButton(hit.object) : nullptr;
        pressedButton_ = (b && b->interactable) ? ObjectRef(b->object()) : ObjectRef();
        if (b && b->interactable) b->held_ = true;
        draggedView_ = dragged ? ObjectRef(dragged->object()) : ObjectRef();
        if (dragged) {
            dragged->dragging_ = true;
            dragged->velocity_ = 0;
        }
        downAt_ = lastAt_ = in.pointerPosition;
        dragMoved_ = false;
    }
    if (SceneObject* vo = draggedView_.get(); vo && (in.pointerHeld || in.pointerUp)) {
        auto* view = vo->GetComponent<ScrollView>();
        float range = view->ScrollRange();
        float dy = in.pointerPosition.y - lastAt_.y;
        if (std::fabs(in.pointerPosition.y - downAt_.y) > 12.0f) dragMoved_ = true;
        if (dragMoved_ && range > 0) {
            float dv = dy / range;
            view->value_ = std::clamp(view->value_ + dv, 0.0f, 1.0f);
            if (dt > 0) view->velocity_ = Lerp(view->velocity_, dv / dt, 0.5f);
            view->Refresh();
        }
        lastAt_ = in.pointerPosition;
    }
    if (dragMoved_) {
        if (SceneObject* bo = pressedButton_.get()) bo->GetComponent<Button>()->held_ = false;
        pressedButton_ = {};
    }
    if (in.pointerUp) {
        if (SceneObject* vo = draggedView_.get()) {
            auto* view = vo->GetComponent<ScrollView>();
            view->dragging_ = false;
            if (!dragMoved_) view->velocity_ = 0;
        }
        draggedView_ = {};
        if (SceneObject* bo = pressedButton_.get()) {
            auto* b = bo->GetComponent<Button>();
            b->held_ = false;
            pressedButton_ = {};
            if (ButtonAt(scene, in.pointerPosition) == b) b->Press();
        }
    }
}

// --- Animator ----------------------------------------------------------------------
void Animator::Play(std::string_view state) {
    auto it = states.find(state);
    if (it == states.end()) {
        services().log.Write("animation state \"" + std::string(state) + "\" not found on " + object().name);
        return;
    }
    current_ = it->first;
    time_ = 0;
    ++plays_;
    RejoinFrameSteps();
    Apply(it->second, 0);
}

void Animator::Update() {
    // Nothing playing: no frame steps until the next Play.
    if (current_.empty()) {
        LeaveFrameSteps();
        return;
    }
    auto it = states.find(current_);
    if (it == states.end()) {  // the state was removed while it played
        current_.clear();
        return;
    }
    const AnimationClip& clip = it->second;
    time_ += services().time.deltaTime();
    if (time_ >= clip.duration) {
        if (clip.loop && clip.duration > 0) {
            time_ = std::fmod(time_, clip.duration);
        } else {
            Apply(clip, clip.duration);
            current_.clear();
            return;
        }
    }
    Apply(clip, time_);
}

namespace {

/// A track's value at time `t`: the first key's up to its time, the last
/// key's after its time, and between two keys `mix(a, b, u)` with u from 0
/// to 1. `keys` is not empty.
template <typename Key, typename Value, typename Mix>
Value Sample(const std::vector<Key>& keys, Value Key::*value, float t, Mix mix) {
    if (t <= keys.front().time) return keys.front().*value;
    for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
        const Key &a = keys[i], &b = keys[i + 1];
        if (t <= b.time) {
            float span = b.time - a.time;
            float u = span > 0 ? std::clamp((t - a.time) / span, 0.0f, 1.0f) : 1.0f;
            return mix(a.*value, b.*value, u);
        }
    }
    return keys.back().*value;
}

}  // namespace

void Animator::Apply(const AnimationClip& clip, float t) {
    if (!clip.scale.empty()) {
        object().localScale = Sample(clip.scale, &AnimationClip::ScaleKey::scale, t,
                                     [](Vec3 a, Vec3 b, float u) { return a + (b - a) * u; });
    }
    if (!clip.color.empty()) {
        const Color c = Sample(clip.color, &AnimationClip::ColorKey::color, t, [](Color a, Color b, float u) {
            return Color{Lerp(a.r, b.r, u), Lerp(a.g, b.g, u), Lerp(a.b, b.b, u), Lerp(a.a, b.a, u)};
        });
        if (auto* d = object().GetComponent<PictureDrawer>()) d->color = c;
        if (auto* img = object().GetComponent<ImageElement>()) img->color = c;
    }
}

namespace {

/// A run of text with no line break allowed inside but between its
/// characters' clusters (a word, or one wide character with the punctuation
/// that closes it), and what stood before it.
struct Unit {
    std::string text;               ///< well-formed UTF-8
    std::vector<std::size_t> cuts;  ///< where its clusters after the first start
    bool spaceBefore = false;
    int newlinesBefore = 0;
};

/// Reads a text unit by unit.
class Units {
public:
    explicit Units(std::string_view text) : text_(text) {}

    bool Next(Unit& unit) {
        unit = {};
        while (at_ < text_.size() &&
               (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
            if (text_[at_] == '\n') ++unit.newlinesBefore;
            unit.spaceBefore = true;
            ++at_;
        }
        if (at_ >= text_.size()) return false;
        bool previousWide = false;
        while (at_ < text_.size()) {
            const std::size_t start = at_;
            const char32_t c = NextCodePoint(text_, at_);
            const bool wide = IsWide(c);
            const bool breakBefore = c == ' ' || c == '\t' || c == '\n' || c == '\r' ||
                                     (!unit.text.empty() && (wide || previousWide) && !ClosesPhrase(c));
            if (breakBefore) {
                at_ = start;
                break;
            }
            if (!unit.text.empty()) unit.cuts.push_back(unit.text.size());
            AppendUtf8(unit.text, c);
            // The marks over or under a character stay with it.
            while (at_ < text_.size()) {
                const std::size_t mark = at_;
                const char32_t m = NextCodePoint(text_, at_);
                if (!IsCombining(m)) {
                    at_ = mark;
                    break;
                }
                AppendUtf8(unit.text, m);
            }
            previousWide = wide;
        }
        return true;
    }

private:
    std::string_view text_;
    std::size_t at_ = 0;
};

/// Longer than any line a box of the game holds: not worth measuring whole.
constexpr std::size_t kLongestLine = 1024;

/// Where the last cluster of `line` starts (0 for one cluster or none).
std::size_t LastClusterStart(std::string_view line) {
    std::size_t at = 0, last = 0;
    while (at < line.size()) {
        const std::size_t start = at;
        if (!IsCombining(NextCodePoint(line, at))) last = start;
    }
    return last;
}

}  // namespace

std::string WrapText(std::string_view text, const TextMeasure& measure, float fontSize, bool bold, float width,
                     std::size_t maxLines) {
    if (!(width > 0) || maxLines == 0) return {};
    auto fits = [&](std::string_view s) { return measure.Width(s, fontSize, bold) <= width; };
    std::vector<std::string> lines;
    std::string line;
    auto push = [&] { lines.push_back(std::exchange(line, {})); };
    // One line more than shown is laid out: it says that text was left out.
    auto full = [&] { return lines.size() > maxLines; };
    Units units(text);
    Unit unit;
    bool started = false;
    while (!full() && units.Next(unit)) {
        for (int i = 0; started && i < unit.newlinesBefore && !full(); ++i) push();
        if (full()) break;
        started = true;
        std::string joined = line.empty() ? unit.text : line + (unit.spaceBefore ? " " : "") + unit.text;
        if (joined.size() <= kLongestLine && fits(joined)) {
            line = std::move(joined);
            continue;
        }
        if (!line.empty()) push();
        // On a line of its own; a unit wider than a line is cut between its
        // clusters, each piece as long as fits (one cluster at least). Only
        // the pieces are measured, so a word of any length costs its lines.
        std::size_t from = 0, cut = 0;
        while (!full()) {
            while (cut < unit.cuts.size() && unit.cuts[cut] <= from) ++cut;
            auto endOf = [&](std::size_t c) { return c < unit.cuts.size() ? unit.cuts[c] : unit.text.size(); };
            std::size_t end = endOf(cut);
            for (std::size_t c = cut + 1; end < unit.text.size() && c <= unit.cuts.size(); ++c) {
                if (!fits(std::string_view(unit.text).substr(from, endOf(c) - from))) break;
                end = endOf(c);
            }
            line = unit.text.substr(from, end - from);
            if (end == unit.text.size()) break;
            push();
            from = end;
        }
    }
    if (!full() && !line.empty()) push();
    if (lines.size() > maxLines) {
        lines.resize(maxLines);
        std::string& last = lines.back();
        while (!last.empty() && !fits(last + "...")) last.resize(LastClusterStart(last));
        while (!last.empty() && last.back() == ' ') last.pop_back();
        last += "...";
    }
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) out += '\n';
        out += lines[i];
    }
    return out;
}

std::string WrapText(std::string_view text, const TextElement& element, std::size_t maxLines) {
    // The renderer draws at the display's pixel size, whose rounding can
    // widen a line a little beyond its measure at the reference size.
    constexpr float kRoom = 0.96f;
    const float width = (element.object().rectSize.x - 2 * element.outline) * kRoom;
    return WrapText(text, *element.services().text, element.fontSize, element.bold, width, maxLines);
}

}  // namespace platform
