# The game's target in the web build (included from src/app/CMakeLists.txt):
# build-web/keoburst.js and .wasm, the packed data keoburst.data, and our own
# page keoburst.html. The data lies in Emscripten's file system where the
# native game would look for it: /assets, and the font at its Debian path.
set(font_dir /usr/share/fonts/truetype/dejavu)
foreach(font DejaVuSans-Bold.ttf DejaVuSans.ttf)
  if(NOT EXISTS "${font_dir}/${font}")
    message(FATAL_ERROR "${font_dir}/${font} is missing: install fonts-dejavu-core")
  endif()
endforeach()

# What the first frame waits for is kept small: the first package
# (keoburst.data) holds the pictures, the levels and a cut of the two fonts
# with the characters the game's own texts use (pyftsubset). The rest comes
# after the first frame in three packages, one after the other, each a .data
# with its loader .js: keoburst-later (the clips, compressed by
# scripts/pack-sounds.sh --web, and the whole fonts, for what players and
# servers write: names, adverts), in well before the loading view's 3 s are
# over on a slow phone link, then keoburst-menu-music (the menu's two loops,
# whichever the hour picks) and keoburst-board-music (the board's). The game
# plays each sound once its file is in, and switches to the whole fonts once
# they are.
file(GLOB clips CONFIGURE_DEPENDS "${KEOBURST_WEB_SOUNDS}/*.wav")
set(sounds "${CMAKE_BINARY_DIR}/sounds")
set(menu_music "${CMAKE_BINARY_DIR}/menu-music")
set(board_music "${CMAKE_BINARY_DIR}/board-music")
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(packager "${Python3_EXECUTABLE}" "${EMSCRIPTEN_ROOT_PATH}/tools/file_packager.py")
set(packages "")
foreach(p later menu-music board-music)
  list(APPEND packages "${CMAKE_BINARY_DIR}/keoburst-${p}.data" "${CMAKE_BINARY_DIR}/keoburst-${p}.js")
endforeach()
add_custom_command(OUTPUT "${sounds}/.packed" ${packages}
  COMMAND bash "${PROJECT_SOURCE_DIR}/scripts/pack-sounds.sh" --web "${KEOBURST_WEB_SOUNDS}" "${sounds}"
  COMMAND "${CMAKE_COMMAND}" -E rm -rf "${menu_music}" "${board_music}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${menu_music}" "${board_music}"
  COMMAND sh -c "mv \"$0\"/mainmenu_* \"$1\"/ && mv \"$0\"/background_* \"$2\"/" "${sounds}" "${menu_music}"
    "${board_music}"
  COMMAND ${packager} keoburst-later.data --preload "${sounds}@/assets/sounds"
    "${font_dir}/DejaVuSans-Bold.ttf@${font_dir}/DejaVuSans-Bold.ttf"
    "${font_dir}/DejaVuSans.ttf@${font_dir}/DejaVuSans.ttf" --js-output=keoburst-later.js
  COMMAND ${packager} keoburst-menu-music.data --preload "${menu_music}@/assets/sounds"
    --js-output=keoburst-menu-music.js
  COMMAND ${packager} keoburst-board-music.data --preload "${board_music}@/assets/sounds"
    --js-output=keoburst-board-music.js
  COMMAND "${CMAKE_COMMAND}" -E touch "${sounds}/.packed"
  WORKING_DIRECTORY "${CMAKE_BINARY_DIR}"
  DEPENDS ${clips} "${PROJECT_SOURCE_DIR}/scripts/pack-sounds.sh"
  COMMENT "Compressing the sounds for the web, and packing them with the whole fonts" VERBATIM)
add_custom_target(keoburst_web_sounds DEPENDS "${sounds}/.packed")
add_dependencies(keoburst keoburst_web_sounds)

# The fonts' cut (cmake/font_cut.cmake; tests/render checks it draws as the whole fonts).
include("${PROJECT_SOURCE_DIR}/cmake/font_cut.cmake")
set(interim_fonts "${CMAKE_BINARY_DIR}/first-fonts")
keoburst_font_cut("${interim_fonts}" cut_fonts)
add_custom_target(keoburst_web_fonts DEPENDS ${cut_fonts})
add_dependencies(keoburst keoburst_web_fonts)

target_link_libraries(keoburst PRIVATE kb_app kb_backend_sdl kb_backend_sqlite kb_backend_house_ads kb_backend_web)
target_compile_definitions(keoburst PRIVATE KEOBURST_ASSET_DIR="/assets" KEOBURST_SOUND_DIR="/assets/sounds"
  KEOBURST_INTERIM_FONT="/first-fonts/DejaVuSans-Bold.ttf" KEOBURST_VERSION="${PROJECT_VERSION}")
