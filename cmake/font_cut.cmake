# The cut of the game's two fonts that the web build draws its first screens
# with while the whole fonts download (pyftsubset, from Debian's fonttools):
# every character of the game's own texts (plain English) and the rest of
# Latin-1 and Latin Extended-A, the common punctuation (dashes, quotes,
# bullet, ellipsis), the euro and trade mark signs and the stand-in for a
# broken character, with the whole font's outlines, metrics and hinting. The
# layout tables and the kerning table are left out: SDL_ttf (without
# HarfBuzz) uses none of the whole font's, and a cut's own kerning table
# would be applied, so only without them do the texts come out pixel for
# pixel the same (tests/render/font_cut_test.cpp).
set(KEOBURST_FONT_DIR /usr/share/fonts/truetype/dejavu)
set(KEOBURST_FONT_CUT "U+0020-007E,U+00A0-017F,U+2010-2027,U+2030-203A,U+20AC,U+2122,U+FFFD")

# Writes the cut of DejaVuSans-Bold.ttf and DejaVuSans.ttf into `out_dir` at
# build time; `out_files` names the two files (a target's DEPENDS).
function(keoburst_font_cut out_dir out_files)
  find_program(PYFTSUBSET pyftsubset REQUIRED)
  set(files "")
  foreach(font DejaVuSans-Bold.ttf DejaVuSans.ttf)
    add_custom_command(OUTPUT "${out_dir}/${font}"
      COMMAND "${CMAKE_COMMAND}" -E make_directory "${out_dir}"
      COMMAND "${PYFTSUBSET}" "${KEOBURST_FONT_DIR}/${font}" "--unicodes=${KEOBURST_FONT_CUT}" --layout-features=
        "--drop-tables+=GDEF,GPOS,GSUB,MATH,FFTM" "--output-file=${out_dir}/${font}"
      DEPENDS "${KEOBURST_FONT_DIR}/${font}" "${PROJECT_SOURCE_DIR}/cmake/font_cut.cmake"
      COMMENT "The first screens' cut of ${font}" VERBATIM)
    list(APPEND files "${out_dir}/${font}")
  endforeach()
  set(${out_files} ${files} PARENT_SCOPE)
endfunction()
