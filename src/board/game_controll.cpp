// The board controller: build, taps and removal, refill and reset, clock,
// score ticker and mission displays.
#include "board/game_controll.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "ads/admanager2.h"
#include "board/board_templates.h"
#include "board/keo.h"
#include "engine/drawing.h"
#include "engine/services.h"
#include "engine/ui.h"
#include "sound/sound_controller.h"
#include "state/game_data.h"
#include "state/prefs_controll.h"

namespace {

using platform::SceneObject;

/// Sets `text` to `prefix` followed by `value` in decimal, reusing its storage.
void SetNumberText(std::string& text, std::string_view prefix, std::int32_t value) {
    char digits[16];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    const std::string_view number(digits, static_cast<std::size_t>(end - digits));
    // Every frame writes the score and the clock; most frames they stand.
    if (text.size() == prefix.size() + number.size() && text.starts_with(prefix) && text.ends_with(number)) return;
    text.assign(prefix);
    text.append(number);
}

Keo* KeoOf(SceneObject* object) { return object ? object->GetComponent<Keo>() : nullptr; }

void Show(SceneObject* object, bool shown) {
    if (object) object->SetActive(shown);
}

/// The first text element on the object or among its child parts, hidden ones included.
platform::TextElement* FirstText(SceneObject* object) {
    return object ? object->GetComponentInChildren<platform::TextElement>(true) : nullptr;
}

}  // namespace

// --- grid -------------------------------------------------------------------------------
void GameControll::Grid::Reset(int rowCount, int columnCount) {
    rows = std::max(rowCount, 0);
    columns = std::max(columnCount, 0);
    cells.assign(static_cast<std::size_t>(rows * columns), platform::ObjectRef{});
}

SceneObject* GameControll::cell(int row, int column) const {
    if (row < 0 || row >= Keos.rows || column < 0 || column >= Keos.columns) return nullptr;
    return Keos.at(row, column).get();
}

platform::Vec2 GameControll::StandardCandySize() {
    return {kCandyPickSize * GameData::KeoScale.x, kCandyPickSize * GameData::KeoScale.y};
}

platform::Vec3 GameControll::RestingPosition(int row, int column) const {
    platform::Vec2 size = StandardCandySize();
    if (Keo* keo = KeoOf(cell(row, column)); keo && keo->pickShape()) size = keo->PickSize();
    return board::rules::RestingPosition(geometry(), size, row, column);
}

std::optional<board::rules::KindGrid> GameControll::SettledKinds() const {
    if (Keos.rows == 0) return std::nullopt;
    board::rules::KindGrid kinds(Keos.rows, Keos.columns);
    // From the top: candies still falling are up there, so a board in motion
    // is told after a few cells.
    for (int r = Keos.rows - 1; r >= 0; --r) {
        for (int c = 0; c < Keos.columns; ++c) {
            SceneObject* candy = Keos.at(r, c).get();
            Keo* keo = KeoOf(candy);
            if (!keo || keo->big || keo->isCombo || keo->reset) return std::nullopt;
            const platform::Vec3 rest = board::rules::RestingPosition(geometry(), keo->PickSize(), r, c);
            const platform::Vec3 at = candy->position();
            // The exact comparison matches Keo::Update, which keeps moving a candy until it equals
            // the same resting position; a tolerance would accept a board still in motion.
            if (at.x != rest.x || at.y != rest.y) return std::nullopt;
            const auto kind = std::find(kCandyKinds.begin(), kCandyKinds.end(), keo->type);
            kinds.at(r, c) = static_cast<int>(kind - kCandyKinds.begin());
        }
    }
    return kinds;
}

