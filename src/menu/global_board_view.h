// The leaderboard panel's global board: the top 10 players of the highest
// completed level, the player's rank and the entries around it, and the
// nickname, which the player can change in a text entry the game draws.
#pragma once

#include <string>
#include <vector>

#include "engine/scene.h"
#include "engine/ui.h"

/// Edits the nickname: the typed text with a caret, a line of help or of
/// what the server said, Save and Cancel. While it is shown the game wants
/// text (the device's keyboard opens); Enter saves, the back key cancels
/// (its object is a Cover).
class NicknameEntry : public platform::Component {
public:
    platform::TextElement* field = nullptr;    ///< the name as typed, with the caret
    platform::TextElement* message = nullptr;  ///< the rules, or what came of a save

    /// Shows the entry with `name` to edit.
    void Open(const std::string& name);
    void Close();
    /// Sends the typed name (checked first, by the same rules as the server's).
    void Save();

    void Update() override;

    const std::string& value() const { return value_; }

    /// Drops the last character of `text` (a whole UTF-8 sequence).
    static void EraseLast(std::string& text);

private:
    std::string value_;
    bool saving_ = false;
    float caretClock_ = 0;
};

/// Sits on the leaderboard panel's root. Shows the global board while the game has a
/// leaderboard server and the board came (or is coming); otherwise the
/// panel's board on this device (`local`) shows as before.
class GlobalBoardView : public platform::Component {
public:
    platform::SceneObject* local = nullptr;       ///< the panel's board on this device
    platform::SceneObject* globalPart = nullptr;  ///< everything below, shown instead of it
    platform::TextElement* status = nullptr;      ///< the player's rank, or what is happening
    /// Rows of the top 10 and of the entries around the player; each has
    /// texts Rank, Player and Level.
    std::vector<platform::SceneObject*> rows;
    std::vector<platform::SceneObject*> aroundRows;
    platform::SceneObject* aroundHead = nullptr;
    platform::TextElement* name = nullptr;  ///< "Name: ..."
    platform::Button* rename = nullptr;
    NicknameEntry* entry = nullptr;

    /// The panel opens: the board is fetched again.
    void Open();
    void Update() override;
};
