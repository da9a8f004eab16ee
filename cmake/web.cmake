# The WebAssembly build (emcmake, Debian's emscripten): the third-party libraries come from the
# prefix scripts/web-deps.sh builds (PLAYBOX_WEB_PREFIX); the header-only ones are Debian's own
# headers, copied into the build tree so no host include folder reaches the compiler.
if(NOT PLAYBOX_WEB_PREFIX OR NOT EXISTS ${PLAYBOX_WEB_PREFIX}/.done)
  message(FATAL_ERROR "PLAYBOX_WEB_PREFIX must name the folder scripts/web-deps.sh printed")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH ${PLAYBOX_WEB_PREFIX})
list(APPEND CMAKE_PREFIX_PATH ${PLAYBOX_WEB_PREFIX})
# Ours, not the toolchain's own SDL2 stand-in (which would fetch a port from the network).
set(SDL2_DIR ${PLAYBOX_WEB_PREFIX}/lib/cmake/SDL2 CACHE PATH "" FORCE)
set(box2d_DIR ${PLAYBOX_WEB_PREFIX}/lib/cmake/box2d CACHE PATH "" FORCE)
set(ENV{PKG_CONFIG_LIBDIR} ${PLAYBOX_WEB_PREFIX}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

set(web_include ${CMAKE_BINARY_DIR}/web-include)
file(COPY /usr/include/nlohmann /usr/include/CLI DESTINATION ${web_include})
file(COPY /usr/include/stb/stb_image.h /usr/include/stb/stb_image_write.h
     /usr/include/stb/stb_vorbis.h DESTINATION ${web_include}/stb)
# Stands in for each host package's config: the same target names, the copied headers.
foreach(pkg nlohmann_json CLI11)
  set(dir ${CMAKE_BINARY_DIR}/web-config/${pkg})
  file(WRITE ${dir}/${pkg}Config.cmake
       "if(NOT TARGET ${pkg}::${pkg})\n"
       "  add_library(${pkg}::${pkg} INTERFACE IMPORTED)\n"
       "  set_target_properties(${pkg}::${pkg} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${web_include})\n"
       "endif()\n")
  file(WRITE ${dir}/${pkg}ConfigVersion.cmake
       "set(PACKAGE_VERSION 3.99)\nset(PACKAGE_VERSION_COMPATIBLE TRUE)\n")
  set(${pkg}_DIR ${dir} CACHE PATH "" FORCE)
endforeach()
# Debian's libstb is a host library; the page compiles the three stb parts it uses (stb_vorbis
# is its own implementation unless told it is only a header).
file(WRITE ${CMAKE_BINARY_DIR}/web-stb.c
     "#define STB_IMAGE_IMPLEMENTATION\n#define STB_IMAGE_WRITE_IMPLEMENTATION\n"
     "#include <stb/stb_image.h>\n#include <stb/stb_image_write.h>\n#include <stb/stb_vorbis.h>\n")
add_library(playbox_web_stb STATIC ${CMAKE_BINARY_DIR}/web-stb.c)
target_include_directories(playbox_web_stb PUBLIC ${web_include})
target_compile_options(playbox_web_stb PRIVATE -w)
set(PLAYBOX_STB_LIBRARY playbox_web_stb CACHE STRING "" FORCE)

# The assets come built (PLAYBOX_WEB_ASSETS); targets that wait for them need not wait here.
add_custom_target(assets)

# Its C++ library lacks a few C++20 names (the coroutine header, std::bit_cast, float
# <charconv>): stand-ins in
# engine/platform/web/compat give them.
include_directories(BEFORE SYSTEM ${PROJECT_SOURCE_DIR}/engine/platform/web/compat)
# Exceptions (the JSON reader, the command line) as WebAssembly's own.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
# -O2, not -O3: the program is a third of the page's download, and -O3's extra inlining made it
# 0.06 MB larger (gzip) for no frame time gained; -Os would save 0.1 MB more but cost the games
# about 40% more time per frame in the program (bench/README.md).
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
