// House adverts: loads on timers (or over HTTP), and the overlay they draw.
#include "backends/house_ads/house_adverts.h"

#include <algorithm>
#include <cmath>

#include "engine/drawing.h"
#include "engine/scene_builder.h"
#include "engine/services.h"
#include "platform/http.h"
#include "platform/json.h"
#include "platform/url_opener.h"

namespace platform {

namespace {

// Loads adverts into slots and draws the one that is up through a single overlay scene. A banner,
// interstitial or video is a Slot that moves from Idle through Loading to Loaded or Failed;
// Advance drives this by a timer or by HTTP requests. Showing a full-screen advert moves its
// creative out of the slot and points fullScreen_ at it, so at most one is up at a time. Refresh
// then copies the shared state into the overlay's elements, and runs after each change as well as
// at the end of Advance. Kind indexes the names and the per-kind creative counters.
enum Kind { kBanner = 0, kInterstitial = 1, kRewarded = 2 };
const char* const kKindNames[] = {"banner", "interstitial", "rewarded video"};

constexpr Color kGold{1.0f, 0.88f, 0.36f, 1};
constexpr Color kTestMark{1.0f, 0.95f, 0.2f, 1};

}  // namespace

// --- one loadable advert -----------------------------------------------------------------
class HouseAdverts::Slot {
public:
    Slot(HouseAdverts& owner, int kind, std::string unit) : owner_(owner), kind_(kind), unit_(std::move(unit)) {}
    virtual ~Slot() = default;

    void RequestLoad() {
        // Asking again while a load runs or an advert waits does nothing; an idle or failed slot
        // starts afresh.
        if (state_ == State::Loading || state_ == State::Loaded) return;
        state_ = State::Loading;
        left_ = owner_.options_.loadSeconds;
        unitRequest_.reset();
        imageRequest_.reset();
        // These failures are immediate and logged, leaving the slot Failed, so a later call can
        // try again once the cause is gone.
        if (!owner_.started_) return Fail("the advertising service has not been started");
        if (unit_.empty()) return Fail("no unit identifier");
        // Test units skip the server even when one is set and load on the timer from the
        // campaign's own copies.
        if (!owner_.options_.serverUrl.empty() && !IsTest()) {
            unitRequest_ = owner_.services_.http->GetText(
                owner_.options_.serverUrl + "/units/" + PercentEncode(unit_) + ".json", 64 * 1024);
        }
    }

    void Advance(float seconds) {
        if (state_ != State::Loading) return;
        // With a request in flight the timer plays no part: the HTTP replies alone decide when the
        // load ends.
        if (unitRequest_ || imageRequest_) return AdvanceOverHttp();
        // With loadSeconds 0.5 and steps of 0.2, left_ goes 0.3, 0.1, -0.1 and the third step
        // loads. Even with 0 the load ends in Advance, never inside RequestLoad.
        if ((left_ -= seconds) > 0) return;
        if (owner_.options_.failLoads) return Fail("loads are set to fail");
        creative_ = owner_.NextCreative(kind_, IsTest());
        state_ = State::Loaded;
    }

    bool loaded() const { return state_ == State::Loaded; }
    /// Takes the loaded creative for showing; the slot is empty afterwards.
    HouseCreative TakeCreative() {
        state_ = State::Idle;
        // Leaves an empty creative behind, so the slot can load its next advert while this one is
        // still on screen.
        return std::exchange(creative_, {});
    }
    const HouseCreative& creative() const { return creative_; }
    const std::string& unit() const { return unit_; }
    void SetUnit(std::string unit) { unit_ = std::move(unit); }
    bool IsTest() const { return unit_ == kTestBanner || unit_ == kTestInterstitial || unit_ == kTestRewarded; }
    int kind() const { return kind_; }

