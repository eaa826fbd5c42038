# Run after the web build links (cmake -P): writes the service worker with
# the build's files and a key of their contents, then a brotli and a gzip
# copy beside each file that is sent compressed (web/serve.js picks them).
#   -DDIR=build-web -DSW=web/sw.js -DFILES="a;b;c" -DCOMPRESS="a;b" -DBROTLI=... -DGZIP=...
set(key "")
foreach(f IN LISTS FILES)
  file(SHA256 "${DIR}/${f}" sum)
  string(APPEND key "${sum}")
endforeach()
string(SHA256 key "${key}")
string(SUBSTRING "${key}" 0 16 KEOBURST_WEB_BUILD)
set(KEOBURST_WEB_FILES "")
foreach(f IN LISTS FILES)
  string(APPEND KEOBURST_WEB_FILES "'${f}', ")
endforeach()
string(REGEX REPLACE ", $" "" KEOBURST_WEB_FILES "${KEOBURST_WEB_FILES}")
configure_file("${SW}" "${DIR}/sw.js" @ONLY)
foreach(f IN LISTS COMPRESS sw.js)
  execute_process(COMMAND "${BROTLI}" -q 11 -f -k -o "${DIR}/${f}.br" "${DIR}/${f}" RESULT_VARIABLE br)
  execute_process(COMMAND "${GZIP}" -9 -n -f -k "${DIR}/${f}" RESULT_VARIABLE gz)
  if(br OR gz)
    message(FATAL_ERROR "could not compress ${DIR}/${f}")
  endif()
endforeach()