// --- creation and build -------------------------------------------------------------
void GameControll::OnCreate() {
    // These flags and the pending Score are static and outlive a controller, so each new one
    // clears them; otherwise it could start ended, paused or with old points.
    isPause = false;
    isGameOver = false;
    timeplay = GameData::TimePlay;
    Spacing = board::rules::kBoardGeometry.spacing;
    Row = 9;
    Column = 7;
    speedCandyFall = 9;
    startPointX = board::rules::kBoardGeometry.startX;
    startPointY = board::rules::kBoardGeometry.startY;
    time_Score_plus = 0.05f;
    Score = 0;
    // AddTo has not yet set the screen references at this point. loadMission waits 0.1 s before it
    // touches them, which is why it can be started here.
    StartRoutine(loadMission());
    click = true;
}

GameControll& GameControll::AddTo(SceneObject& host, const References& references) {
    auto& board = host.AddComponent<GameControll>();
    board.Target = references.Target;
    board.Keo1 = references.Keo1;
    board.Keo2 = references.Keo2;
    board.txtTimer = references.txtTimer;
    board.txtScore = references.txtScore;
    board.PanelGameOver = references.PanelGameOver;
    board.PanelPause = references.PanelPause;
    board.PauseControl = references.PauseControl;
    return board;
}

void GameControll::Start() { BuildBoard(); }

SceneObject* GameControll::SetUpKeo(int r, int c) {
    const platform::Template* bean = GameData::getBean();
    if (!bean) return nullptr;  // getBean has logged that there is no candy template
    SceneObject& copy = scene().Instantiate(*bean, {0, 0, 0});
    Keo& keo = copy.AddComponent<Keo>();
    keo.Row = r;
    keo.Column = c;
    keo.type = keo.drawer() ? keo.drawer()->picture.name : std::string();
    copy.name = "dau " + std::to_string(r) + "_" + std::to_string(c);
    // The scale must be set before the caller places the candy, because the spawn rules take
    // PickSize, which is measured at the current scale.
    copy.localScale = GameData::KeoScale;
    keo.NameCollection = GameData::getKeoCollection(GameData::Name);
    copy.tag = "keo";
    return &copy;
}

// Replaces the references without destroying the candies behind them, so restart and resetList
// destroy those first. listKeos is cleared too because it holds plain pointers, which do not turn
// null.
void GameControll::FillBoard(SpawnPosition spawn) {
    listKeos.clear();
    Keos.Reset(GameData::MaxRow, Column);
    const int rows = std::min(Row, Keos.rows);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < Column; ++c) {
            SceneObject* candy = SetUpKeo(r, c);
            if (!candy) return;  // no candy template: getBean has logged it
            Keos.at(r, c) = candy;
            candy->SetPosition(spawn(geometry(), KeoOf(candy)->PickSize(), r, c));
        }
    }
}

void GameControll::BuildBoard() {
    if (GameData::MaxRow < Row)
        services().log.Write("GameData.MaxRow is " + std::to_string(GameData::MaxRow) + ", fewer than the board's " +
                             std::to_string(Row) + " rows; only " + std::to_string(std::max(GameData::MaxRow, 0)) +
                             " are filled");
    FillBoard(board::rules::BuildSpawnPosition);
    // The candies have just been placed, so this is the build spawn position of cell (3, 3), not
    // its resting position. A grid without that cell leaves vecReset as it was.
    if (SceneObject* gathering = cell(3, 3)) GameData::vecReset = gathering->position();
    StartRoutine(setOldTime());
}

SceneObject* GameControll::newKeo(int row, int column) {
    SceneObject* candy = SetUpKeo(row, column);
    if (candy) candy->SetPosition(board::rules::RefillSpawnPosition(geometry(), KeoOf(candy)->PickSize(), row, column));
    return candy;
}

// Destroying comes first because BuildBoard overwrites the references that find the old candies.
// Candies already being removed have left the grid and finish on their own.
void GameControll::restart() {
    for (auto& ref : Keos.cells)
        if (SceneObject* candy = ref.get()) scene().Destroy(candy);
    BuildBoard();
}

