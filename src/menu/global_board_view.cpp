// The global board in the leaderboard panel, and the nickname's text entry.
#include "menu/global_board_view.h"

#include <cmath>

#include "engine/services.h"
#include "menu/leaderboard_view.h"
#include "state/online_board.h"

namespace {

constexpr std::size_t kShownNameChars = 16;

// Fill runs on every frame, so a text is assigned only when it differs; a row without the named
// part is left as it is.
void SetText(platform::SceneObject* row, const char* part, const std::string& text) {
    if (platform::SceneObject* o = row->FindChild(part))
        if (auto* t = o->GetComponent<platform::TextElement>(); t && t->text != text) t->text = text;
}

void Show(platform::SceneObject* o, bool shown) {
    if (o && o->activeSelf() != shown) o->SetActive(shown);
}

/// Fills `rows` from `entries`, marking the player's own row.
void Fill(const std::vector<platform::SceneObject*>& rows, const std::vector<OnlineBoard::Entry>& entries,
          const std::string& me) {
    // The rows are fixed: entries beyond the last row are dropped, and rows without an entry are
    // hidden, so nothing from a longer list stays visible.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const bool used = i < entries.size();
        Show(rows[i], used);
        if (!used) continue;
        const OnlineBoard::Entry& e = entries[i];
        // With an empty player id no row is marked, not even one whose own id is empty.
        const bool mine = !me.empty() && e.playerId == me;
        SetText(rows[i], "Rank", "#" + std::to_string(e.rank));
        SetText(rows[i], "Player", LeaderboardView::Shorten(e.nickname, kShownNameChars) + (mine ? " (you)" : ""));
        SetText(rows[i], "Level", std::to_string(e.score));
        if (auto* img = rows[i]->GetComponent<platform::ImageElement>())
            img->color = mine ? platform::Color{1.0f, 0.8f, 0.25f, 0.45f}
                              : platform::Color{0.42f, 0.2f, 0.5f, i % 2 == 0 ? 0.12f : 0.05f};
    }
}

}  // namespace

// --- the nickname entry -------------------------------------------------------------------
void NicknameEntry::Open(const std::string& name) {
    value_ = name;
    // A save begun before the entry was last closed must not count here, or its Saved state would
    // close the entry again on the next Update.
    saving_ = false;
    caretClock_ = 0;
    if (message) message->text = "1 to 20 letters, digits or signs";
    object().SetActive(true);
}

void NicknameEntry::Close() { object().SetActive(false); }

void NicknameEntry::Save() {
    // Without the online board there is nothing to send the name to, so the entry just closes and
    // the typed text is dropped.
    if (!OnlineBoard::instance) return Close();
    // On Enter, Update reads nicknameState right after this call, so the state must already belong
    // to the new request when it returns; a leftover Saved would close the entry at once.
    OnlineBoard::instance->ChangeNickname(value_);
    saving_ = true;
}

