// Our own decoder of GIF pictures (the first frame), bounded on any input.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace platform {

struct RgbImage;

/// Decodes the first frame of a GIF file that has pixels and a usable code
/// size (1 to 11 bits) into RGB, its transparent colour laid on white; a
/// frame whose data ends early keeps the first colour where nothing came.
/// Null with `error` set to one sentence when there is no such frame. Never
/// reads outside `bytes`; allocates the frame's pixels and fixed tables
/// only, so callers bound the memory by the frame's size (ReadPictureHeader).
std::shared_ptr<const RgbImage> DecodeGif(std::string_view bytes, std::string& error);

}  // namespace platform
