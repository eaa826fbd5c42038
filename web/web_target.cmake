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

# The clips, the music compressed (scripts/pack-sounds.sh).
file(GLOB clips CONFIGURE_DEPENDS "${KEOBURST_WEB_SOUNDS}/*.wav")
set(sounds "${CMAKE_BINARY_DIR}/sounds")
add_custom_command(OUTPUT "${sounds}/.packed"
  COMMAND bash "${PROJECT_SOURCE_DIR}/scripts/pack-sounds.sh" "${KEOBURST_WEB_SOUNDS}" "${sounds}"
  COMMAND "${CMAKE_COMMAND}" -E touch "${sounds}/.packed"
  DEPENDS ${clips} "${PROJECT_SOURCE_DIR}/scripts/pack-sounds.sh"
  COMMENT "Compressing the music for the web" VERBATIM)
add_custom_target(keoburst_web_sounds DEPENDS "${sounds}/.packed")
add_dependencies(keoburst keoburst_web_sounds)

target_link_libraries(keoburst PRIVATE kb_app kb_backend_sdl kb_backend_sqlite kb_backend_house_ads kb_backend_web)
target_compile_definitions(keoburst PRIVATE KEOBURST_ASSET_DIR="/assets" KEOBURST_SOUND_DIR="/assets/sounds"
  KEOBURST_VERSION="${PROJECT_VERSION}")
set_target_properties(keoburst PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}" SUFFIX ".js")
set(web "${PROJECT_SOURCE_DIR}/web")
target_link_options(keoburst PRIVATE
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=64MB
  -sEXPORTED_RUNTIME_METHODS=UTF8ToString
  # SDL2's audio code calls library functions of Emscripten's (listed in a
  # file: their names start with a $, which the build tools would expand).
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${web}/library_funcs.json"
  "SHELL:--pre-js ${web}/pre.js"
  "SHELL:--exclude-file *.md"
  "SHELL:--exclude-file .packed"
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${sounds}@/assets/sounds"
  "SHELL:--preload-file ${font_dir}/DejaVuSans-Bold.ttf@${font_dir}/DejaVuSans-Bold.ttf"
  "SHELL:--preload-file ${font_dir}/DejaVuSans.ttf@${font_dir}/DejaVuSans.ttf")
# A change of the packed files or of the start-up script links again.
file(GLOB_RECURSE packed CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/assets/*")
set_property(TARGET keoburst APPEND PROPERTY LINK_DEPENDS "${web}/pre.js" "${sounds}/.packed" ${packed})

# Our own page (emcc's page generator is not used).
configure_file("${web}/keoburst.html" "${CMAKE_BINARY_DIR}/keoburst.html" COPYONLY)
