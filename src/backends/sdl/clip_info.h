// Which file holds a clip, and clip lengths read from file headers, for audio
// that is tracked but not heard.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/audio.h"
#include "platform/log.h"

namespace platform {

/// The playing time of a RIFF/WAVE file in seconds, from its "fmt " and
/// "data" chunks; nothing when the file cannot be read or is not a WAV file.
std::optional<float> WavSeconds(const std::string& path);

/// The file of clip `name` in `soundDir`: `<name>.ogg` (Ogg Vorbis) where
/// there is one, else `<name>.wav`.
std::string ClipPath(const std::string& soundDir, const std::string& name);

/// A clip-length lookup for TrackedAudio: reads the header of the clip's file
/// (see ClipPath) once per clip. A missing or unreadable file logs one line
/// and counts as 0 seconds. `log` must outlive the returned function.
std::function<float(const AudioClip&)> ClipLengths(std::string soundDir, Log& log);

}  // namespace platform
