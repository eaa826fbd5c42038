/* Compiled first into every source outside src/backends/ and src/app/: the
   backends' libraries stay behind the service interfaces. Each name below is
   declared by every header of its library (SDL's SDL_stdinc.h, sqlite3.h,
   curl/curl.h), so including one of them fails with "attempt to use poisoned". */
#pragma GCC poison SDL_malloc sqlite3_open curl_easy_init