// --- frame step -------------------------------------------------------------------------
void GameControll::Update() {
    if (txtScore) SetNumberText(txtScore->text, "Score ", GameData::Score);

    // Score ticker: 10 points at a time, the countdown starting after each tick.
    if (Score >= 1) {
        if (time_Score_plus > 0) {
            time_Score_plus -= services().time.deltaTime();
        } else {
            time_Score_plus = 0.05f;
            Score -= 10;
            GameData::Score += 10;
        }
    }

    if (isGameOver) {
        ShowMatchEnd();
        return;
    }
    // The player looked away (another app, a minimised window): the match
    // waits for them behind the pause panel, even under a covering panel.
    if (services().input.hidden) isPause = true;
    if (isPause) {
        Show(PanelPause, true);
        Show(PauseControl, false);
        pausePressed_ = false;
        return;
    }
    // A panel over the board (a screenshot, the help card) holds the match as
    // a pause does: no clock steps, no taps; it gives them back when it closes.
    if (platform::Covered(scene())) {
        pausePressed_ = false;
        return;
    }

    Show(PauseControl, true);
    StartRoutine(UpDateTimePlay());
    const platform::Input& input = services().input;
    if (input.backPressed || pausePressed_) isPause = !isPause;
    pausePressed_ = false;
    // A press that a button took (resume, pressed down and up within this
    // frame) is not also a tap on the candy under it.
    if (input.pointerDown && !input.pointerOnElement && click) HandleTap();
}

void GameControll::ChooseEndOfMatchAdvert() {
    if (!Admanager2::instance) services().log.Write("no advertising manager: the end-of-match advert is not shown");
    // The stored count makes a cycle of three match ends: at 0 and 1 it rises and an interstitial
    // is requested, at 2 it returns to 0 after a rewarded video. It moves even without a manager.
    if (PrefsControll::GetAds() >= 2) {
        if (Admanager2::instance) Admanager2::instance->ShowRewardedVideoAd();
        PrefsControll::SetAds(0);
    } else {
        if (Admanager2::instance) Admanager2::instance->ShowInterstitialAd();
        PrefsControll::SetAds(PrefsControll::GetAds() + 1);
    }
}

// --- taps and removal -----------------------------------------------------------------
void GameControll::HandleTap() {
    // FillGroup only appends, and the last group's pointers may refer to destroyed candies, so the
    // list must be emptied before collecting.
    listKeos.clear();
    platform::Camera* camera = scene().mainCamera();
    if (!camera) {
        services().log.Write("the board screen has no camera; a tap cannot be placed on the board");
        return;
    }
    const platform::Vec2 world = camera->ScreenToWorld(services().input.pointerPosition);
    platform::PickShape* hit = scene().PickPoint(world);
    SceneObject* tapped = hit ? &hit->object() : CandyOfCellAt(world);
    if (!tapped || tapped->tag != "keo") return;
    // Set before the group is handled: WhenCheckSuccess and UpDateCollection take the tapped candy
    // from here, and the other candies of a combo fly to it in Keo::Update.
    GameData::TargetCombo = tapped;
    Keo* keo = KeoOf(tapped);
    if (!keo) return;
    checkKeo(tapped, keo->Row, keo->Column, keo->type);
    WhenCheckSuccess();
}

SceneObject* GameControll::CandyOfCellAt(platform::Vec2 world) const {
    // The pick boxes are smaller than the cells (the gaps between candies and
    // the rounded edges of their pictures pick nothing); a tap there belongs
    // to the candy of the cell it falls in.
    const auto at =
        board::rules::CellAt(geometry(), StandardCandySize(), std::min(Row, Keos.rows), Keos.columns, world);
    return at ? cell(at->row, at->column) : nullptr;
}

void GameControll::checkKeo(SceneObject* keo, int x, int y, std::string_view type) {
    FillGroup(keo, x, y, type, listKeos, &Keo::addtoList);
}

