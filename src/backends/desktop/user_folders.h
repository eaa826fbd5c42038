// Who the desktop user is and where their pictures go.
#pragma once

#include <filesystem>
#include <string>

#include "platform/log.h"

namespace platform::desktop {

/// The login name of the user running the game: the system's user database,
/// else $USER, else $LOGNAME; empty when there is none.
std::string LoginName();

/// The user's pictures folder: what `xdg-user-dir PICTURES` prints (the tool
/// run directly, never through a shell, and given 2 seconds), else
/// $HOME/Pictures. The tool's answer is taken only when it is an absolute
/// path other than the home folder itself, which it prints when no pictures
/// folder is set. Empty when there is no home folder either.
std::filesystem::path PicturesFolder(Log& log);

}  // namespace platform::desktop
