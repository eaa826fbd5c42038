// Fills the leaderboard panel from the service while it is shown.
#include "menu/leaderboard_view.h"

#include <ctime>

#include "engine/services.h"
#include "platform/leaderboard.h"

namespace {

// Opening the panel activates it and runs Update directly; after that each Update reads the
// entries again, so the rows follow the board while the panel shows. Names pass through Shorten
// and report times through FormatTime before SetText writes them into a row's named parts.
constexpr std::size_t kNameChars = 14;

void SetText(platform::SceneObject* row, const char* part, std::string text) {
    if (platform::SceneObject* o = row->FindChild(part))
        if (auto* t = o->GetComponent<platform::TextElement>()) t->text = std::move(text);
}

}  // namespace

void LeaderboardView::Open() {
    object().SetActive(true);
    shownRevision_.reset();  // read again: the board may have changed while hidden
    Update();                // filled at once, not one frame late
}

void LeaderboardView::Close() { object().SetActive(false); }

void LeaderboardView::Update() {
    const platform::Leaderboard& board = *services().leaderboard;
    if (status) {
        status->text = board.IsAuthenticated() ? "Signed in as " + Shorten(board.PlayerName(), kNameChars)
                                               : std::string("Not signed in");
    }
    // The rows are read again only when the board changed, and only as many
    // entries as there are rows: a board of any size costs a frame nothing.
    if (shownRevision_ == board.Revision()) return;
    shownRevision_ = board.Revision();
    const std::vector<platform::LeaderboardEntry> entries = board.Entries(leaderboard, 0, rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        platform::SceneObject* row = rows[i];
        const bool used = i < entries.size();
        if (row->activeSelf() != used) row->SetActive(used);
        if (!used) continue;
        SetText(row, "Player", Shorten(entries[i].player, kNameChars));
        SetText(row, "Level", std::to_string(entries[i].score));
        SetText(row, "When", FormatTime(entries[i].reportedAt));
    }
    if (empty && empty->object().activeSelf() != entries.empty()) empty->object().SetActive(entries.empty());
}

std::string LeaderboardView::FormatTime(std::int64_t secondsSince1970) {
    const auto t = static_cast<std::time_t>(secondsSince1970);
    std::tm local{};
    // A time that cannot be converted to a local date shows as a dash.
    if (localtime_r(&t, &local) == nullptr) return "-";
    char text[32];
    const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return std::string(text, n);
}

std::string LeaderboardView::Shorten(const std::string& name, std::size_t maxChars) {
    std::size_t chars = 0;
    // The count is compared before it is raised, so the cut falls at the start of character
    // maxChars + 1: with 14, a 14-character name returns whole and a 15-character one keeps 14
    // plus the ellipsis.
    for (std::size_t i = 0; i < name.size(); ++i) {
        // A byte that does not continue a UTF-8 sequence starts a character.
        if ((static_cast<unsigned char>(name[i]) & 0xC0) != 0x80 && chars++ == maxChars)
            return name.substr(0, i) + "\u2026";
    }
    return name;
}