set_target_properties(keoburst PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}" SUFFIX ".js")
set(web "${PROJECT_SOURCE_DIR}/web")
target_link_options(keoburst PRIVATE
  # The link's own optimisation (binaryen's) for size: a quarter off the
  # wasm, at no cost the game's frames show.
  -Oz
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=64MB
  # (the FS and run dependency functions for the later packages' loaders)
  -sEXPORTED_RUNTIME_METHODS=UTF8ToString,FS_createPath,FS_createDataFile,addRunDependency,removeRunDependency
  # SDL2's audio code calls library functions of Emscripten's (listed in a
  # file: their names start with a $, which the build tools would expand).
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${web}/library_funcs.json"
  "SHELL:--pre-js ${web}/pre.js"
  "SHELL:--exclude-file *.md"
  "SHELL:--exclude-file .packed"
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${interim_fonts}@/first-fonts")
# A change of the packed files or of the start-up script links again.
file(GLOB_RECURSE packed CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/assets/*")
set_property(TARGET keoburst APPEND PROPERTY LINK_DEPENDS "${web}/pre.js" ${cut_fonts} ${packed})

# Our own page (emcc's page generator is not used), the loading view's logo
# (shown before the game's data is in), the web app manifest and its icons
# (rendered by scripts/web-icons.sh into KEOBURST_WEB_ICONS).
set(site_files keoburst.html keoburst.js keoburst.wasm keoburst.data keoburst-later.js keoburst-later.data
  keoburst-menu-music.js keoburst-menu-music.data keoburst-board-music.js keoburst-board-music.data logo.svg
  keoburst.webmanifest keoburst.svg icon-180.png icon-192.png icon-512.png favicon.ico)
configure_file("${web}/keoburst.html" "${CMAKE_BINARY_DIR}/keoburst.html" COPYONLY)
configure_file("${web}/keoburst.webmanifest" "${CMAKE_BINARY_DIR}/keoburst.webmanifest" COPYONLY)
configure_file("${PROJECT_SOURCE_DIR}/assets/pictures/logo.svg" "${CMAKE_BINARY_DIR}/logo.svg" COPYONLY)
configure_file("${PROJECT_SOURCE_DIR}/packaging/keoburst.svg" "${CMAKE_BINARY_DIR}/keoburst.svg" COPYONLY)
foreach(icon icon-180.png icon-192.png icon-512.png favicon.ico)
  if(NOT EXISTS "${KEOBURST_WEB_ICONS}/${icon}")
    message(FATAL_ERROR "${KEOBURST_WEB_ICONS}/${icon} is missing: make web renders the icons (scripts/web-icons.sh)")
  endif()
  configure_file("${KEOBURST_WEB_ICONS}/${icon}" "${CMAKE_BINARY_DIR}/${icon}" COPYONLY)
endforeach()

# The service worker, written with the build's files and a key of their
# contents, and the compressed copies (brotli, gzip) of what is sent compressed.
find_program(BROTLI brotli REQUIRED)
find_program(GZIP gzip REQUIRED)
set(compressed keoburst.html keoburst.js keoburst.wasm keoburst.data keoburst-later.js keoburst-later.data
  keoburst-menu-music.js keoburst-menu-music.data keoburst-board-music.js keoburst-board-music.data logo.svg
  keoburst.webmanifest keoburst.svg favicon.ico)
set(site_paths "")
foreach(f IN LISTS site_files)
  if(NOT f MATCHES "^keoburst(-later|-menu-music|-board-music)?\\.(js|wasm|data)$")
    list(APPEND site_paths "${CMAKE_BINARY_DIR}/${f}")
  endif()
endforeach()
add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/sw.js"
  COMMAND "${CMAKE_COMMAND}" -DDIR=${CMAKE_BINARY_DIR} -DSW=${web}/sw.js "-DFILES=${site_files}"
    "-DCOMPRESS=${compressed}" -DBROTLI=${BROTLI} -DGZIP=${GZIP} -P "${web}/finish_build.cmake"
  DEPENDS keoburst ${site_paths} "${sounds}/.packed" "${web}/sw.js" "${web}/finish_build.cmake"
  COMMENT "The service worker and the compressed copies" VERBATIM)
add_custom_target(keoburst_web_site ALL DEPENDS "${CMAKE_BINARY_DIR}/sw.js")
