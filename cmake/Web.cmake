# The browser build (Emscripten): the third-party libraries come from the prefix that scripts/web
# builds from Debian's sources, the header-only ones from the system's include folders, and the
# targets get the names the desktop build finds, so the rest of the build is the same.
set(CROWDBUS_WEB_PREFIX "" CACHE PATH "Where scripts/web installed the libraries built for the web")
if(NOT CROWDBUS_WEB_PREFIX)
  message(FATAL_ERROR "The web build is made by scripts/web (CROWDBUS_WEB_PREFIX is unset)")
endif()
set(web_lib ${CROWDBUS_WEB_PREFIX}/lib)
set(web_inc ${CROWDBUS_WEB_PREFIX}/include)

# Emscripten's C++ library lacks std::bit_cast and floating-point charconv, and has coroutines only
# as std::experimental; web/include gives the standard names.
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/web/include)
# The page's size is what a phone downloads before the first frame: the game is compiled for size
# (the frame goes to SwiftShader or the GPU, not to the game's own code) and linked with wasm-opt's
# smallest setting, which alone takes about a seventh off the wasm.
foreach(lang C CXX)
  set(CMAKE_${lang}_FLAGS_RELEASE "-Os -DNDEBUG")
endforeach()
# C++ exceptions are caught (the store and the content readers recover from bad files with them).
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# CMake knows no whole-archive link for this platform; its linker (wasm-ld) takes the usual flags.
foreach(lang C CXX)
  set(CMAKE_${lang}_LINK_LIBRARY_USING_WHOLE_ARCHIVE "-Wl,--whole-archive" "<LINK_ITEM>" "-Wl,--no-whole-archive")
  set(CMAKE_${lang}_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)
endforeach()

# Header-only libraries: only their own folders of /usr/include, never the host's C library.
set(web_headers ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${web_headers})
foreach(dir glm nlohmann tweeny)
  if(EXISTS /usr/include/${dir} AND NOT EXISTS ${web_headers}/${dir})
    file(CREATE_LINK /usr/include/${dir} ${web_headers}/${dir} SYMBOLIC)
  endif()
endforeach()
set(GLM_INCLUDE_DIR ${web_headers})

function(crowdbus_web_library name)
  cmake_parse_arguments(arg "" "" "INCLUDES;LIBS;OPTIONS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  if(arg_INCLUDES)
    target_include_directories(${name} SYSTEM INTERFACE ${arg_INCLUDES})
  endif()
  if(arg_LIBS)
    target_link_libraries(${name} INTERFACE ${arg_LIBS})
  endif()
  if(arg_OPTIONS)
    target_link_options(${name} INTERFACE ${arg_OPTIONS})
  endif()
endfunction()

crowdbus_web_library(nlohmann_json::nlohmann_json INCLUDES ${web_headers})
crowdbus_web_library(pugixml::pugixml INCLUDES ${web_inc} LIBS ${web_lib}/libpugixml.a)
crowdbus_web_library(libzip::zip INCLUDES ${web_inc} LIBS ${web_lib}/libzip.a ${web_lib}/libz.a)
crowdbus_web_library(PkgConfig::BULLET INCLUDES ${web_inc}/bullet
  LIBS ${web_lib}/libBulletDynamics.a ${web_lib}/libBulletCollision.a ${web_lib}/libLinearMath.a)
crowdbus_web_library(PkgConfig::STB INCLUDES ${web_inc}/stb LIBS ${web_lib}/libstb.a)
crowdbus_web_library(PkgConfig::SDL2 INCLUDES ${web_inc}/SDL2 LIBS ${web_lib}/libSDL2.a)
crowdbus_web_library(PkgConfig::SDL2_MIXER INCLUDES ${web_inc}/SDL2 LIBS ${web_lib}/libSDL2_mixer.a ${web_lib}/libSDL2.a)
# WebGL 2 is OpenGL ES 3.0; Emscripten's own GL and EGL libraries give it.
crowdbus_web_library(PkgConfig::GLESV2 OPTIONS -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)
crowdbus_web_library(PkgConfig::EGL)
crowdbus_web_library(PkgConfig::IMGUI INCLUDES ${web_inc}/imgui LIBS ${web_lib}/libimgui.a ${web_lib}/libstb.a)

# The page: crowdbus.js, crowdbus.wasm and crowdbus.data (the assets) beside web/'s files.
set(CROWDBUS_WEB_FONTS /usr/share/fonts/truetype/dejavu)
function(crowdbus_web_page target)
  set(site ${CMAKE_BINARY_DIR}/site)
  set_target_properties(${target} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${site})
  file(GLOB_RECURSE assets CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${assets} ${CMAKE_SOURCE_DIR}/web/library.js
    ${CMAKE_SOURCE_DIR}/web/asyncify-only.txt ${CMAKE_SOURCE_DIR}/web/sdl-helpers.json)
  target_link_options(${target} PRIVATE
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
    # The interface's fonts, where the game finds Debian's on the desktop.
    "SHELL:--preload-file ${CROWDBUS_WEB_FONTS}/DejaVuSans.ttf@${CROWDBUS_WEB_FONTS}/DejaVuSans.ttf"
    "SHELL:--preload-file ${CROWDBUS_WEB_FONTS}/DejaVuSans-Bold.ttf@${CROWDBUS_WEB_FONTS}/DejaVuSans-Bold.ttf"
    -lidbfs.js
    "SHELL:--js-library ${CMAKE_SOURCE_DIR}/web/library.js"
    -sENVIRONMENT=web
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=67108864
    -sEXIT_RUNTIME=1
    # One frame of the loop waits for the browser's next animation frame, as the desktop's waits
    # for the display; Asyncify rewrites only the functions on that path (web/asyncify-only.txt:
    # main, the loop, the wait, and the table calls through which main's exception-safe call to
    # the loop passes), so main need not change and the rest of the code stays as compiled.
    -sASYNCIFY=1
    -Oz
    -sASYNCIFY_IMPORTS=['__asyncjs__crowdbus_wait_frame','invoke_*']
    # (A file, as no "$" or "&" survives the build tool and the shell.)
    "-sASYNCIFY_ONLY=@${CMAKE_SOURCE_DIR}/web/asyncify-only.txt"
    # SDL2's browser audio and video call these helpers of Emscripten's.
    # (Listed in a file for the same reason.)
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/sdl-helpers.json
    -sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','addRunDependency','removeRunDependency'])
  file(GLOB pagefiles CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/site/*)
  add_custom_target(crowdbus_web ALL
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${pagefiles} ${site}
    DEPENDS ${target} ${pagefiles}
    COMMENT "The web page in ${site}")
endfunction()