// Removes one whole UTF-8 character, not one byte: continuation bytes (10xxxxxx) are popped until
// the lead byte has gone too. For "aé", bytes 61 C3 A9, A9 goes first, then C3 ends the loop and
// "a" remains. Empty text stays empty.
void NicknameEntry::EraseLast(std::string& text) {
    while (!text.empty()) {
        const bool continuation = (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80;
        text.pop_back();
        if (!continuation) return;
    }
}

void NicknameEntry::Update() {
    // The keyboard stays open while the entry is shown (hiding the panel
    // with it closes it too).
    platform::Input& input = services().input;
    input.WantText();
    if (!input.text.empty()) {
        std::string candidate = value_ + input.text;
        std::string problem;
        // Typing stops at the longest name; what cannot be shown is not taken.
        const bool blank = candidate.find_first_not_of(" \t") == std::string::npos;
        // The frame's input is taken or refused as a whole. A candidate of only spaces and tabs
        // skips the check, so a name can be started with a space.
        if (blank || OnlineBoard::CheckNickname(candidate, problem))
            value_ = std::move(candidate);
        else if (message)
            message->text = problem;
        // An edit stops the wait for a running save: the request itself goes on, but its result no
        // longer closes the entry over the newer text.
        saving_ = false;
    }
    if (input.erasePressed) {
        EraseLast(value_);
        saving_ = false;
    }
    // Enter comes after typing and erasing, so it sends this frame's edits too, and the saving_ it
    // sets is not cleared by them.
    if (input.enterPressed) Save();

    if (saving_ && OnlineBoard::instance) {
        const auto state = OnlineBoard::instance->nicknameState();
        if (message) message->text = OnlineBoard::instance->nicknameMessage();
        if (state == OnlineBoard::NicknameState::Saved) {
            saving_ = false;
            return Close();
        }
        // A result other than Saved ends the wait but leaves the entry open with its message,
        // ready for another try.
        if (state != OnlineBoard::NicknameState::Sending) saving_ = false;
    }
    // Unscaled time keeps the caret blinking whatever the time scale is.
    caretClock_ += services().time.unscaledDeltaTime();
    // One blink lasts a second, half of it shown: a clock of 2.3 gives 0.3 and the bar, 2.7 gives
    // 0.7 and a space.
    const bool caret = std::fmod(caretClock_, 1.0f) < 0.5f;
    if (field) {
        const std::string shown = value_ + (caret ? "|" : " ");
        if (field->text != shown) field->text = shown;
    }
}

// --- the global board -----------------------------------------------------------------------
void GlobalBoardView::Open() {
    if (entry) entry->Close();
    if (OnlineBoard::instance) OnlineBoard::instance->RefreshGlobal();
    // Updating right after the refresh request puts the panel in its current state at once,
    // without waiting for the next frame.
    Update();
}

void GlobalBoardView::Update() {
    const OnlineBoard* online = OnlineBoard::instance;
    using State = OnlineBoard::GlobalView::State;
    const State state = online ? online->global().state : State::Idle;
    // In the remaining states, and without an online board, the local board shows instead. Past
    // the return below, online is therefore never null.
    const bool global = state == State::Loading || state == State::Loaded;
    Show(local, !global);
    Show(globalPart, global);
    if (!global) {
        if (entry && entry->object().activeSelf()) entry->Close();
        return;
    }
    const OnlineBoard::GlobalView& view = online->global();
    const std::string me = online->playerId();
    std::string line;
    if (state == State::Loading) {
        line = "Loading the world's board...";
    } else if (view.me) {
        line = "You: #" + std::to_string(view.me->rank) + " of " + std::to_string(view.size) + ", level " +
               std::to_string(view.me->score);
    } else {
        line = view.size == 0   ? std::string("Complete a level to be the first on the board")
               : view.size == 1 ? std::string("Complete a level to join 1 player")
                                : "Complete a level to join " + std::to_string(view.size) + " players";
    }
    if (status && status->text != line) status->text = line;
    Fill(rows, view.top, me);
    // Around the player only when the top 10 does not already show them.
    std::vector<OnlineBoard::Entry> around;
    // The limit is the number of top rows. With 10 rows, rank 10 adds nothing, while rank 11 keeps
    // ranks 10 to 12, so rank 10 may stand in both lists.
    if (view.me && view.me->rank > static_cast<int>(rows.size()))
        for (const auto& e : view.around)
            if (std::abs(e.rank - view.me->rank) <= 1) around.push_back(e);
    Show(aroundHead, !around.empty());
    Fill(aroundRows, around, me);
    if (name) {
        const std::string text =
            // On a line of its own: a long name beside "Name:" would run under Rename.
            online->registered() ? "Name:\n" + LeaderboardView::Shorten(online->nickname(), kShownNameChars) : "";
        if (name->text != text) name->text = text;
    }
    if (rename) Show(&rename->object(), online->registered());
}