    /// Puts the loaded advert up full screen; nothing happens when none is
    /// loaded or another full-screen advert is up.
    void ShowFullScreen() {
        if (!loaded() || owner_.fullScreen_) return;
        // Kept in showing, apart from creative_, because a new load may fill creative_ before this
        // advert is closed.
        showing = TakeCreative();
        owner_.fullScreen_ = this;
        owner_.fullScreenTime_ = 0;
        owner_.Refresh();
    }
    bool ShowingFullScreen() const { return owner_.fullScreen_ == this; }

    /// What the full-screen view shows while this slot's advert is up.
    HouseCreative showing;
    bool onScreen = false;

private:
    enum class State { Idle, Loading, Loaded, Failed };

    void Fail(const std::string& why) {
        // Dropping both requests means a failed slot holds no reply that a later load could
        // mistake for its own.
        state_ = State::Failed;
        unitRequest_.reset();
        imageRequest_.reset();
        owner_.services_.log.Write(std::string("house advert: ") + kKindNames[kind_] + " load for unit \"" +
                                   unit_.substr(0, 80) + "\" failed: " + why);
    }

    void AdvanceOverHttp() {
        // First stage: the unit's JSON names the picture. The second stage, below, waits for that
        // picture on later calls.
        if (unitRequest_) {
            if (!unitRequest_->IsDone()) return;
            // The move empties unitRequest_, and that is what sends the next call on to the image
            // stage.
            auto request = std::move(unitRequest_);
            if (!request->succeeded()) return Fail(request->error());
            std::string problem;
            // Text that does not parse becomes a null value, which the object check below turns
            // into a failed load.
            Json doc = ParseJson(request->body(), problem).value_or(Json());
            // A missing key or a value that is not a string reads as empty: harmless for the
            // texts, but a failure for the image.
            auto text = [&](const char* key) {
                return doc.is_object() && doc.contains(key) && doc[key].is_string() ? doc[key].get<std::string>()
                                                                                    : std::string();
            };
            const std::string image = text("image");
            if (!doc.is_object() || !IsHttpAddress(image))
                return Fail("the unit's creative must be a JSON object with an http(s) \"image\"");
            // The texts wait in pending_ until the picture is there, so creative_ never holds half
            // an advert.
            pending_ = {};
            pending_.headline = text("headline");
            pending_.detail = text("detail");
            imageRequest_ = owner_.services_.http->GetImage(image);
            return;
        }
        if (!imageRequest_->IsDone()) return;
        auto request = std::move(imageRequest_);
        if (!request->succeeded()) return Fail(request->error());
        pending_.image = request->image();
        creative_ = std::move(pending_);
        state_ = State::Loaded;
    }

