# The web build (preset "web"): Emscripten, with the libraries that
# scripts/web-deps.sh built from Debian's source packages into a prefix.
# Their static targets get the names the native build uses, so the game's
# CMake files are the same for both.
set(KEOBURST_WEB_PREFIX "" CACHE PATH "The prefix printed by scripts/web-deps.sh")
if(NOT EXISTS "${KEOBURST_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "KEOBURST_WEB_PREFIX (\"${KEOBURST_WEB_PREFIX}\") holds no web libraries: "
                      "run scripts/web-deps.sh (or make web) and pass the folder it prints")
endif()
# The synthesised clips come from a native build (tools/synth runs on the host).
set(KEOBURST_WEB_SOUNDS "" CACHE PATH "Folder of the synthesised clips (<native build>/generated/sounds)")
if(NOT EXISTS "${KEOBURST_WEB_SOUNDS}/click.wav")
  message(FATAL_ERROR "KEOBURST_WEB_SOUNDS (\"${KEOBURST_WEB_SOUNDS}\") holds no clips: build the native "
                      "game first (make build) and pass its generated/sounds folder")
endif()
# The web app's icons, rendered by scripts/web-icons.sh with the native build's icon renderer.
set(KEOBURST_WEB_ICONS "" CACHE PATH "Folder of the web app's icons (scripts/web-icons.sh)")

# Ahead of Emscripten's own sysroot, whose SDL2 package file would pull in
# Emscripten's SDL port (a download, not allowed here).
list(PREPEND CMAKE_FIND_ROOT_PATH "${KEOBURST_WEB_PREFIX}")
list(PREPEND CMAKE_PREFIX_PATH "${KEOBURST_WEB_PREFIX}")
foreach(pkg SDL2 SDL2_image SDL2_ttf)
  set(${pkg}_DIR "${KEOBURST_WEB_PREFIX}/lib/cmake/${pkg}" CACHE PATH "" FORCE)
endforeach()

find_package(SDL2 REQUIRED CONFIG)
# SDL2_image reads PNG and JPEG through its own stb_image here, yet its
# package file asks for libpng and libjpeg all the same unless their targets
# exist: empty ones stand in.
add_library(PNG::PNG INTERFACE IMPORTED)
add_library(JPEG::JPEG INTERFACE IMPORTED)
find_package(SDL2_image REQUIRED CONFIG)
find_package(SDL2_ttf REQUIRED CONFIG)
find_package(SQLite3 REQUIRED)

function(keoburst_web_alias name static)
  if(NOT TARGET ${name})
    add_library(${name} INTERFACE IMPORTED GLOBAL)
    target_link_libraries(${name} INTERFACE ${static})
  endif()
endfunction()
keoburst_web_alias(SDL2::SDL2 SDL2::SDL2-static)
keoburst_web_alias(SDL2_image::SDL2_image SDL2_image::SDL2_image-static)
keoburst_web_alias(SDL2_ttf::SDL2_ttf SDL2_ttf::SDL2_ttf-static)

# Header-only libraries, copied into the prefix from Debian's -dev packages.
set(STB_VORBIS_INCLUDE_DIR "${KEOBURST_WEB_PREFIX}/include")
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE "${KEOBURST_WEB_PREFIX}/include")
add_library(CLI11::CLI11 INTERFACE IMPORTED GLOBAL)
target_include_directories(CLI11::CLI11 INTERFACE "${KEOBURST_WEB_PREFIX}/include")

# Emscripten's C++ library predates <coroutine>; web/include supplies it
# from <experimental/coroutine>.
# clang 14 then warns that the TS names go away in LLVM 15, which Emscripten
# 3.1.6 does not use.
include_directories(BEFORE SYSTEM "${PROJECT_SOURCE_DIR}/web/include")
add_compile_options(-Wno-deprecated-experimental-coroutine)

# The game's own code is compiled for size, as the link optimises (-Oz in
# web/web_target.cmake): a phone downloads the code before the first frame.
string(REPLACE "-O3" "-Oz" CMAKE_C_FLAGS_RELEASE "${CMAKE_C_FLAGS_RELEASE}")
string(REPLACE "-O3" "-Oz" CMAKE_CXX_FLAGS_RELEASE "${CMAKE_CXX_FLAGS_RELEASE}")
