#pragma once
// When a scene starts, these components take their early moment first, in this order (lowest
// first); every other component has place 0 and comes after them in no fixed order. Each place
// says what it needs from the ones above it, so a new entry goes where its needs are met.
namespace dh::startup {

// StartDataLoad: the one-time wipe of a fresh install and the fighter selection. Everything
// below writes the store, so the wipe must come before it.
inline constexpr int kDataStep = -1000;
// SettingsSystem: first-start defaults of the sound and music switches.
inline constexpr int kSettingsDefaults = -900;
// ThatLanguage: the language file, before anything looks a text up when its scene starts.
inline constexpr int kLanguageStore = -800;
// MusicTransition: the music kept across scenes takes over the scene's music.
inline constexpr int kMusicTransition = -700;
// MusicManager: plays the scene's music when the (defaulted) music switch is on.
inline constexpr int kSceneMusic = -600;
// IDSystem: the leaderboard identity, before anything that reads it when it starts.
inline constexpr int kIdentity = -500;
// LBSceneFill: the board's placeholders, which carry translations.
inline constexpr int kBoardPlaceholders = -100;

}  // namespace dh::startup
