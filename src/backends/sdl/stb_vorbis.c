/* The Ogg Vorbis decoder's code (Debian's libstb-dev ships it as a header
   that holds its implementation). */
#include <stb_vorbis.h>
