# The layers of src/ and the rule that holds them apart.
#
# Each layer is one library whose headers are included by their folder,
# "engine/scene.h", "board/rules.h". No target sees src/ as a whole: a layer's
# folder is reachable only through an include root of its own
# (build/layers/<folder>/, holding a link to src/<folder>), which the layer's
# library passes on to the targets that link it. A file that includes a header
# of a layer its library does not link fails to build ("No such file").

# kb_layer(<target> <folder>): <target> is the library of src/<folder>.
function(kb_layer target folder)
  set(root "${CMAKE_BINARY_DIR}/layers/${folder}")
  get_filename_component(parent "${root}/${folder}" DIRECTORY)
  file(MAKE_DIRECTORY "${parent}")
  if(NOT IS_SYMLINK "${root}/${folder}")
    file(CREATE_LINK "${PROJECT_SOURCE_DIR}/src/${folder}" "${root}/${folder}" SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC "${root}")
endfunction()

# kb_layer_without_backends(<target>): the backends' libraries (SDL, SQLite,
# libcurl) are reached only through src/backends/. Their headers sit in
# system folders that every target sees, so each of the target's sources is
# compiled with cmake/no_backend_libraries.h first, which makes the
# declarations those headers make an error.
function(kb_layer_without_backends target)
  target_compile_options(${target} PRIVATE
    "SHELL:-include ${PROJECT_SOURCE_DIR}/cmake/no_backend_libraries.h")
endfunction()

# kb_deterministic_floats(<target>): the target's own arithmetic decides play
# (positions, the clocks, picking): single-precision steps in a fixed order,
# never fused into multiply-adds whatever the machine offers, so that a match
# replays to the same candies in the window, the browser and on the server.
# Only the target's own sources: its consumers keep the compiler's default.
function(kb_deterministic_floats target)
  target_compile_options(${target} PRIVATE -ffp-contract=off)
endfunction()