void GameControll::FillGroup(SceneObject* keo, int x, int y, std::string_view type, std::vector<SceneObject*>& group,
                             bool Keo::*mark) {
    auto cellAt = [this](int r, int c) { return Keos.at(r, c).get(); };
    auto take = [type, &group, mark](SceneObject* candy, int, int) {
        Keo* k = KeoOf(candy);
        if (!k || k->type != type || k->*mark) return false;
        group.push_back(candy);
        k->*mark = true;
        return true;
    };
    board::rules::FloodFill8(Keos.rows, Keos.columns, keo, x, y, cellAt, take);
}

void GameControll::WhenCheckSuccess() {
    const int n = static_cast<int>(listKeos.size());
    SceneObject* tapped = GameData::TargetCombo.get();
    Keo* tappedKeo = KeoOf(tapped);

    if (n < 3) {
        if (tappedKeo) tappedKeo->scale = true;
        // These candies stay on the board, so their marks must go or the next tap could not
        // collect them.
        for (SceneObject* candy : listKeos) KeoOf(candy)->addtoList = false;
        return;
    }

    // Taps stay off while the grid has gaps; ReturnClick allows them again after the same wait
    // that UpdateKeo has before refilling.
    click = false;
    UpDateCollection();
    // Points are added to what the ticker has not moved yet, so quick taps
    // lose nothing.
    Score += board::rules::GroupScore(GameData::BaseScore, n);

    // The cell is emptied now although its candy lives on for the delay. UpdateKeo looks for empty
    // cells, so it does not depend on whether the destruction has run when its equal wait ends.
    auto emptyCell = [this](const Keo& k) {
        if (k.Row >= 0 && k.Row < Keos.rows && k.Column >= 0 && k.Column < Keos.columns)
            Keos.at(k.Row, k.Column) = nullptr;
    };
    if (board::rules::IsCombo(n)) {
        time_Eat_Keo = 0.3f;
        for (SceneObject* candy : listKeos) {
            Keo* k = KeoOf(candy);
            k->isCombo = true;
            if (k->drawer()) k->drawer()->drawingOrder = 2;
            emptyCell(*k);
            scene().Destroy(candy, 0.3f);
        }
        // Only the tapped candy is `big` in a combo. Keo::Update tests that flag first, so it
        // grows in place while the others fly to it, and Keo::OnDestroy acts for `big` candies
        // only, so the combo bursts once.
        if (tappedKeo) {
            tappedKeo->big = true;
            if (tappedKeo->drawer()) tappedKeo->drawer()->drawingOrder = 3;
        }
    } else {
        time_Eat_Keo = 0.15f;
        for (SceneObject* candy : listKeos) {
            Keo* k = KeoOf(candy);
            k->big = true;
            emptyCell(*k);
            scene().Destroy(candy, 0.15f);
        }
    }
    StartRoutine(ReturnClick(time_Eat_Keo));
    StartRoutine(UpdateKeo(time_Eat_Keo));
}

void GameControll::SetCollectionText(SceneObject* display, std::int32_t count, std::size_t entry) {
    platform::TextElement* text = FirstText(display);
    if (!text) return;
    SetNumberText(text->text, "", count);
    text->text += '/';
    text->text += std::to_string((*GameData::KeoCollection)[entry].Count);
}

void GameControll::UpDateCollection() {
    if (GameData::MissionType != GameData::COLLECTION) return;
    const auto& targets = GameData::KeoCollection;
    if (!targets || targets->empty()) {
        services().log.Write("a collection mission without targets: the removal is not counted");
        return;
    }
    Keo* tapped = KeoOf(GameData::TargetCombo.get());
    if (!tapped) return;
    // The tapped candy's kind speaks for the whole group: with two different targets, four candies
    // of the second kind leave NumKeo1 alone and add 4 to NumKeo2. Counts are not capped, so a
    // display may read 12/10.
    const GameData::KEOCOLLECTION k = tapped->NameCollection;
    const auto n = static_cast<std::int32_t>(listKeos.size());
    if (targets->size() == 1) {
        if (k == (*targets)[0].KeoCollection) GameData::NumKeo1 += n;
    } else {
        if (k == (*targets)[0].KeoCollection) GameData::NumKeo1 += n;
        if (k == (*targets)[1].KeoCollection) GameData::NumKeo2 += n;
    }
    SetCollectionText(Keo1, GameData::NumKeo1, 0);
    if (targets->size() > 1) SetCollectionText(Keo2, GameData::NumKeo2, 1);
}