    HouseAdverts& owner_;
    int kind_;
    std::string unit_;
    State state_ = State::Idle;
    float left_ = 0;
    HouseCreative creative_;
    HouseCreative pending_;
    std::shared_ptr<HttpRequest> unitRequest_;
    std::shared_ptr<HttpRequest> imageRequest_;
};

class HouseAdverts::Banner final : public BannerView, public Slot {
public:
    Banner(HouseAdverts& owner, std::string unit) : Slot(owner, kBanner, std::move(unit)), owner_(owner) {}
    void Load() override {
        if (!destroyed_) RequestLoad();
    }
    void Show() override {
        if (destroyed_) return;
        // Remembered even when nothing is loaded yet; the banner then appears by itself once its
        // load finishes, through the Refresh that ends Advance.
        wantShown_ = true;
        owner_.Refresh();
    }
    void Hide() override {
        wantShown_ = false;
        owner_.Refresh();
    }
    void Destroy() override {
        // Final: Load and Show do nothing from here on, and shown() stays false.
        destroyed_ = true;
        wantShown_ = false;
        owner_.Refresh();
    }
    bool loaded() const override { return Slot::loaded(); }
    bool shown() const override { return wantShown_ && loaded() && !destroyed_; }
    bool destroyed() const override { return destroyed_; }
    const std::string& unitId() const override { return unit(); }

private:
    // Slot has an owner_ too, but a private one, so Banner needs its own reference.
    HouseAdverts& owner_;
    bool wantShown_ = false;
    bool destroyed_ = false;
};

class HouseAdverts::Interstitial final : public InterstitialAd, public Slot {
public:
    Interstitial(HouseAdverts& owner, std::string unit) : Slot(owner, kInterstitial, std::move(unit)) {}
    void Load() override { RequestLoad(); }
    bool IsLoaded() const override { return loaded(); }
    void Show() override { ShowFullScreen(); }
    bool IsShowing() const override { return ShowingFullScreen(); }
    const std::string& unitId() const override { return unit(); }
};

class HouseAdverts::Video final : public RewardedVideo, public Slot {
public:
    explicit Video(HouseAdverts& owner) : Slot(owner, kRewarded, {}) {}
    void Load(const std::string& unitId) override {
        // A loaded video keeps the identifier it was loaded for, and RequestLoad then leaves it in
        // place.
        if (!loaded()) SetUnit(unitId);
        RequestLoad();
    }
    bool IsLoaded() const override { return loaded(); }
    void Show() override { ShowFullScreen(); }
    bool IsShowing() const override { return ShowingFullScreen(); }
    const std::string& unitId() const override { return unit(); }
};

// --- the service ----------------------------------------------------------------------------
HouseAdverts::HouseAdverts(Services& services, HouseAdvertsOptions options)
    : services_(services), options_(std::move(options)), overlay_(services) {
    while (!options_.serverUrl.empty() && options_.serverUrl.back() == '/') options_.serverUrl.pop_back();
    video_ = std::make_unique<Video>(*this);
    // Must come before Refresh, which writes to the elements made here without checking them.
    BuildOverlay();
    Refresh();
}

// Written here, where Video is a complete type, as deleting video_ requires.
HouseAdverts::~HouseAdverts() = default;

void HouseAdverts::Start(const std::string& appId) {
    // Only the first call counts; a later one does not replace appId_. Loads requested before it
    // fail.
    if (started_) return;
    started_ = true;
    appId_ = appId;
    if (appId.empty()) services_.log.Write("house adverts started without an application identifier");
}

std::shared_ptr<BannerView> HouseAdverts::CreateBanner(const std::string& unitId, AdSize, AdPosition) {
    // Every banner fills the bottom band; the size and place asked for are
    // the standard ones this service offers.
    auto banner = std::make_shared<Banner>(*this, unitId);
    // The list holds weak references and the caller owns the banner: once the caller lets go, it
    // drops out of Advance and Refresh, and its entry is cleared at the next creation.
    std::erase_if(banners_, [](const auto& w) { return w.expired(); });
    banners_.push_back(banner);
    return banner;
}

std::shared_ptr<InterstitialAd> HouseAdverts::CreateInterstitial(const std::string& unitId) {
    auto ad = std::make_shared<Interstitial>(*this, unitId);
    std::erase_if(interstitials_, [](const auto& w) { return w.expired(); });
    interstitials_.push_back(ad);
    return ad;
}

RewardedVideo& HouseAdverts::rewardedVideo() { return *video_; }

TestUnits HouseAdverts::testUnits() const { return {kTestBanner, kTestInterstitial, kTestRewarded}; }

bool HouseAdverts::CoversGame() const { return fullScreen_ != nullptr; }

float HouseAdverts::videoSecondsLeft() const {
    // Also 0 for an interstitial or when nothing is up. With a 15 second video at 12.4 seconds the
    // result is 2.6.
    if (fullScreen_ != video_.get()) return 0;
    return std::max(0.0f, options_.videoSeconds - fullScreenTime_);
}

HouseCreative HouseAdverts::NextCreative(int kind, bool test) {
    const HouseCampaign& campaign = options_.campaign;
    const auto& copies = kind == kBanner         ? campaign.banner
                         : kind == kInterstitial ? campaign.interstitial
                                                 : campaign.rewarded;
    HouseCreative out;
    out.art = ArtOf(kind);
    if (!copies.empty()) {
        // Each kind has its own counter and takes its copies in turn: with three copies the picks
        // are 0, 1, 2, 0. The empty check above also keeps the modulo from dividing by zero.
        const auto& c = copies[nextCreative_[kind]++ % copies.size()];
        out.headline = c.headline;
        out.detail = c.detail;
    }
    out.test = test;
    return out;
}

const Picture& HouseAdverts::ArtOf(int kind) const {
    const HouseCampaign& campaign = options_.campaign;
    return kind == kBanner         ? campaign.bannerArt
           : kind == kInterstitial ? campaign.interstitialArt
                                   : campaign.rewardedArt;
}

void HouseAdverts::Advance(float seconds) {
    // Taken before the loads move on, so an advert's time grows only in steps that began with it
    // on screen.
    const bool covering = fullScreen_ != nullptr;
    for (auto& w : banners_)
        if (auto b = w.lock()) b->Advance(seconds);
    for (auto& w : interstitials_)
        if (auto i = w.lock()) i->Advance(seconds);
    video_->Advance(seconds);

    if (covering) {
        fullScreenTime_ += seconds;
        Refresh();  // the close control may have appeared
        ui_.Handle(overlay_);
        // Handle may already have closed the advert through a button, hence the second look at
        // fullScreen_. The back key works only while the close control is visible.
        if (fullScreen_ && services_.input.backPressed && close_->activeSelf()) Close();
    }
    // Shows what changed in this step, such as a banner whose load has just finished.
    Refresh();
}

void HouseAdverts::Close() {
    if (!fullScreen_) return;
    // A rewarded video cannot be left before its time is up, whichever control asked for it.
    if (fullScreen_ == video_.get() && videoSecondsLeft() > 0) return;
    // Clears the creative while the slot is still reachable through fullScreen_, which also lets
    // go of its downloaded picture.
    fullScreen_->showing = {};
    fullScreen_ = nullptr;
    Refresh();
}

// --- the overlay --------------------------------------------------------------------------------
namespace {

/// The "Ad" badge: dark letters on a gold plate with a dark rim.
void AdBadge(Scene& s, SceneObject& parent, const std::string& name, Rect r, float fontSize) {
    using namespace build;
    auto& rim = Image(s, parent, name, r, "", {0.24f, 0.1f, 0.3f, 0.9f});
    Image(s, rim.object(), name + "Plate", {r.x + 2, r.y + 2, r.w - 4, r.h - 4}, "", {1.0f, 0.84f, 0.3f, 1});
    Text(s, rim.object(), name + "Text", r, "Ad", fontSize, {0.24f, 0.1f, 0.3f, 1});
}

}  // namespace

void HouseAdverts::BuildOverlay() {
    using namespace build;
    Scene& s = overlay_;
    auto& canvas = CanvasRoot(s, "AdvertCanvas", 100);

    const Rect band{40, kReferenceFrame.height - kBannerBandHeight, 400, kBannerBandHeight};
    // Art and image fill the same band: the first is the campaign's picture, the second a
    // downloaded texture. Refresh enables exactly one of them.
    bannerView_ = &Element(s, canvas, "AdBanner", band);
    bannerArt_ = &Image(s, *bannerView_, "AdBannerArt", band, ArtOf(kBanner).name);
    bannerImage_ = &Element(s, *bannerView_, "AdBannerImage", band).AddComponent<TextureElement>();
    bannerHeadline_ =
        &Text(s, *bannerView_, "AdBannerText", {band.x + 60, band.y + 4, band.w - 68, band.h - 4}, "", 19);
    bannerHeadline_->outline = 2;
    // Every advert says it is one: a gold "Ad" badge in its corner.
    AdBadge(s, *bannerView_, "AdBannerBadge", {band.x + band.w - 40, band.y + 4, 36, 22}, 16);
    auto& bannerTest = Text(s, *bannerView_, "AdBannerTest", {band.x + band.w - 150, band.y + 1, 106, 18},
                            "Test advert", 16, kTestMark, TextAlign::Right);
    bannerTest.outline = 1.5f;
    bannerTest_ = &bannerTest.object();

    screenView_ = &Element(s, canvas, "AdScreen", kReferenceFrame.rect());
    auto& back = Image(s, *screenView_, "AdScreenBack", kReferenceFrame.rect(), "", Color::Black());
    // Keeps pointer presses on the advert from reaching what lies behind it.
    back.blocksPointer = true;
    back.object().AddComponent<FillsScreen>();
    screenArt_ = &Image(s, *screenView_, "AdScreenArt", kReferenceFrame.rect(), ArtOf(kInterstitial).name);
    screenImage_ = &Element(s, *screenView_, "AdScreenImage", kReferenceFrame.rect()).AddComponent<TextureElement>();
    screenImage_->preserveAspect = true;

    BuildShowcase();
    videoParts_ = &Element(s, *screenView_, "AdVideo", kReferenceFrame.rect());
    const auto& dancers = options_.campaign.videoDancers;
    // At most four fit: they start at x 60, 156, 252 and 348, and the last ends at 420, level with
    // the right end of the progress bar.
    for (std::size_t i = 0; i < std::min<std::size_t>(dancers.size(), 4); ++i)
        dancers_.push_back(
            &Image(s, *videoParts_, "AdDancer", {60.0f + i * 96, 250, 72, 72}, dancers[i].name).object());
    Image(s, *videoParts_, "AdProgressBack", {60, 736, 360, 14}, "", Color::Black(0.5f));
    progress_ = &Image(s, *videoParts_, "AdProgress", {60, 736, 360, 14}, "", kGold);
    // Refresh sets only fillAmount, from 0 to 1, and the bar's rectangle stays the same.
    progress_->fillMethod = FillMethod::Horizontal;
    countdown_ = &Text(s, *videoParts_, "AdCountdown", {60, 684, 360, 44}, "", 26);
    countdown_->outline = 2;

    screenHeadline_ = &Text(s, *screenView_, "AdHeadline", {24, 452, 432, 96}, "", 36, kGold);
    screenHeadline_->outline = 3;
    screenDetail_ = &Text(s, *screenView_, "AdDetail", {36, 552, 408, 110}, "", 23);
    screenDetail_->outline = 2;
    AdBadge(s, *screenView_, "AdScreenBadge", {14, 22, 52, 30}, 22);
    auto& screenTest =
        Text(s, *screenView_, "AdScreenTest", {76, 18, 220, 34}, "Test advert", 24, kTestMark, TextAlign::Left);
    screenTest.outline = 2;
    screenTest_ = &screenTest.object();
    auto& close = ImageButton(s, *screenView_, "AdClose", {408, 12, 60, 60}, "btn_close");
    // The handler captures this, which is sound because the overlay belongs to this object.
    close.AddPressHandler([this] { Close(); });
    close_ = &close.object();
}

void HouseAdverts::BuildShowcase() {
    using namespace build;
    Scene& s = overlay_;
    const HouseCampaign& c = options_.campaign;
    showcase_ = &Element(s, *screenView_, "AdShowcase", kReferenceFrame.rect());
    // Logo, title, pictures and action button are each left out when the campaign has none, so the
    // others keep their places.
    if (!c.logo.name.empty()) Image(s, *showcase_, "AdLogo", {50, 70, 380, 140}, c.logo.name);
    if (!c.title.empty()) Text(s, *showcase_, "AdTitle", {113, 114, 254, 57}, c.title, 40).outline = 3;
    const std::size_t shown = std::min<std::size_t>(c.showcase.size(), 6);
    if (shown > 0) {
        // Five pictures give two rows, with the plate at 222 and 220 high; two pictures give one
        // row, at 280 and 120 high.
        const int rows = shown > 3 ? 2 : 1;
        const float top = rows == 2 ? 222 : 280;
        Image(s, *showcase_, "AdPlate", {64, top, 352, rows * 100.0f + 20}, "board_backdrop");
        for (std::size_t i = 0; i < shown; ++i) {
            // Three columns 104 apart and rows 100 apart: with two rows, picture index 4 is in
            // column 1 of row 1, at x 198 and y 336.
            const float x = 94 + static_cast<float>(i % 3) * 104, y = top + 14 + static_cast<float>(i / 3) * 100;
            Image(s, *showcase_, "AdPicture", {x, y, 88, 88}, c.showcase[i].name);
        }
    }
    // The action button only closes the advert, just as the close control does.
    if (!c.action.empty())
        ImageButton(s, *showcase_, "AdAction", {100, 672, 280, 84}, c.actionArt.name, c.action, 30)
            .AddPressHandler([this] { Close(); });
}

void HouseAdverts::Refresh() {
    // The banner: the last one created that is shown.
    Banner* banner = nullptr;
    // There is no early exit, so a later banner in creation order replaces an earlier one. The
    // plain pointer outlives the lock here because the banner's owner still holds it.
    for (auto& w : banners_)
        if (auto b = w.lock(); b && b->shown()) banner = b.get();
    // A full-screen advert hides the banner without touching its wish to be shown, so it returns
    // after Close.
    bannerView_->SetActive(banner != nullptr && fullScreen_ == nullptr);
    if (banner) {
        const HouseCreative& c = banner->creative();
        bannerArt_->enabled = !c.image;
        bannerImage_->enabled = c.image != nullptr;
        // The texture is set only when it differs, since this runs at least once in every Advance.
        if (bannerImage_->texture() != c.image) bannerImage_->SetTexture(c.image);
        bannerHeadline_->text = c.image ? "" : c.headline;
        bannerTest_->SetActive(c.test);
    }

    screenView_->SetActive(fullScreen_ != nullptr);
    // What follows reads the advert that is up; the hidden view simply keeps its old contents
    // until the next one.
    if (!fullScreen_) return;
    const HouseCreative& c = fullScreen_->showing;
    const bool video = fullScreen_ == video_.get();
    screenArt_->enabled = !c.image;
    screenArt_->picture = c.art;
    screenImage_->enabled = c.image != nullptr;
    if (screenImage_->texture() != c.image) screenImage_->SetTexture(c.image);
    screenHeadline_->text = WrapText(c.headline, *screenHeadline_, 2);
    screenDetail_->text = WrapText(c.detail, *screenDetail_, 3);
    screenTest_->SetActive(c.test);
    videoParts_->SetActive(video);
    // The showcase belongs to interstitials with campaign art; a downloaded picture takes its
    // place.
    showcase_->SetActive(!video && !c.image);
    const float left = videoSecondsLeft();
    // An interstitial can be closed at once, a video only when no time is left.
    close_->SetActive(!video || left <= 0);
    if (video) {
        // A video of length 0 counts as fully played, which avoids a division by zero.
        const float played = options_.videoSeconds > 0 ? fullScreenTime_ / options_.videoSeconds : 1;
        // Time keeps running after the end until the player closes the advert, so the fill is
        // capped at 1.
        progress_->fillAmount = std::min(1.0f, played);
        // Rounded up, so 2.3 seconds shows 3 and 0.4 shows 1; the number never reads 0 while the
        // close control is still hidden.
        countdown_->text =
            left > 0 ? "Reward in " + std::to_string(static_cast<int>(std::ceil(left))) : "Thanks for watching!";
        for (std::size_t i = 0; i < dancers_.size(); ++i) {
            // The candies hop in turn, a quarter beat apart.
            const float phase = fullScreenTime_ * 5.0f - static_cast<float>(i) * 1.2f;
            const float hop = std::fabs(std::sin(phase)) * 60;
            // 286 is the middle of the row built at y 250 with a height of 72. The resting value
            // is 114, and a full hop of 60 takes it to 174.
            dancers_[i]->localPosition.y = 400 - 286 + hop;
            // Twice the phase ties the shape to the hop: at rest the cosine is 1, giving width
            // 1.12 and height 0.88, and at the top it is -1, giving 0.88 and 1.12.
            const float squash = 1 + 0.12f * std::cos(phase * 2);
            dancers_[i]->localScale = {squash, 2 - squash, 1};
        }
    }
}

}  // namespace platform
