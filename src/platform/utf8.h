// UTF-8 read one character at a time, and the classes of characters that text layout needs.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

/// The code point starting at `at`, moving `at` past it; a byte that starts
/// no well-formed sequence (cut, overlong, a surrogate, past U+10FFFF) reads
/// as U+FFFD and moves `at` by one. `at` must be inside `text`.
char32_t NextCodePoint(std::string_view text, std::size_t& at);

/// `c` as UTF-8.
void AppendUtf8(std::string& out, char32_t c);

/// A mark drawn over or under the character before it (combining accents,
/// as in decomposed Vietnamese), a variation selector or a zero-width joiner:
/// never separated from what precedes it.
bool IsCombining(char32_t c);

/// A character of the East Asian wide scripts (Han, kana, Hangul, full-width
/// forms): a line may break before or after any of them.
bool IsWide(char32_t c);

/// Punctuation that closes a phrase in those scripts ("、", "。", "」", "！"...):
/// a line never starts with it.
bool ClosesPhrase(char32_t c);

}  // namespace platform