platform::Routine GameControll::ReturnClick(float time) {
    co_await platform::WaitSeconds(time);
    click = true;
}

// --- refill and reset -------------------------------------------------------------------
platform::Routine GameControll::UpdateKeo(float time) {
    co_await platform::WaitSeconds(time);
    auto isEmpty = [this](int r, int c) { return !Keos.at(r, c); };
    auto fill = [this](int r, int c) { updateKeo_Column(Keos, r, c); };
    board::rules::VisitGapsTopDown(Keos.rows, Keos.columns, isEmpty, fill);
    // This refill follows a removal, so a new series of resets begins; the check below compares
    // the count with its limit.
    resetsInARow_ = 0;
    CheckAfterUpdateList();
}

void GameControll::updateKeo_Column(Grid& keos, int x, int y) {
    auto holds = [&keos](int r, int c) { return static_cast<bool>(keos.at(r, c)); };
    auto move = [&keos](int fromRow, int toRow, int c) {
        keos.at(toRow, c) = keos.at(fromRow, c);  // the cell above keeps its reference for now
        SceneObject* candy = keos.at(toRow, c).get();
        if (Keo* k = KeoOf(candy)) {
            // Changing the cell numbers is what makes the candy fall: Keo::Update derives the
            // resting position from them and moves it there over the next frames.
            k->Row = toRow;
            k->Column = c;
        }
        candy->name = "dau" + std::to_string(toRow) + "_" + std::to_string(c);
    };
    auto make = [this, &keos](int r, int c) { keos.at(r, c) = newKeo(r, c); };
    board::rules::CloseGap(keos.rows, x, y, holds, move, make);
}

void GameControll::CheckNull(SceneObject* keo, int x, int y, std::string_view type) {
    FillGroup(keo, x, y, type, checkList, &Keo::isCheck);
}

void GameControll::CheckAfterUpdateList() {
    // Gives the size of the group found from one cell. Marks last through the whole search, so a
    // group is counted in full at its first cell and gives 0 at its others: a lone pair yields 2,
    // then 0.
    auto search = [this](int a, int i) {
        checkList.clear();
        SceneObject* candy = Keos.at(a, i).get();
        if (Keo* k = KeoOf(candy)) CheckNull(candy, a, i, k->type);
        return static_cast<int>(checkList.size());
    };
    const bool hasMove = board::rules::FindFirstMove(std::min(Row, Keos.rows), Keos.columns, search).has_value();
    // Cleared before either return, since marks left behind would make the next check overlook
    // these candies.
    removeCheckNull();
    if (hasMove) return;
    // Five failed checks in a row each start a reset; the sixth finds the count at 5 and stops,
    // which ends the cycle between resetList and this check.
    if (resetsInARow_ >= kMaxResetsInARow) {
        services().log.Write("the board still has no group of three after " + std::to_string(resetsInARow_) +
                             " resets in a row; it is left as it is");
        return;
    }
    StartRoutine(resetList());
}

void GameControll::removeCheckNull() {
    for (int r = std::min(Row, Keos.rows) - 1; r >= 0; --r)
        for (int c = Keos.columns - 1; c >= 0; --c)
            if (Keo* k = KeoOf(Keos.at(r, c).get())) k->isCheck = false;
}

