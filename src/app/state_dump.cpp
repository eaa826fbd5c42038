// The state dump: shared values, store, objects, sounds and log as JSON.
#include "app/state_dump.h"

#include "ads/admanager2.h"
#include "board/game_controll.h"
#include "board/keo.h"
#include "board/move_hint.h"
#include "engine/audio_source.h"
#include "engine/drawing.h"
#include "engine/ui.h"
#include "platform/adverts.h"
#include "platform/files.h"
#include "platform/kv_store.h"
#include "platform/leaderboard.h"
#include "platform/online_store.h"
#include "platform/url_opener.h"
#include "share/screen_shot.h"
#include "state/game_data.h"
#include "state/level_def.h"
#include "state/online_board.h"

namespace app {

namespace {

using platform::Json;

// A vector (1, 2, 3) becomes an array of three numbers in that order. BoardDump builds its arrays
// by hand instead, because it leaves z out.
Json Vec(platform::Vec3 v) { return Json::array({v.x, v.y, v.z}); }

// Reads static members of GameData, so it needs neither scene nor engine and gives the same keys
// on every screen. A pointer that is not set is written as null rather than left out. MissionType
// knows two words: any value other than SCORE is written as COLLECTION.
Json GameDataDump() {
    // Stays null while the list does not exist; a list that exists but holds nothing becomes []
    // below, so a reader can tell the two apart.
    Json collections = nullptr;
    if (GameData::KeoCollection) {
        collections = Json::array();
        for (auto& c : *GameData::KeoCollection)
            collections.push_back({{"KeoCollection", std::string(KindName(c.KeoCollection))}, {"Count", c.Count}});
    }
    auto* target = GameData::TargetCombo.get();
    // The braces become a JSON object only because each entry is a pair whose first half is a
    // string. One entry with a different shape would turn the whole list into an array.
    return {
        {"TestGame", GameData::TestGame},
        {"FirstStart", GameData::FirstStart},
        {"Gold", GameData::Gold},
        {"NextLevel", GameData::NextLevel},
        {"Mute", GameData::Mute},
        {"TimePlay", GameData::TimePlay},
        {"TimePlus", GameData::TimePlus},
        {"X2", GameData::X2},
        {"Level", GameData::Level},
        {"MissionType", GameData::MissionType == GameData::SCORE ? "SCORE" : "COLLECTION"},
        {"TargetScore", GameData::TargetScore},
        {"KeoCollection", collections},
        {"NumKeo1", GameData::NumKeo1},
        {"NumKeo2", GameData::NumKeo2},
        {"Keo1", GameData::Keo1.name},
        {"Keo2", GameData::Keo2.name},
        {"TypePlay", GameData::TypePlay},
        {"MaxRow", GameData::MaxRow},
        {"IMGKEO", GameData::IMGKEO ? Json(GameData::IMGKEO->name()) : Json(nullptr)},
        {"TargetCombo", target ? Json(target->name) : Json(nullptr)},
        {"Score", GameData::Score},
        {"BaseScore", GameData::BaseScore},
        {"Name", GameData::Name},
        {"vecReset", Vec(GameData::vecReset)},
        {"KeoScale", Vec(GameData::KeoScale)},
        {"ScreenShot", GameData::ScreenShot ? Json::array({GameData::ScreenShot->width, GameData::ScreenShot->height})
                                            : Json(nullptr)},
    };
}

// Serves both the game's scene and the adverts' overlay. The result is an array in the order of
// AllObjects, not an object keyed by name, so two objects with the same name both appear.
Json ObjectsDump(platform::Scene& scene) {
    Json out = Json::array();
    for (platform::SceneObject* o : scene.AllObjects()) {
        // Leaves out an object that is switched off itself or sits under a parent that is; this is
        // why the entries carry no flag for being active.
        if (!o->activeInHierarchy()) continue;
        Json entry = {{"name", o->name}};
        // Text and button are looked up independently: an object with both gets both sets of keys,
        // one with neither has just its name.
        if (auto* t = o->GetComponent<platform::TextElement>()) {
            entry["text"] = t->text;
            entry["font_size"] = t->fontSize;
        }
        if (auto* b = o->GetComponent<platform::Button>()) {
            platform::Rect r = b->ScreenRect();
            entry["enabled"] = b->interactable;
            // Inactive objects were skipped above, so false here means the button is active but
            // out of view. It says nothing about "enabled": a button can be visible and still not
            // take a press. The rect is written in either case.
            entry["visible"] = platform::InView(*o);
            entry["rect"] = Json::array({r.x, r.y, r.w, r.h});
        }
        out.push_back(std::move(entry));
    }
    return out;
}

// Inactive objects are included here, unlike in ObjectsDump. Entries are keyed by clip name, so
// when two sources hold the same clip there is one entry, with the values of the source visited
// last.
Json SoundsDump(platform::Scene& scene) {
    Json out = Json::object();
    for (platform::SceneObject* o : scene.AllObjects()) {
        // Goes through the components one by one because an object may carry several audio
        // sources, and GetComponent would give just one of them.
        for (auto& c : o->components()) {
            auto* s = dynamic_cast<platform::AudioSource*>(c.get());
            // The clip's name is the key, so a source without a clip has nothing to be filed
            // under.
            if (!s || s->clip.empty()) continue;
            out[s->clip.name] = {{"playing", s->isPlaying()}, {"looping", s->loop}, {"muted", s->mute()}};
        }
    }
    return out;
}

/// The screen's capture button and panel; null on a screen without one.
Json ScreenShotDump(platform::Scene& scene) {
    // The first object with a ScreenShot component answers for the screen; the search ends there.
    for (platform::SceneObject* o : scene.AllObjects()) {
        auto* shot = o->GetComponent<ScreenShot>();
        if (!shot) continue;
        // A missing object counts as not shown, so a panel or button that was never connected
        // gives false instead of a null dereference.
        auto shown = [](const platform::SceneObject* p) { return p != nullptr && p->activeInHierarchy(); };
        const auto& capture = GameData::ScreenShot;
        // "buttons_shown" needs the share and the cancel button together: with one of them hidden
        // it is false. The capture comes from GameData, not from the component, so its size can be
        // given while the panel is closed.
        return {
            {"panel_shown", shown(shot->panelScreenshot)},
            {"buttons_shown", shown(shot->facebookShare ? &shot->facebookShare->object() : nullptr) &&
                                  shown(shot->cancel ? &shot->cancel->object() : nullptr)},
            {"capture_size", capture ? Json::array({capture->width, capture->height}) : Json(nullptr)},
        };
    }
    return nullptr;
}

Json LeaderboardDump(const platform::Leaderboard& board) {
    // Null means no score was reported, which keeps that case apart from a reported score of 0.
    const auto last = board.LastReportedScore();
    return {
        {"signed_in", board.IsAuthenticated()},
        {"player", board.PlayerName()},
        {"last_reported_score", last ? Json(*last) : Json(nullptr)},
    };
}

/// The global leaderboard's client, without its token (a secret); null when
/// the game has no leaderboard server.
Json OnlineDump(const platform::OnlineStore& store) {
    const OnlineBoard* online = OnlineBoard::instance;
    if (!online) return nullptr;
    // Indexed by the numeric value of the placement's state, so value 2 gives "queued". The words
    // must keep the order of that enum, and a state added there needs its word at the same
    // position here, or the lookup gives a wrong word or reads past the end.
    static constexpr const char* kPlacement[] = {"none", "waiting", "queued", "placed", "refused"};
    // Indexed in the same way by the global view's state: value 1 gives "loading".
    static constexpr const char* kView[] = {"idle", "loading", "loaded", "failed"};
    const OnlineBoard::Placement& p = online->placement();
    const OnlineBoard::GlobalView& view = online->global();
    Json queue = Json::array();
    // The queue is read from the store service, while everything else in this section comes from
    // OnlineBoard.
    for (const auto& q : store.Queue())
        queue.push_back({{"ticket", q.ticket},
                         {"level", q.level},
                         {"claimed_score", q.claimedScore},
                         {"attempts", q.attempts},
                         {"next_attempt_at", q.nextAttemptAt}});
    Json top = Json::array();
    for (const auto& e : view.top) top.push_back({{"rank", e.rank}, {"nickname", e.nickname}, {"score", e.score}});
    return {
        {"server", online->serverUrl},
        {"registered", online->registered()},
        {"player_id", online->playerId()},
        {"nickname", online->nickname()},
        {"queue", queue},
        {"placement",
         {{"state", kPlacement[static_cast<int>(p.state)]}, {"level", p.level}, {"rank", p.rank}, {"size", p.size}}},
        {"global",
         {{"state", kView[static_cast<int>(view.state)]},
          {"size", view.size},
          {"top", top},
          {"me_rank", view.me ? Json(view.me->rank) : Json(nullptr)}}},
    };
}

}  // namespace

// Finds the board's controller, writes its grid cell by cell, then adds the hint and the
// controller's own values. It reads the scene and changes nothing, so it can be called apart from
// StateDump.
Json BoardDump(platform::Scene& scene) {
    GameControll* board = nullptr;
    // The assignment inside the condition is intended: each turn overwrites `board`, so after a
    // search without a match it is null and the test below holds.
    for (platform::SceneObject* o : scene.AllObjects())
        if ((board = o->GetComponent<GameControll>())) break;
    if (!board) return nullptr;
    const platform::Camera* camera = scene.mainCamera();
    // Turns a world position into screen coordinates, or null when the scene has no main camera;
    // the rest of the cell is still written then.
    auto pixel = [camera](platform::Vec3 world) {
        if (!camera) return Json(nullptr);
        platform::Vec2 p = camera->WorldToScreen(world);
        return Json::array({p.x, p.y});
    };
    // cells[r][c] in the output is board->cell(r, c). Each row has columns() entries, since an
    // empty cell is written as null instead of being skipped; skipping it would shift the candies
    // after it.
    Json cells = Json::array();
    for (int r = 0; r < board->rows(); ++r) {
        Json row = Json::array();
        for (int c = 0; c < board->columns(); ++c) {
            platform::SceneObject* candy = board->cell(r, c);
            Keo* keo = candy ? candy->GetComponent<Keo>() : nullptr;
            // Covers two cases: no object in the cell, and an object without a Keo component.
            if (!keo) {
                row.push_back(nullptr);
                continue;
            }
            platform::Vec3 world = candy->position();
            // Where the cell's candy belongs, next to where it is now. A difference between
            // "world" and "rest" shows a candy that is away from its place, for instance in the
            // middle of a move.
            platform::Vec3 rest = board->RestingPosition(r, c);
            row.push_back({
                {"type", keo->type},
                {"name", candy->name},
                {"collection", std::string(KindName(keo->NameCollection))},
                {"world", Json::array({world.x, world.y})},
                {"rest", Json::array({rest.x, rest.y})},
                {"screen", pixel(world)},
            });
        }
        cells.push_back(std::move(row));
    }
    // The move hint's wiggling group as [row, column] pairs; empty when none shows.
    Json hint = Json::array();
    if (const auto* moveHint = board->object().GetComponent<MoveHint>())
        for (board::rules::Cell c : moveHint->cells()) hint.push_back(Json::array({c.row, c.column}));
    return {
        {"timeplay", board->timeplayValue()},
        {"Score", GameControll::pendingScore()},
        {"click", board->clickValue()},
        {"isGameOver", GameControll::isGameOver},
        {"isPause", GameControll::isPause},
        {"cells", std::move(cells)},
        {"hint", std::move(hint)},
    };
}

// Writes what the services know first and the advert manager's state after it, because the manager
// may not exist.
Json AdsDump(platform::Services& s) {
    Json out = Json::object();
    out["service"] = {
        {"started", s.adverts->started()}, {"app_id", s.adverts->appId()}, {"covers_game", s.adverts->CoversGame()}};
    out["opened"] = s.urls->opened();  // in every run, so the dump has one shape
    Admanager2* m = Admanager2::instance;
    // Without a manager the object ends with "service" and "opened", so a reader must expect the
    // keys below to be absent.
    if (!m) return out;
    // Null stands for a value that is not set, which differs from a text that is set but empty.
    auto text = [](const std::optional<std::string>& t) { return t ? Json(*t) : Json(nullptr); };
    out["setup_done"] = m->setupDone;
    out["record_read"] = m->recordRead;
    out["ids"] = {{"AppID", m->AppID},
                  {"BannerAdID", m->BannerAdID},
                  {"InterstitialAdID", m->InterstitialAdID},
                  {"RewardVideoAdID", m->RewardVideoAdID}};
    // Both branches are spelled as Json because the conditional operator needs one common type.
    // Null means that no banner object exists; a destroyed one that is still held is written with
    // its flags.
    out["banner"] = m->myBannerView ? Json{{"unit", m->myBannerView->unitId()},
                                           {"loaded", m->myBannerView->loaded()},
                                           {"shown", m->myBannerView->shown()},
                                           {"destroyed", m->myBannerView->destroyed()}}
                                    : Json(nullptr);
    out["interstitial"] = m->myInterstitialAd ? Json{{"unit", m->myInterstitialAd->unitId()},
                                                     {"loaded", m->myInterstitialAd->IsLoaded()},
                                                     {"showing", m->myInterstitialAd->IsShowing()}}
                                              : Json(nullptr);
    out["video"] = m->myRewardVideo ? Json{{"unit", m->myRewardVideo->unitId()},
                                           {"loaded", m->myRewardVideo->IsLoaded()},
                                           {"showing", m->myRewardVideo->IsShowing()}}
                                    : Json(nullptr);
    out["show_requests"] = {
        {"banner", m->bannerRequests}, {"interstitial", m->interstitialRequests}, {"rewarded", m->rewardedRequests}};
    out["load_requests"] = {
        {"banner", m->bannerLoads}, {"interstitial", m->interstitialLoads}, {"rewarded", m->rewardedLoads}};
    // A texture wins over a named picture: with both present the value is "downloaded". It stays
    // null when there is no image element or the element has neither.
    Json image = nullptr;
    if (m->ImagePopUp) {
        if (m->ImagePopUp->texture())
            image = "downloaded";
        else if (!m->ImagePopUp->picture().empty())
            image = m->ImagePopUp->picture().name;
    }
    out["popup"] = {{"shown", m->popUpShown()},
                    {"title", m->TitlePopUp ? Json(m->TitlePopUp->text) : Json(nullptr)},
                    {"description", m->DescpPopUp ? Json(m->DescpPopUp->text) : Json(nullptr)},
                    {"button", m->BtnTxt ? Json(m->BtnTxt->text) : Json(nullptr)},
                    {"image", image},
                    {"CurrentBtnNumber", m->CurrentBtnNumber}};
    out["record"] = {{"myGameCurrenVersion", text(m->myGameCurrenVersion)},
                     {"myDoesShowPop", text(m->myDoesShowPop)},
                     {"NewGameURL", text(m->NewGameURL)},
                     {"myOtherURL", text(m->myOtherURL)},
                     {"myMaxForRandom", m->myMaxForRandom},
                     {"myMinForRandom", m->myMinForRandom},
                     {"myLimitNumber", m->myLimitNumber}};
    return out;
}

// Gathers the sections in one call, so they describe the same moment of the run. The store,
// leaderboard, online, adverts and urls services are dereferenced without a test and must all be
// in place before this is called.
Json StateDump(platform::Engine& engine) {
    auto& s = engine.services();
    // Starts as an object so that an empty store is written as {}; a default Json would be null.
    Json store = Json::object();
    for (auto& [k, v] : s.store->All()) store[k] = v;
    // "objects" covers the game's scene, and "advert_objects" the adverts' separate overlay, which
    // is [] when there is none.
    return {
        {"frame", s.time.frameCount()},
        {"scene", s.screens.current()},
        {"game_data", GameDataDump()},
        {"board", BoardDump(engine.scene())},
        {"store", store},
        {"objects", ObjectsDump(engine.scene())},
        {"sounds", SoundsDump(engine.scene())},
        {"screenshot", ScreenShotDump(engine.scene())},
        {"leaderboard", LeaderboardDump(*s.leaderboard)},
        {"online", OnlineDump(*s.online)},
        {"ads", AdsDump(s)},
        {"advert_objects", s.adverts->overlay() ? ObjectsDump(*s.adverts->overlay()) : Json::array()},
        {"toast", s.toasts.current()},
        {"log", s.log.Lines()},
        {"log_dropped", s.log.dropped()},
    };
}

bool WriteStateDump(platform::Engine& engine, const std::string& path, std::string& error) {
    // Texts the game holds may come from outside (a level record, settings);
    // bytes that are not UTF-8 are written as U+FFFD instead of failing the dump.
    return platform::WriteFileReplacing(
        path, StateDump(engine).dump(2, ' ', false, platform::Json::error_handler_t::replace) + '\n', error);
}

}  // namespace app
