// The SDL2 backend's entry points. Like every backend's public header it
// names no SDL type, so including it brings no SDL header along.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/backend.h"
#include "platform/display.h"
#include "platform/log.h"

namespace platform {

/// Opens the game's window with a renderer, mixer audio and the font. On
/// failure returns null and sets `error` (if given) to one sentence saying
/// what is wrong and what to do ("no display found ...: run with --headless
/// or set DISPLAY"). `log` must outlive the backend; it gets the lines about
/// fallbacks (software drawing, no sound).
///
/// Implemented features: resizable window titled "Keo Burst" that keeps the
/// reference frame letterboxed, high-DPI aware (drawn at the output's pixel
/// size), vsync, software fallback; pointer from mouse and first finger; back
/// key from Escape and the Android back key; captures of the drawn frame.
/// Events pushed with SDL_PushEvent count like real ones.
std::unique_ptr<Backend> CreateSdlBackend(const BackendOptions& options, Log& log, std::string* error);

/// Whether an OpenGL renderer string ("llvmpipe (LLVM 15.0.6, 256 bits)")
/// names one of Mesa's CPU rasterisers rather than a GPU.
bool IsSoftwareRasteriser(std::string name);

/// Where the game's font is expected: DejaVu Sans Bold from the
/// fonts-dejavu-core package.
std::string DefaultFontPath();

/// The image as the bytes of a PNG file; nothing when it cannot be encoded,
/// with one sentence in `error` when it is given.
std::optional<std::string> EncodePng(const RgbImage& image, std::string* error = nullptr);

/// Writes the image as a PNG file through WriteFileReplacing (platform/files.h):
/// all or nothing, never over or through anything but a regular file. False
/// on failure, with one sentence in `error` when it is given.
bool SavePng(const RgbImage& image, const std::string& path, std::string* error = nullptr);

}  // namespace platform