platform::Routine GameControll::resetList() {
    ++resetsInARow_;
    for (int r = 0; r < Keos.rows; ++r) {
        for (int c = 0; c < Keos.columns; ++c) {
            SceneObject* candy = Keos.at(r, c).get();
            if (!candy) continue;
            if (Keo* k = KeoOf(candy)) k->reset = true;
            // In 0.28 s at speed 9 a candy covers about 2.5 units toward vecReset. It is due to go
            // before the 0.3 s wait ends and FillBoard replaces the grid, and not being `big` it
            // leaves without a burst.
            scene().Destroy(candy, 0.28f);
        }
    }
    if (SoundController::Intance) SoundController::Intance->Play(CLIP::CLEAR);
    co_await platform::WaitSeconds(0.3f);

    FillBoard(board::rules::ResetSpawnPosition);
    // A new board without a group of three would leave the player nothing to
    // do: check it as well, and reset again when it has no move.
    CheckAfterUpdateList();
}

// Reached from the clock routine and again from each later frame step, so it must be repeatable:
// the panel calls settle on the same state and `temp` guards the rest.
void GameControll::ShowMatchEnd() {
    // A clock that runs out during a pause ends the match like any other
    // end: the pause panel goes and the clock shows what is left.
    if (isPause) {
        isPause = false;
        Show(PanelPause, false);
    }
    if (txtTimer) SetNumberText(txtTimer->text, "", timeplay);
    Show(PauseControl, false);
    pausePressed_ = false;
    Show(PanelGameOver, true);
    if (temp) {  // once per match
        services().log.Write("Level Completed");
        ChooseEndOfMatchAdvert();
        temp = false;
    }
}

// --- clock and mission ------------------------------------------------------------------
platform::Routine GameControll::UpDateTimePlay() {
    if (txtTimer) SetNumberText(txtTimer->text, "", timeplay);
    co_await platform::WaitSeconds(1.5f);
    if (timeplay < 1) {
        isGameOver = true;
        // The results panel shows in this very frame step: its judging must
        // see a quit or a change of screen that comes before the next one.
        ShowMatchEnd();
    } else {
        newTime = services().clock->Second();
        // Only a difference counts, not its size: from 10 to 11 or from 10 to 14, one second is
        // taken off. Storing newTime at once keeps the other waiting routines from taking it
        // again.
        if (newTime != oldTime) {
            oldTime = newTime;
            timeplay -= 1;
        }
    }
}

platform::Routine GameControll::setOldTime() {
    // This wait is shorter than the 1.5 s of the first clock routine, so oldTime is set before the
    // first comparison. Its starting 0 would otherwise be compared and could cost a second.
    co_await platform::WaitSeconds(1.2f);
    oldTime = services().clock->Second();
}

platform::Routine GameControll::loadMission() {
    co_await platform::WaitSeconds(0.1f);
    if (GameData::MissionType == GameData::SCORE) {
        Show(Target, true);
        Show(Keo1, false);
        Show(Keo2, false);
        if (platform::TextElement* text = FirstText(Target))
            SetNumberText(text->text, "Target: ", GameData::TargetScore);
        co_return;
    }
    Show(Target, false);
    Show(Keo1, true);
    if (Keo1)
        if (auto* image = Keo1->GetComponent<platform::ImageElement>()) image->picture = GameData::Keo1;
    const auto& targets = GameData::KeoCollection;
    if (!targets || targets->empty()) {
        services().log.Write("a collection mission without targets: the collection displays stay empty");
        co_return;
    }
    if (targets->size() == 1) {
        Show(Keo2, false);
        SetCollectionText(Keo1, GameData::NumKeo1, 0);
    } else {
        Show(Keo2, true);
        if (Keo2)
            if (auto* image = Keo2->GetComponent<platform::ImageElement>()) image->picture = GameData::Keo2;
        SetCollectionText(Keo1, GameData::NumKeo1, 0);
        SetCollectionText(Keo2, GameData::NumKeo2, 1);
    }
}
