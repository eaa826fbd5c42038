// The leaderboard panel of the map screen: who reached which level, latest report first.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene.h"
#include "engine/ui.h"

/// Sits on the panel's root. While shown it lists the latest entries of the
/// board from the leaderboard service, one per row: player, highest level
/// completed, when reported; read again when the service's revision moves. Every reference is set when the screen is
/// built and points into the same screen (not owned).
class LeaderboardView : public platform::Component {
public:
    std::string leaderboard;                   ///< the board listed
    platform::TextElement* status = nullptr;   ///< who is signed in
    std::vector<platform::SceneObject*> rows;  ///< one per entry shown; each has texts Player, Level, When
    platform::TextElement* empty = nullptr;    ///< shown while the board has no entry

    /// Shows the panel.
    void Open();
    /// Hides the panel.
    void Close();

    void Update() override;

    /// A report time as the panel shows it: local date and time to the minute.
    static std::string FormatTime(std::int64_t secondsSince1970);
    /// A name cut to `maxChars` characters (whole UTF-8 sequences), with an
    /// ellipsis when cut.
    static std::string Shorten(const std::string& name, std::size_t maxChars);

private:
    /// The board's revision the rows show; none before they are filled.
    std::optional<std::uint64_t> shownRevision_;
};
