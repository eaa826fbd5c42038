// Who the desktop user is and where their pictures go.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/log.h"

namespace platform::desktop {

/// The login name of the user running the game: the system's user database,
/// else $USER, else $LOGNAME; empty when there is none. Shown on screen, so
/// as one line (OneLineName).
std::string LoginName();

/// `name` with each control character or line separator (a line break, C1,
/// U+2028) as one space, and no space at either end.
std::string OneLineName(std::string_view name);

/// The user's pictures folder: what `xdg-user-dir PICTURES` prints (the tool
/// run directly, never through a shell, in a process group of its own that
/// is ended whole after 2 seconds), else
/// $HOME/Pictures. The tool's answer is taken only when it is an absolute
/// path other than the home folder itself, which it prints when no pictures
/// folder is set. Empty when there is no home folder either. It waits for
/// the tool: the game asks it off the frame loop (BackgroundPhotos).
std::filesystem::path PicturesFolder(Log& log);

}  // namespace platform::desktop
