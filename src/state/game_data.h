// The values every screen shares for the whole run, and the candy lookups.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/resources.h"
#include "engine/scene.h"
#include "platform/display.h"
#include "platform/math.h"
#include "platform/random.h"

/// The six candy kinds in KEOCOLLECTION order: their template names under
/// "Prefabs/KEO", which are also their picture names.
inline constexpr std::array<std::string_view, 6> kCandyKinds = {"Dau", "Dua", "Ot", "Tao", "Hanh", "Ngo"};

/// Process-wide static values; never instantiated. Values start as listed
/// when the program starts and are never reset as a whole. The lookups draw
/// on the running engine's services (platform::services()).
class GameData {
public:
    GameData() = delete;

    enum MISSIONTYPE : std::int32_t { COLLECTION = 0, SCORE = 1 };
    enum KEOCOLLECTION : std::int32_t { DAU = 0, DUA = 1, OT = 2, TAO = 3, HANH = 4, NGO = 5 };

    /// One collection target of a level: a candy kind and how many to collect.
    struct Collection {
        explicit Collection(KEOCOLLECTION kind) : KeoCollection(kind) {}
        KEOCOLLECTION KeoCollection;
        std::int32_t Count = 0;
    };
    /// A level's targets, shared by reference: the level button's own list.
    using CollectionList = std::shared_ptr<std::vector<Collection>>;

    static inline bool TestGame = false;
    static inline bool FirstStart = true;
    static inline std::int32_t Gold = 0;
    static inline bool NextLevel = false;
    static inline bool Mute = false;
    static inline std::int32_t TimePlay = 0;
    static inline std::int32_t TimePlus = 0;
    static inline bool X2 = false;
    static inline std::int32_t Level = 0;
    /// The number of the world map's last level, 0 until a map has read its
    /// level set. Completing it marks the game as beaten.
    static inline std::int32_t FinalLevel = 0;
    static inline MISSIONTYPE MissionType = COLLECTION;
    static inline std::int32_t TargetScore = 0;
    static inline CollectionList KeoCollection;
    static inline std::int32_t NumKeo1 = 0;
    static inline std::int32_t NumKeo2 = 0;
    static inline platform::Picture Keo1;
    static inline platform::Picture Keo2;
    static inline std::int32_t TypePlay = 0;
    static inline std::int32_t MaxRow = 0;
    static inline const platform::Template* IMGKEO = nullptr;
    /// The candy the player tapped last (reads null once it is destroyed).
    static inline platform::ObjectRef TargetCombo;
    static inline std::int32_t Score = 0;
    static inline std::int32_t BaseScore = 0;
    static inline std::string Name;
    static inline platform::Vec3 vecReset{0, 0, 0};
    static inline platform::Vec3 KeoScale{0.38f, 0.38f, 0.38f};
    static inline std::shared_ptr<const platform::RgbImage> ScreenShot;
    /// The seed of the ticket the next match is played on, set before the
    /// board screen loads; the match start takes it (and clears it), so a
    /// ticket serves one match. Without one the match is not ticketed.
    static inline std::optional<std::uint32_t> TicketSeed;
    /// The ticketed match's own random source, seeded from its ticket at the
    /// board screen's start; empty in a match without a ticket. Only the
    /// board draws from it, so whatever else draws during the match (the
    /// advertising manager, a popup) leaves its candies alone, and a replay of
    /// the board by itself draws the same ones.
    static inline std::optional<platform::Random> MatchRandom;

    /// Reloads the candy templates of the match.
    static void AllLoadData();
    /// Seeds MatchRandom from TicketSeed and clears TicketSeed (a match
    /// without a ticket leaves MatchRandom empty).
    static void StartMatchRandom();
    /// Where the board draws: MatchRandom in a ticketed match, else the
    /// run's one random source (services().random), as it always has.
    static platform::Random& BoardRandom();
    /// A random candy template, drawn from BoardRandom(); also sets IMGKEO and Name.
    static const platform::Template* getBean();
    /// The collection kind named by a candy template's name.
    static KEOCOLLECTION getKeoCollection(std::string_view name);
    /// The removal-effect template for a candy's picture name (loaded anew
    /// on every call), or null when the effect is missing.
    static const platform::Template* loadEF(std::string_view type);
    /// The resource path loadEF chooses for a picture name.
    static std::string_view EffectPath(std::string_view type);

    /// Puts every value back to its value at program start (tests only).
    static void ResetForTests();

private:
    static void getlistIMGKEO();
    static inline std::vector<const platform::Template*> listIMGKEO;
};
